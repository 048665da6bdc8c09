/*
 * Runs the window's sync against a live server and lets a test compare both ends. StartAll comes
 * first: it fills FServer, FSandbox and FWindow, which the helpers here dereference. A sync
 * started by SyncThroughDialog, or by the window itself, ends in the OnFinished handler, which
 * appends to FReports and FStatusAtEnd, and WaitForReports polls the first of these. Database and
 * Server then read the two sides without going through the window, one with the task store, the
 * other with a Python process.
 */
#include "TSyncWindowTest.h"

#include "app/main/TMessageBoxes.h"
#include "app/main/TSyncDialog.h"
#include "app/main/TWindowSync.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TaskFields.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <optional>

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

// The order matters: Phone needs the server's list and the sandbox folder for its output. On
// false, what was already made stays, so that Unavailable can look at FServer; StopAll releases
// it.
bool TSyncWindowTest::StartAll(QString& why) {
    FServer = std::make_unique<caldavtest::RadicaleServer>();
    if (!FServer->Running()) {
        why = Q("Radicale cannot run here: " + FServer->Why());
        return false;
    }
    if (!OpenSandbox()) {
        why = QStringLiteral("no sandbox");
        return false;
    }
    // The phone: python3-caldav, where Debian's package is installed.
    if (const testsupport::TToolRun phone = Phone({"summaries"}); phone.Code != 0) {
        // Only exit code 77 turns the failure into a skip; with code 1, say, FPhoneMissing stays
        // false.
        FPhoneMissing = phone.Code == 77;
        why = Q("the phone cannot reach the server: " + phone.Err);
        return false;
    }
    // The sync's state per computer goes to the sandbox, as the settings do.
    qputenv("XDG_STATE_HOME", (FSandbox->Folder() + QStringLiteral("/state")).toUtf8());
    // The window is made only now, with XDG_STATE_HOME already pointing into the sandbox.
    if (!StartWindow(TShown::Active) || !FWindow->WindowSync) {
        why = QStringLiteral("the window or its sync did not start");
        return false;
    }
    FWindow->WindowSync->AfterSaveDelayMs = 200;
    FWindow->WindowSync->RetryDelayMs = 200;
    WatchReports();
    FBoxes->Clear();
    return true;
}

// The window goes before the server it syncs with, and before the lists its OnFinished handler
// appends to.
void TSyncWindowTest::StopAll() {
    TSyncDialog::SetHook({});
    TMessageBoxes::SetAnswerHook({});
    CloseAll();
    FServer.reset();
    FReports.clear();
    FStatusAtEnd.clear();
}

void TSyncWindowTest::WatchReports() {
    static_cast<TWindowSync*>(FWindow->WindowSync)->OnFinished = [this](const caldav::TSyncReport& r) {
        FReports.append(r);
        FStatusAtEnd.append(FWindow->lblStatus->text());
    };
}

void TSyncWindowTest::SyncThroughDialog(const std::string& url, const std::string& password, const std::string& list) {
    TSyncDialog::SetHook([&](TSyncDialog& dialog) -> std::optional<TSyncChoice> {
        dialog.txtUrl->setText(Q(url));
        dialog.txtUser->setText(Q(caldavtest::RadicaleServer::User));
        dialog.txtPassword->setText(Q(password));
        dialog.txtList->setEditText(Q(list));
        return dialog.Choice();
    });
    FWindow->mnuSync->trigger();
    // The hook holds references to this call's arguments, so it must not outlive the call.
    TSyncDialog::SetHook({});
}

// The count is a total since the lists were last emptied, not since this call: after one finished
// sync, wait for 2 to see the next. qWait keeps the event loop running, so the sync can progress.
bool TSyncWindowTest::WaitForReports(int count, int ms) {
    QElapsedTimer t;
    t.start();
    while (FReports.size() < count && t.elapsed() < ms) QTest::qWait(20);
    return FReports.size() >= count;
}

QStringList TSyncWindowTest::Database() const {
    TZLBArchive archive;
    TTaskDatabase database(FSandbox->DatabaseFile().toStdString(), archive);
    auto table = std::make_unique<TTaskSlots>();
    // A failed load gives a visible entry, so it cannot pass for an empty database.
    if (!database.Load(*table).Ok()) return {QStringLiteral("(not loaded)")};
    QStringList tasks;
    for (const TTaskRecord& slot : *table)
        if (IsLiveSlot(slot))
            tasks.append(Q(ProgramNameOf(slot)) + QLatin1Char('|') + Q(TextOf(slot)) + QLatin1Char('|') +
                         QString::number(slot.Status));
    tasks.sort();
    return tasks;
}

testsupport::TToolRun TSyncWindowTest::Phone(std::vector<std::string> args) const {
    const std::string folder = FSandbox->Folder().toStdString();
    // The fixed arguments go in front: {"summaries"} becomes script, list URL, user, password,
    // "summaries".
    args.insert(args.begin(), {ORDELIN_PHONE_SCRIPT, FServer->ListUrl(), caldavtest::RadicaleServer::User,
                               caldavtest::RadicaleServer::Password});
    return testsupport::RunTool(
        {"/usr/bin/python3", args, folder, {}, std::nullopt, "", folder + "/phone.out", folder + "/phone.err"});
}

QStringList TSyncWindowTest::Server() const {
    const testsupport::TToolRun run = Phone({"summaries"});
    if (run.Code != 0) return {Q("(not read: " + run.Err + ")")};
    return Q(run.Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TSyncWindowTest::PhoneAdd(const std::string& uid, const std::string& summary, const std::string& category) const {
    const testsupport::TToolRun run = Phone({"add", uid, summary, category});
    QVERIFY2(run.Code == 0, run.Err.c_str());
}

void TSyncWindowTest::PhoneDelete(const std::string& prefix) const {
    const testsupport::TToolRun run = Phone({"delete", prefix});
    QVERIFY2(run.Code == 0, run.Err.c_str());
}

#include "TSyncWindowTest.h"

#include "app/main/TMessageBoxes.h"
#include "app/main/TSyncDialog.h"
#include "app/main/TWindowSync.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TaskFields.h"
#include "taskstore/caldav/TCalDavList.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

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
    // The sync's state per computer goes to the sandbox, as the settings do.
    qputenv("XDG_STATE_HOME", (FSandbox->Folder() + QStringLiteral("/state")).toUtf8());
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

void TSyncWindowTest::StopAll() {
    TSyncDialog::SetHook({});
    TMessageBoxes::SetAnswerHook({});
    CloseAll();
    FServer.reset();
    FReports.clear();
    FStatusAtEnd.clear();
}

void TSyncWindowTest::WatchReports() {
    FWindow->WindowSync->OnFinished = [this](const caldav::TSyncReport& r) {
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
    TSyncDialog::SetHook({});
}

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
    if (!database.Load(*table).Ok()) return {QStringLiteral("(not loaded)")};
    QStringList tasks;
    for (const TTaskRecord& slot : *table)
        if (IsLiveSlot(slot))
            tasks.append(Q(ProgramNameOf(slot)) + QLatin1Char('|') + Q(TextOf(slot)) + QLatin1Char('|') +
                         QString::number(slot.Status));
    tasks.sort();
    return tasks;
}

QStringList TSyncWindowTest::Server() const {
    caldav::THttpClient client(caldavtest::RadicaleServer::User, caldavtest::RadicaleServer::Password);
    caldav::TCalDavList list(client, FServer->ListUrl());
    std::vector<caldav::TServerTask> tasks;
    if (list.Fetch(tasks).Fault != caldav::lfNone) return {QStringLiteral("(not read)")};
    QStringList summaries;
    for (const caldav::TServerTask& t : tasks) {
        const QString ics = Q(t.Ics);
        const qsizetype at = ics.indexOf(QStringLiteral("SUMMARY:"));
        summaries.append(at < 0 ? QStringLiteral("(no summary)")
                                : ics.mid(at + 8).section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0));
    }
    summaries.sort();
    return summaries;
}

void TSyncWindowTest::PhoneAdd(const std::string& uid, const std::string& summary, const std::string& category) const {
    caldav::THttpClient client(caldavtest::RadicaleServer::User, caldavtest::RadicaleServer::Password);
    caldav::TCalDavList list(client, FServer->ListUrl());
    const std::string ics =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Ordelin tests//phone//RU\r\nBEGIN:VTODO\r\n"
        "UID:" +
        uid + "\r\nDTSTAMP:20270102T070000Z\r\nSUMMARY:" + summary + "\r\nCATEGORIES:" + category +
        "\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    const caldav::TListAnswer put = list.Put(list.HrefFor(uid), ics, {});
    QVERIFY2(put.Fault == caldav::lfNone, put.Detail.c_str());
}

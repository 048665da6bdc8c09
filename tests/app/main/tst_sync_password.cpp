// The window's sync password in a real secret service: a gnome-keyring on a session bus of the test's
// own, started before the application speaks to any bus. A sync that worked stores the password there;
// the next window fills it into the dialog and syncs by itself without asking.
#include "app/main/TSyncDialog.h"
#include "app/main/TWindowSync.h"
#include "app/main/TfrmMain.h"
#include "TSyncWindowTest.h"
#include "platform/secrets/TSecretStore.h"
#include "taskstore/TaskMessages.h"
#include "tests/secrets/SecretServiceSession.h"
#include "tests/support/ToolRunner.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <optional>

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
secretstest::TSecretServiceSession* Keyring = nullptr;
}  // namespace

class TestSyncPassword : public TSyncWindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { StopAll(); }
    void aSyncThatWorkedStoresThePasswordForTheNextWindow();
    void aSetupMadeWithTheToolServesTheOpenWindow();
};

void TestSyncPassword::init() {
    if (!Keyring->Running()) QSKIP(qPrintable(Q("gnome-keyring cannot start here: " + Keyring->Why())));
    QString why;
    if (StartAll(why)) return;
    if (Unavailable()) QSKIP(qPrintable(why));
    QFAIL(qPrintable(why));
}

void TestSyncPassword::aSyncThatWorkedStoresThePasswordForTheNextWindow() {
    const std::string url = FServer->ListUrl();
    using ordelin::platform::TSecretOutcome;
    QCOMPARE(ordelin::platform::LookupPassword(url, caldavtest::RadicaleServer::User).Outcome,
             TSecretOutcome::NotFound);
    Add(QStringLiteral("Окно"), QStringLiteral("Позвонить"));
    SyncThroughDialog(url, caldavtest::RadicaleServer::Password);
    QVERIFY(WaitForReports(1));
    QCOMPARE(FReports[0].Outcome, caldav::soDone);
    // Stored, so nothing is said of a password kept in memory only.
    QCOMPARE(FStatusAtEnd[0], Q(TaskMessages::SyncSummary(0, 0, 0, 1, 0, 0)));
    const ordelin::platform::TSecretLookup stored =
        ordelin::platform::LookupPassword(url, caldavtest::RadicaleServer::User);
    QCOMPARE(stored.Outcome, TSecretOutcome::Found);
    QCOMPARE(Q(stored.Secret), Q(caldavtest::RadicaleServer::Password));

    // The next window: the dialog shows the password (hidden), and the automatic sync needs no dialog.
    FWindow.reset();
    QVERIFY(StartWindow(TShown::Active));
    WatchReports();
    PhoneAdd("phone-1", "Купить молоко", "Телефон");
    QVERIFY(FWindow->WindowSync->SyncNow(false));
    QVERIFY(WaitForReports(2));
    QCOMPARE(FReports[1].Outcome, caldav::soDone);
    QCOMPARE(Database(), (QStringList{QStringLiteral("Окно|Позвонить|0"), QStringLiteral("Телефон|Купить молоко|0")}));
    QString shown;
    bool hidden = false;
    TSyncDialog::SetHook([&](TSyncDialog& dialog) -> std::optional<TSyncChoice> {
        shown = dialog.txtPassword->text();
        hidden = dialog.txtPassword->echoMode() == QLineEdit::Password;
        return std::nullopt;  // "Закрыть"
    });
    FWindow->mnuSync->trigger();
    QCOMPARE(shown, Q(caldavtest::RadicaleServer::Password));
    QVERIFY(hidden);
    QCOMPARE(FReports.size(), 2);
}

void TestSyncPassword::aSetupMadeWithTheToolServesTheOpenWindow() {
    // The window is open and knows no sync; ordelin sync setup in a terminal stores the address, the user
    // and (in the keyring) the password. The window's next automatic sync takes all three.
    QVERIFY(!FWindow->WindowSync->SyncNow(false));
    Add(QStringLiteral("Окно"), QStringLiteral("Позвонить"));
    const QString passwordFile = FSandbox->Folder() + QStringLiteral("/password");
    QFile file(passwordFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(caldavtest::RadicaleServer::Password);
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const std::string folder = FSandbox->Folder().toStdString();
    const testsupport::TToolRun setup =
        testsupport::RunTool({ORDELIN_TOOL,
                              {"sync", "setup", "--url", FServer->ListUrl(), "--user", caldavtest::RadicaleServer::User,
                               "--password-file", passwordFile.toStdString()},
                              folder,
                              {},
                              std::nullopt,
                              "",
                              folder + "/setup.out",
                              folder + "/setup.err"});
    QVERIFY2(setup.Code == 0, (std::to_string(setup.Code) + " " + setup.Out + setup.Err).c_str());
    PhoneAdd("phone-1", "Купить молоко", "Телефон");
    QVERIFY(FWindow->WindowSync->SyncNow(false));
    QVERIFY(WaitForReports(1));
    QCOMPARE(FReports[0].Outcome, caldav::soDone);
    QCOMPARE(Database(), (QStringList{QStringLiteral("Окно|Позвонить|0"), QStringLiteral("Телефон|Купить молоко|0")}));
    QCOMPARE(Server(), (QStringList{QStringLiteral("Купить молоко"), QStringLiteral("Позвонить")}));
}

int main(int argc, char** argv) {
    // Before QApplication, which may speak to the session bus itself.
    secretstest::TSecretServiceSession keyring(secretstest::TSecretServiceSession::BusAndKeyring);
    if (keyring.Running()) keyring.Enter();
    Keyring = &keyring;
    QApplication app(argc, argv);
    TestSyncPassword test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sync_password.moc"

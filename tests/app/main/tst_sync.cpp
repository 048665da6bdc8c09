// The window's sync against a real Radicale on loopback, the phone's side written straight to the server:
// the dialog's sync both ways (its lists found on the server), the undo of a whole sync, a wrong password,
// the automatic sync held back by an edit in place, a change made while the sync waits on a slow server
// (the save refused, the next sync bringing both, the window drawing all along), the delete guard asked
// by a box or left for the next manual sync, and the window closed in the middle of a sync.
#include "app/main/TSyncDialog.h"
#include "app/main/TWindowSync.h"
#include "app/main/TfrmMain.h"
#include "ShownText.h"
#include "TSyncWindowTest.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/caldav/TCalDavList.h"
#include "taskstore/caldav/TSyncSettings.h"
#include "tests/support/RadicaleServer.h"
#include "tests/support/StallProxy.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Counts the paint events a widget gets.
class TPaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        return false;
    }
};
}  // namespace

class TestSync : public TSyncWindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theDialogsSyncBringsBothSidesTogetherAndIsOneUndoStep();
    void aWrongPasswordChangesNothingAndSaysWhatToDo();
    void theWindowsOwnSavesAreSyncedOnceTheySettle();
    void anEditInPlaceHoldsTheAutomaticSyncUntilItEnds();
    void aChangeWhileTheServerIsSlowIsKeptAndSyncedNext();
    void theDeleteGuardAsksOnAManualSyncOnly_data();
    void theDeleteGuardAsksOnAManualSyncOnly();
    void closingTheWindowDuringASyncLosesNothing();
};

void TestSync::init() {
    QString why;
    if (StartAll(why)) return;
    if (Unavailable()) QSKIP(qPrintable(why));
    QFAIL(qPrintable(why));
}

void TestSync::cleanup() { StopAll(); }

void TestSync::theDialogsSyncBringsBothSidesTogetherAndIsOneUndoStep() {
    TfrmMain& w = *FWindow;
    QCOMPARE(ShownText(w.mnuSync->text()), QStringLiteral("Синхронизация…"));
    const QList<QAction*> connection = w.N1->actions();
    QCOMPARE(connection.indexOf(w.mnuSync), connection.indexOf(w.mnuRestoreVersion) + 1);
    Add(QStringLiteral("Окно"), QStringLiteral("Позвонить"));
    PhoneAdd("phone-1", "Купить молоко", "Телефон");
    FBoxes->Clear();  // the add's confirmation
    const QStringList before = Database();
    const QString versions = FSandbox->Folder() + QStringLiteral("/Ordelin.versions");
    const qsizetype keptBefore = QDir(versions).entryList({QStringLiteral("*.dat")}, QDir::Files).size();

    // The lists are found on the server from its address alone; the one the user picks is synced.
    TSyncDialog::SetHook([&](TSyncDialog& dialog) -> std::optional<TSyncChoice> {
        dialog.txtUrl->setText(Q(FServer->BaseUrl()));
        dialog.txtUser->setText(Q(caldavtest::RadicaleServer::User));
        dialog.txtPassword->setText(Q(caldavtest::RadicaleServer::Password));
        if (dialog.txtPassword->echoMode() != QLineEdit::Password) return std::nullopt;
        dialog.cmdFindLists->click();
        QElapsedTimer t;
        t.start();
        while ((dialog.Finding() || dialog.txtList->count() == 0) && t.elapsed() < 20000) QTest::qWait(20);
        if (dialog.txtList->itemText(0) != QStringLiteral("Задачи")) return std::nullopt;
        return dialog.Choice();
    });
    w.mnuSync->trigger();
    TSyncDialog::SetHook({});
    QVERIFY(WaitForReports(1));
    QCOMPARE(FReports[0].Outcome, caldav::soDone);
    // No secret service here (the test's bus leads nowhere): the password stays in memory, and the user is told.
    QCOMPARE(FStatusAtEnd[0],
             Q(TaskMessages::SyncSummary(1, 0, 0, 1, 0, 0) + ". " + TaskMessages::SyncPasswordNotKept));
    QCOMPARE(Database(), (QStringList{QStringLiteral("Окно|Позвонить|0"), QStringLiteral("Телефон|Купить молоко|0")}));
    QCOMPARE(Server(), (QStringList{QStringLiteral("Купить молоко"), QStringLiteral("Позвонить")}));
    QVERIFY(FBoxes->Texts().isEmpty());
    // Stored where "ordelin sync setup" stores it, the password left out.
    const caldav::TSyncSettings stored = caldav::LoadSyncSettings();
    QCOMPARE(Q(stored.Url), Q(FServer->BaseUrl()));
    QCOMPARE(Q(stored.User), QStringLiteral("phone"));
    QCOMPARE(Q(stored.List), QStringLiteral("Задачи"));
    QFile settings(Q(caldav::SyncSettingsPath()));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(!settings.readAll().contains(QByteArray(caldavtest::RadicaleServer::Password)));

    // The file it replaced was kept; one undo takes the whole sync back.
    QVERIFY(QDir(versions).entryList({QStringLiteral("*.dat")}, QDir::Files).size() > keptBefore);
    QCOMPARE(ShownText(w.mnuUndo->text()), QStringLiteral("Отменить: синхронизация с сервером"));
    w.mnuUndo->trigger();
    QCOMPARE(Database(), before);
    QCOMPARE(ShownText(w.mnuUndo->text()), QStringLiteral("Отменить: добавление задания"));
}

void TestSync::aWrongPasswordChangesNothingAndSaysWhatToDo() {
    Add(QStringLiteral("Окно"), QStringLiteral("Позвонить"));
    PhoneAdd("phone-1", "Купить молоко", "Телефон");
    FBoxes->Clear();  // the add's confirmation
    QFile file(FSandbox->DatabaseFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QString undo = ShownText(FWindow->mnuUndo->text());

    SyncThroughDialog(FServer->ListUrl(), "не тот пароль");
    QVERIFY(WaitForReports(1));
    QCOMPARE(FReports[0].Outcome, caldav::soListFault);
    QCOMPARE(FReports[0].ListFault, caldav::lfWrongPassword);
    QCOMPARE(FStatusAtEnd[0], QString::fromUtf8(TaskMessages::SyncWrongPassword));
    QCOMPARE(FBoxes->Texts().join(QLatin1Char('\n')), QString::fromUtf8(TaskMessages::SyncWrongPassword));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(ShownText(FWindow->mnuUndo->text()), undo);
    QCOMPARE(Server(), QStringList{QStringLiteral("Купить молоко")});
}

void TestSync::theWindowsOwnSavesAreSyncedOnceTheySettle() {
    SyncThroughDialog(FServer->ListUrl(), caldavtest::RadicaleServer::Password);
    QVERIFY(WaitForReports(1));
    QCOMPARE(FReports[0].Outcome, caldav::soDone);
    // A burst of three adds, each saved at once: one sync after the last, none for the sync's own save of
    // what the phone added meanwhile.
    PhoneAdd("phone-1", "Купить молоко", "Телефон");
    FWindow->WindowSync->AfterSaveDelayMs = 1500;
    for (const char* text : {"Первое", "Второе", "Третье"}) Add(QStringLiteral("Окно"), QString::fromUtf8(text));
    QVERIFY(FWindow->WindowSync->Pending());
    QVERIFY(WaitForReports(2));
    QCOMPARE(FReports[1].Outcome, caldav::soDone);
    QCOMPARE(FReports[1].ServerAdded, 3);
    QCOMPARE(FReports[1].LocalAdded, 1);
    QCOMPARE(Server(), (QStringList{QStringLiteral("Второе"), QStringLiteral("Купить молоко"), QStringLiteral("Первое"),
                                    QStringLiteral("Третье")}));
    QTest::qWait(2500);
    QCOMPARE(FReports.size(), 2);
    QVERIFY(!FWindow->WindowSync->Pending());
}

void TestSync::anEditInPlaceHoldsTheAutomaticSyncUntilItEnds() {
    TfrmMain& w = *FWindow;
    Add(QStringLiteral("Окно"), QStringLiteral("Позвонить"));
    SyncThroughDialog(FServer->ListUrl(), caldavtest::RadicaleServer::Password);
    QVERIFY(WaitForReports(1));
    QCOMPARE(FReports[0].Outcome, caldav::soDone);
    PhoneAdd("phone-2", "Забрать посылку", "Окно");

    // A caption being edited in place: the automatic sync waits, the manual way is not what runs here.
    w.txtName->setEditText(QStringLiteral("Окно"));
    w.cmdConnect->click();
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    QTreeWidgetItem* line = w.lstText->topLevelItem(0);
    QVERIFY(line);
    w.lstText->setFocus();
    w.lstText->setCurrentItem(line);
    w.lstText->editItem(line, 0);
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != w.lstText &&
                w.lstText->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(!w.WindowSync->SyncNow(false));
    QVERIFY(w.WindowSync->Pending());
    QTest::qWait(1500);
    QCOMPARE(FReports.size(), 1);
    QVERIFY(!w.WindowSync->Running());
    QVERIFY(!Database().contains(QStringLiteral("Окно|Забрать посылку|0")));

    // The edit ends (Escape: nothing changed); the sync that waited runs by itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(WaitForReports(2));
    QCOMPARE(FReports[1].Outcome, caldav::soDone);
    QCOMPARE(Database(), (QStringList{QStringLiteral("Окно|Забрать посылку|0"), QStringLiteral("Окно|Позвонить|0")}));
    QCOMPARE(w.lstText->topLevelItemCount(), 2);
}

void TestSync::aChangeWhileTheServerIsSlowIsKeptAndSyncedNext() {
    TfrmMain& w = *FWindow;
    caldavtest::StallProxy slow(FServer->Port(), 700);
    QVERIFY(slow.Running());
    Add(QStringLiteral("Окно"), QStringLiteral("Позвонить"));
    PhoneAdd("phone-1", "Купить молоко", "Телефон");
    FBoxes->Clear();  // the add's confirmation
    TPaintCounter paints;
    w.lblStatus->installEventFilter(&paints);

    SyncThroughDialog(slow.BaseUrl() + "/" + caldavtest::RadicaleServer::User + "/tasks/",
                      caldavtest::RadicaleServer::Password);
    QVERIFY(w.WindowSync->Running());
    QCOMPARE(ShownText(w.lblStatus->text()), QString::fromUtf8(TaskMessages::SyncRunning));
    // The window draws and takes commands while the worker waits on the server.
    const int paintsBefore = paints.Paints;
    w.lblStatus->update();
    QTRY_VERIFY_WITH_TIMEOUT(paints.Paints > paintsBefore, 2000);
    QVERIFY(w.WindowSync->Running());
    Add(QStringLiteral("Окно"), QStringLiteral("Во время синхронизации"));
    QVERIFY(w.WindowSync->Running());
    FBoxes->Clear();
    QVERIFY(Database().contains(QStringLiteral("Окно|Во время синхронизации|0")));

    // The sync's save met a table that moved on: refused, the server left alone; the next one brings both.
    QVERIFY(WaitForReports(1, 60000));
    QCOMPARE(FReports[0].Outcome, caldav::soNotSaved);
    QCOMPARE(FStatusAtEnd[0], QString::fromUtf8(TaskMessages::SyncPostponed));
    QCOMPARE(FBoxes->Texts().join(QLatin1Char('\n')), QString());
    QVERIFY(WaitForReports(2, 60000));
    QCOMPARE(FReports[1].Outcome, caldav::soDone);
    QVERIFY(slow.Stalls() > 0);
    QCOMPARE(Database(), (QStringList{QStringLiteral("Окно|Во время синхронизации|0"),
                                      QStringLiteral("Окно|Позвонить|0"), QStringLiteral("Телефон|Купить молоко|0")}));
    QCOMPARE(Server(), (QStringList{QStringLiteral("Во время синхронизации"), QStringLiteral("Купить молоко"),
                                    QStringLiteral("Позвонить")}));
}

void TestSync::theDeleteGuardAsksOnAManualSyncOnly_data() {
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("left");
    QTest::newRow("manual, Yes: deleted") << true << true << 1;
    QTest::newRow("manual, No: kept") << true << false << 6;
    QTest::newRow("automatic: kept, told in the status line") << false << false << 6;
}

void TestSync::theDeleteGuardAsksOnAManualSyncOnly() {
    QFETCH(bool, manual);
    QFETCH(bool, yes);
    QFETCH(int, left);
    Add(QStringLiteral("Окно"), QStringLiteral("Остается"));
    for (int i = 1; i <= 5; ++i) PhoneAdd("phone-" + std::to_string(i), "Задание " + std::to_string(i), "Телефон");
    SyncThroughDialog(FServer->ListUrl(), caldavtest::RadicaleServer::Password);
    QVERIFY(WaitForReports(1));
    QCOMPARE(Database().size(), 6);

    // The phone deletes its five.
    PhoneDelete("Задание");
    QCOMPARE(Server(), QStringList{QStringLiteral("Остается")});
    FBoxes->Clear();
    QStringList asked;
    TMessageBoxes::SetAnswerHook([&](const TMessageRecord& r) {
        asked.append(r.Text);
        return yes;
    });
    if (manual)
        SyncThroughDialog(FServer->ListUrl(), caldavtest::RadicaleServer::Password);
    else
        QVERIFY(FWindow->WindowSync->SyncNow(false));
    QVERIFY(WaitForReports(manual && yes ? 3 : 2));
    QCOMPARE(FReports[1].Outcome, caldav::soNeedsYes);
    QCOMPARE(FStatusAtEnd[1], Q(TaskMessages::SyncDeletesWait(5, 0)));
    QCOMPARE(asked, manual ? QStringList{Q(TaskMessages::SyncAskDeletes(5, 0))} : QStringList{});
    if (manual && yes) {
        QCOMPARE(FReports[2].Outcome, caldav::soDone);
        QCOMPARE(FReports[2].LocalDeleted, 5);
    }
    QCOMPARE(Database().size(), left);
}

void TestSync::closingTheWindowDuringASyncLosesNothing() {
    caldavtest::StallProxy slow(FServer->Port(), 1500);
    QVERIFY(slow.Running());
    Add(QStringLiteral("Окно"), QStringLiteral("Позвонить"));
    PhoneAdd("phone-1", "Купить молоко", "Телефон");
    FBoxes->Clear();  // the add's confirmation
    SyncThroughDialog(slow.BaseUrl() + "/" + caldavtest::RadicaleServer::User + "/tasks/",
                      caldavtest::RadicaleServer::Password);
    QVERIFY(FWindow->WindowSync->Running());
    QTest::qWait(300);
    QElapsedTimer closing;
    closing.start();
    FWindow.reset();
    QVERIFY2(closing.elapsed() < caldav::TBackgroundSync::CloseWaitMs + 2000,
             qPrintable(QString::number(closing.elapsed())));
    QVERIFY(Database().contains(QStringLiteral("Окно|Позвонить|0")));

    // Opened again, the next sync finishes the work without doubling anything.
    QVERIFY(StartWindow(TShown::Active));
    WatchReports();
    SyncThroughDialog(FServer->ListUrl(), caldavtest::RadicaleServer::Password);
    QVERIFY(WaitForReports(1));
    QCOMPARE(FReports.last().Outcome, caldav::soDone);
    QCOMPARE(Database(), (QStringList{QStringLiteral("Окно|Позвонить|0"), QStringLiteral("Телефон|Купить молоко|0")}));
    QCOMPARE(Server(), (QStringList{QStringLiteral("Купить молоко"), QStringLiteral("Позвонить")}));
}

QTEST_MAIN(TestSync)
#include "tst_sync.moc"

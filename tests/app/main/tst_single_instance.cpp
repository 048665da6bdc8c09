// One window per database: a second start on the same folder brings the running window to the front and
// ends without touching the file; when the running one cannot be reached, the second start says so in
// Russian and ends; other folders are other databases. A start that wrongly opens a window is closed by a
// watchdog and fails, rather than wait for the window forever.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "TMessageRecorder.h"
#include "TestSandbox.h"
#include "app/main/FormReferences.h"
#include "app/main/ProgramStart.h"
#include "app/main/TSingleInstance.h"
#include "platform/DatabaseLock.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskMessages.h"

#include <memory>

using ordelin::platform::DatabaseLock;
using ordelin::platform::LockOutcome;
using ordelin::platform::LockRange;

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void init() {
        FSandbox = std::make_unique<TestSandbox>();
        FBoxes = std::make_unique<TMessageRecorder>();
        // Every case ends in moments; one that waits on an open window is ended from here and fails.
        FTimedOut = false;
        FWatchdog = std::make_unique<QTimer>();
        FWatchdog->setSingleShot(true);
        connect(FWatchdog.get(), &QTimer::timeout, [this] {
            FTimedOut = true;
            for (QWidget* window : QApplication::topLevelWidgets()) window->close();
            QCoreApplication::exit(3);
        });
        FWatchdog->start(WatchdogMs);
    }
    void cleanup() {
        FWatchdog.reset();
        FBoxes.reset();
        FSandbox.reset();
        QVERIFY2(!FTimedOut, "the case did not end by itself: a window stayed open");
    }

    void secondStartOnTheSameFolderRaisesTheFirst() {
        const std::string db = TTaskStore::DatabasePath();
        TSingleInstance first(db);
        int raised = 0;
        first.OnRaise = [&] { ++raised; };
        QCOMPARE(first.Start(), TSingleInstance::TStart::First);

        TSingleInstance second(db);
        QCOMPARE(second.Start(), TSingleInstance::TStart::Raised);
        QTRY_COMPARE(raised, 1);
        // And again, as often as the user double-clicks.
        TSingleInstance third(db);
        QCOMPARE(third.Start(), TSingleInstance::TStart::Raised);
        QTRY_COMPARE(raised, 2);
        QVERIFY(!QFile::exists(FSandbox->DatabaseFile()));
    }

    void runProgramEndsWithoutAWindowWhileAnotherHasTheDatabase() {
        TSingleInstance first(TTaskStore::DatabasePath());
        int raised = 0;
        first.OnRaise = [&] { ++raised; };
        QCOMPARE(first.Start(), TSingleInstance::TStart::First);
        bool shown = false;
        const int code = RunProgram([&](TfrmMain&) {
            shown = true;
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        });
        QCOMPARE(code, 0);
        QVERIFY(!shown);
        QCOMPARE(frmMain, nullptr);
        QTRY_COMPARE(raised, 1);
        QVERIFY(!QFile::exists(FSandbox->DatabaseFile()));
        QVERIFY(FBoxes->Texts().isEmpty());
    }

    void aRunningCopyThatDoesNotAnswerIsReported() {
        // The lock is held, but nothing listens: the second start tells the user and ends.
        DatabaseLock held(DatabaseLock::LockPathFor(TTaskStore::DatabasePath()));
        QCOMPARE(held.TryLock(LockRange::Instance), LockOutcome::Taken);
        const int code = RunProgram([](TfrmMain&) { QFAIL("no window may open"); });
        QCOMPARE(code, 1);
        QCOMPARE(FBoxes->Texts(),
                 QStringList{
                     QStringLiteral("Ordelin уже открыт с этой базой данных. Закройте его или перейдите в его окно")});
        QCOMPARE(FBoxes->Records()[0].Caption, QStringLiteral("Ordelin"));
        QVERIFY(!QFile::exists(FSandbox->DatabaseFile()));
    }

    void theFirstToEndLetsTheNextStartHaveTheDatabase() {
        const std::string db = TTaskStore::DatabasePath();
        {
            TSingleInstance first(db);
            QCOMPARE(first.Start(), TSingleInstance::TStart::First);
        }
        TSingleInstance next(db);
        QCOMPARE(next.Start(), TSingleInstance::TStart::First);
    }

    void otherFoldersAreOtherDatabases() {
        QVERIFY(QDir().mkpath(QStringLiteral("other")));
        const std::string here = TTaskStore::DatabasePath();
        const std::string other = (FSandbox->Folder() + QStringLiteral("/other/Ordelin.dat")).toStdString();
        TSingleInstance a(here), b(other);
        QCOMPARE(a.Start(), TSingleInstance::TStart::First);
        QCOMPARE(b.Start(), TSingleInstance::TStart::First);
        QVERIFY(TSingleInstance::ServerName(here) != TSingleInstance::ServerName(other));
        // One folder, however it is spelled, is one name.
        const std::string spelled = (FSandbox->Folder() + QStringLiteral("/other/../Ordelin.dat")).toStdString();
        QCOMPARE(TSingleInstance::ServerName(spelled), TSingleInstance::ServerName(here));
    }

    void aFolderWhereNoLockCanBeTakenStartsReadOnlyAndSaysWhy() {
        // The lock file cannot be had (a folder in its place): the window opens, but nothing can be saved.
        QVERIFY(QDir().mkpath(QStringLiteral("Ordelin.lock")));
        bool shown = false;
        const int code = RunProgram([&](TfrmMain&) {
            shown = true;
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        });
        QCOMPARE(code, 0);
        QVERIFY(shown);
        const std::string lock = DatabaseLock::LockPathFor(TTaskStore::DatabasePath());
        QVERIFY2(FBoxes->Texts().contains(QString::fromStdString(TaskMessages::LockRefused(lock))),
                 qPrintable(FBoxes->Texts().join(QLatin1Char('\n'))));
        QVERIFY(!QFile::exists(FSandbox->DatabaseFile()));
    }

private:
    static constexpr int WatchdogMs = 20000;
    std::unique_ptr<QTimer> FWatchdog;
    bool FTimedOut = false;
    std::unique_ptr<TestSandbox> FSandbox;
    std::unique_ptr<TMessageRecorder> FBoxes;
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"

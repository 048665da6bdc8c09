// The window with its sync module beside the program, as installed: made after the first paint when a
// sync is set up, otherwise not loaded at all until the menu item is used or a save meets a setup made
// meanwhile.
#include "TWindowTest.h"
#include "app/main/IWindowSync.h"
#include "app/main/TWindowSyncLoader.h"
#include "app/main/TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

namespace {

bool WriteSettings() {
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/ordelin");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/sync.conf"));
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write("url=http://127.0.0.1:1/dav/tasks/\nuser=user\n") > 0;
}

}  // namespace

class TestSyncModuleBeside : public TWindowTest {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(TWindowSyncLoader::Candidates().constFirst()).isFile(), "the module is not beside the test");
        QVERIFY(!TWindowSyncLoader::Linked());
    }
    void cleanup() { CloseAll(); }

    void withoutASetupNothingIsMadeUntilASaveMeetsOne() {
        QVERIFY(OpenSandbox());
        QVERIFY(StartWindow(TShown::Exposed));
        QTest::qWait(100);
        QVERIFY(!FWindow->WindowSync);
        Add(QStringLiteral("Окно"), QStringLiteral("Позвонить"));
        QVERIFY(!FWindow->WindowSync);
        // `ordelin sync setup` in a terminal meanwhile: the next save brings the sync in, and its sync waits.
        QVERIFY(WriteSettings());
        Add(QStringLiteral("Окно"), QStringLiteral("Написать"));
        QVERIFY(FWindow->WindowSync);
        QVERIFY(FWindow->WindowSync->Pending());
        QVERIFY(!FWindow->WindowSync->Running());
    }

    void aSetupMakesTheSyncAfterTheFirstPaint() {
        QVERIFY(OpenSandbox());
        QVERIFY(WriteSettings());
        QVERIFY(StartWindow(TShown::Exposed));
        QTRY_VERIFY_WITH_TIMEOUT(FWindow->WindowSync, 5000);
        // No sync at the start itself: it waits for its timers, as before.
        QVERIFY(!FWindow->WindowSync->Running());
    }

    void theMenuItemMakesTheSyncAndOpensItsDialog() {
        QVERIFY(OpenSandbox());
        QVERIFY(StartWindow(TShown::Exposed));
        QTest::qWait(100);
        QVERIFY(!FWindow->WindowSync);
        bool opened = false;
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [&opened, poll] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            poll->stop();
            opened = true;
            dialog->reject();
        });
        poll->start(20);
        FBoxes->Clear();
        FWindow->mnuSync->trigger();
        poll->deleteLater();
        QVERIFY(opened);
        QVERIFY(FWindow->WindowSync);
        QCOMPARE(FBoxes->Texts(), QStringList{});
    }
};

QTEST_MAIN(TestSyncModuleBeside)
#include "tst_sync_module_beside.moc"

// The window's sync as the program has it: a module loaded with QLibrary into a program made as Ordelin
// is (its symbols exported). The module's boxes go through the program's message box hook, it sees the
// program's handler guard, and a module that is missing or does not load is said in a box by the menu
// item with nothing else changed.
#include "TWindowTest.h"
#include "app/main/IWindowSync.h"
#include "app/main/THandlerGuard.h"
#include "app/main/TMessageBoxes.h"
#include "app/main/TWindowSyncLoader.h"
#include "app/main/TfrmMain.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskSlots.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <memory>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Runs act on the sync dialog once it is open (its exec() holds the test's call until act closes it).
void WhenDialogOpens(const std::function<void(QDialog&)>& act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start(20);
}

QPushButton* SyncButton(QDialog& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Синхронизировать")) return button;
    return nullptr;
}

}  // namespace

class TestSyncModule : public TWindowTest {
    Q_OBJECT

private slots:
    void cleanup() {
        TWindowSyncLoader::Register(nullptr);
        CloseAll();
    }

    void aModuleThatDoesNotLoadIsRefusedWithTheReason_data() {
        QTest::addColumn<QString>("content");  // empty: no file at all
        QTest::newRow("no file") << QString();
        QTest::newRow("not a library") << QStringLiteral("ELF? no, a text file planted in its place\n");
        QTest::newRow("an empty file") << QStringLiteral("-");
    }

    void aModuleThatDoesNotLoadIsRefusedWithTheReason() {
        QFETCH(QString, content);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("ordelin-sync.so"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (content != QStringLiteral("-")) file.write(content.toUtf8());
        }
        QString why;
        QVERIFY(TWindowSyncLoader::LoadModule(path, why) == nullptr);
        QVERIFY2(!why.isEmpty(), "no reason given");
    }

    // First of the tests that load the module: a module holding copies of the program's libraries would
    // construct the program's table again as it loads, under the open window.
    void loadingTheModuleUnderTheOpenWindowLeavesItsTableAlone() {
        QVERIFY(OpenSandbox());
        QVERIFY(StartWindow(TShown::Exposed));
        Add(QStringLiteral("Окно"), QStringLiteral("Позвонить"));
        Add(QStringLiteral("Окно"), QStringLiteral("Написать"));
        const auto before = std::make_unique<TTaskSlots>(TaskSlots);
        QCOMPARE(TaskSlots.FirstFree(), 2);
        const int lines = FWindow->lstText->topLevelItemCount();
        QCOMPARE(lines, 2);

        QString why;
        QVERIFY2(TWindowSyncLoader::LoadModule(QStringLiteral(ORDELIN_SYNC_MODULE), why) != nullptr, qPrintable(why));
        QVERIFY(std::memcmp(before.get(), &TaskSlots, sizeof(TTaskSlots)) == 0);
        // And the window goes on saving what it shows.
        Add(QStringLiteral("Окно"), QStringLiteral("Купить"));
        QCOMPARE(FWindow->lstText->topLevelItemCount(), 3);
    }

    void theBuiltModuleHasTheEntry() {
        QString why;
        QVERIFY2(TWindowSyncLoader::LoadModule(QStringLiteral(ORDELIN_SYNC_MODULE), why) != nullptr, qPrintable(why));
    }

    void theMenuItemSaysWhenThereIsNoModule() {
        // Nothing beside this test program nor in a lib folder above it.
        QVERIFY(OpenSandbox());
        QVERIFY(StartWindow(TShown::Exposed));
        FBoxes->Clear();
        QVERIFY(FWindow->mnuSync);
        QCOMPARE(FWindow->mnuSync->text(), QStringLiteral("Си&нхронизация…"));
        const QString status = FWindow->lblStatus->text();
        FWindow->mnuSync->trigger();
        const QString expected = Q(TaskMessages::SyncUnavailable(TaskMessages::SyncModuleMissing(
            QDir::toNativeSeparators(TWindowSyncLoader::Candidates().constLast()).toStdString())));
        QCOMPARE(FBoxes->Texts(), QStringList{expected});
        QVERIFY(!FWindow->WindowSync);
        QCOMPARE(FWindow->lblStatus->text(), status);
        // Said again, not tried again, on the next click.
        FWindow->mnuSync->trigger();
        QCOMPARE(FBoxes->Texts(), (QStringList{expected, expected}));
    }

    void theModuleUsesTheProgramsBoxesAndHandlerGuard() {
        QString why;
        const TWindowSyncFactory factory = TWindowSyncLoader::LoadModule(QStringLiteral(ORDELIN_SYNC_MODULE), why);
        QVERIFY2(factory != nullptr, qPrintable(why));
        TWindowSyncLoader::Register(factory);
        QVERIFY(OpenSandbox());
        QVERIFY(StartWindow(TShown::Active));
        QVERIFY(FWindow->WindowSync);
        FBoxes->Clear();

        // The dialog's own box (fields missing) from the module's code: recorded by the program's hook.
        // Then a server that is not there (a closed port on loopback): the manual sync fails and says so.
        bool dialogSeen = false;
        WhenDialogOpens([&](QDialog& dialog) {
            dialogSeen = true;
            QPushButton* sync = SyncButton(dialog);
            if (!sync) {
                dialog.reject();
                return;
            }
            sync->click();
            const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
            if (fields.size() < 3) {
                dialog.reject();
                return;
            }
            fields[0]->setText(QStringLiteral("http://127.0.0.1:1/dav/tasks/"));
            fields[1]->setText(QStringLiteral("user"));
            fields[2]->setText(QStringLiteral("secret"));
            sync->click();
        });
        FWindow->mnuSync->trigger();
        QVERIFY(dialogSeen);
        QVERIFY(!FBoxes->Texts().isEmpty());
        QCOMPARE(FBoxes->Texts().first(), QString::fromUtf8(TaskMessages::SyncNeedsFields));
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->WindowSync->Running(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->Texts().size(), 2, 5000);
        QVERIFY2(FBoxes->Texts().at(1).startsWith(QString::fromUtf8(TaskMessages::SyncUnreachable)),
                 qPrintable(FBoxes->Texts().at(1)));

        // Inside one of the program's handlers the module sees it busy: the automatic sync waits.
        bool started = true;
        bool pending = false;
        THandlerGuard::Run(FWindow.get(), [&] {
            QVERIFY(THandlerGuard::Busy());
            started = FWindow->WindowSync->SyncNow(false);
            pending = FWindow->WindowSync->Pending();
        });
        QVERIFY(!started);
        QVERIFY(pending);
        // Outside of it the same sync starts (and fails at the closed port again, in the status line).
        QVERIFY(FWindow->WindowSync->SyncNow(false));
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->WindowSync->Running(), 20000);
        QCOMPARE(FBoxes->Texts().size(), 2);
    }
};

QTEST_MAIN(TestSyncModule)
#include "tst_sync_module.moc"

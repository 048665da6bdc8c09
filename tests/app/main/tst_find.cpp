// "Найти…" in the "Правка" menu and Ctrl+F: the dialog finds tasks of every program by a piece of their
// text, any letter case, and choosing one opens its program on the "ToDo" page with its line selected.
#include "app/main/TFindDialog.h"
#include "app/main/TfrmMain.h"
#include "ShownText.h"
#include "TWindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

// Each test gets a fresh window and sandbox with the same four tasks, so row numbers can be
// written out in the test data.
class TestFind : public TWindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theMenuItemStandsInTheEditMenuAfterConnection();
    void choosingAResultOpensItsProgramAndSelectsItsLine_data();
    void choosingAResultOpensItsProgramAndSelectsItsLine();
    void closingTheDialogChangesNothing();

private:
    // Opens the dialog the way `open` says and runs `inside` in it.
    void InDialog(const std::function<void()>& open, const std::function<void(TFindDialog&)>& inside);
};

// The order of adding fixes the rows the tests expect: "Дом" has "купить Молоко" at 0 and
// "починить кран" at 1, "Работа" has "отчёт" at 0 and "МОЛОКО для офиса" at 1. Clearing the
// records last leaves only boxes that the find itself causes.
void TestFind::init() {
    QVERIFY(OpenSandbox());
    QVERIFY(StartWindow(TShown::Active));
    Add(QStringLiteral("Дом"), QStringLiteral("купить Молоко"));
    Add(QStringLiteral("Работа"), QStringLiteral("отчёт"));
    Add(QStringLiteral("Работа"), QStringLiteral("МОЛОКО для офиса"));
    Add(QStringLiteral("Дом"), QStringLiteral("починить кран"));
    FBoxes->Clear();
}

void TestFind::cleanup() { CloseAll(); }

// A modal dialog keeps open() from returning until it closes, so the work inside is queued first,
// and the dialog's own event loop runs it. The local variables captured by reference are still
// alive then.
void TestFind::InDialog(const std::function<void()>& open, const std::function<void(TFindDialog&)>& inside) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFindDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        inside(*dialog);
        // A check that fails inside returns early and leaves the dialog open; rejecting it here
        // lets open() return.
        if (dialog->isVisible()) dialog->reject();
    });
    open();
    // Without this, a dialog that did not come up would pass unnoticed, since none of the checks
    // inside would have run.
    QVERIFY(seen);
}

void TestFind::theMenuItemStandsInTheEditMenuAfterConnection() {
    TfrmMain& w = *FWindow;
    const QList<QAction*> bar = w.MainMenu1->actions();
    QCOMPARE(ShownText(bar[0]->text()), QStringLiteral("Подключение"));
    QCOMPARE(bar[1]->menu(), w.mnuEdit);
    QCOMPARE(ShownText(w.mnuEdit->title()), QStringLiteral("Правка"));
    QVERIFY(w.mnuEdit->actions().contains(w.mnuFind));
    QCOMPARE(ShownText(w.mnuFind->text()), QStringLiteral("Найти…"));
    // Drawn like the other menus.
    QCOMPARE(w.mnuEdit->style(), w.N1->style());
}

// "choose" is a row in the dialog's results, "line" the row expected afterwards in the program's
// own list.
void TestFind::choosingAResultOpensItsProgramAndSelectsItsLine_data() {
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<int>("choose");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("line");
    QTest::newRow("Ctrl+F, small letters find capitals")
        << true << "молоко" << QStringList{"Дом", "Работа"} << 1 << "Работа" << 1;
    QTest::newRow("menu, capitals find small letters") << false << "КРАН" << QStringList{"Дом"} << 0 << "Дом" << 1;
}

void TestFind::choosingAResultOpensItsProgramAndSelectsItsLine() {
    QFETCH(bool, byKey);
    QFETCH(QString, piece);
    QFETCH(QStringList, found);
    QFETCH(int, choose);
    QFETCH(QString, program);
    QFETCH(int, line);
    TfrmMain& w = *FWindow;
    // Starts on the add page with the focus in its text field, so the switch to the task page is a
    // real change and Ctrl+F is proved to work while text is being edited.
    w.PagePanel1->setCurrentWidget(w.TabSheet3);
    w.txtText->setFocus();
    QStringList listed;
    InDialog(
        [&] {
            if (byKey)
                QTest::keyClick(w.txtText, Qt::Key_F, Qt::ControlModifier);
            else
                w.mnuFind->trigger();
        },
        [&](TFindDialog& dialog) {
            // Waits for the focus, since the dialog may not have it yet when the timer fires.
            QTRY_COMPARE(QApplication::focusWidget(), dialog.txtFind);
            Type(dialog.txtFind, piece);
            // Keeps the part before the first dash: "Дом — купить Молоко" is listed as "Дом".
            for (int i = 0; i < dialog.lstFound->count(); ++i)
                listed << dialog.lstFound->item(i)->text().section(QStringLiteral(" — "), 0, 0);
            dialog.lstFound->setCurrentRow(choose);
            dialog.lstFound->setFocus();
            // Return in the list takes the chosen result and must also close the dialog.
            QTest::keyClick(dialog.lstFound, Qt::Key_Return);
        });
    // Compared out here because a failed comparison inside the lambda would leave only the lambda.
    QCOMPARE(listed, found);
    QVERIFY(FBoxes->Records().isEmpty());
    QCOMPARE(w.txtName->currentText(), program);
    QCOMPARE(w.PagePanel1->currentWidget(), w.TabSheet2);
    QCOMPARE(w.lstText->indexOfTopLevelItem(w.lstText->currentItem()), line);
    QVERIFY(w.lstText->currentItem()->isSelected());
    // Ties the row to the search itself: the selected task must hold the typed piece, whatever its
    // letter case.
    QVERIFY(w.lstText->currentItem()->text(0).contains(piece, Qt::CaseInsensitive));
}

void TestFind::closingTheDialogChangesNothing() {
    TfrmMain& w = *FWindow;
    w.PagePanel1->setCurrentWidget(w.TabSheet1);
    const QString name = w.txtName->currentText();
    InDialog([&] { w.mnuFind->trigger(); },
             [&](TFindDialog& dialog) {
                 Type(dialog.txtFind, QStringLiteral("молоко"));
                 // There are results to open, so the unchanged page and name below come from
                 // closing and not from an empty search.
                 QCOMPARE(dialog.lstFound->count(), 2);
                 QTest::keyClick(dialog.txtFind, Qt::Key_Escape);
                 QVERIFY(!dialog.isVisible());
             });
    QCOMPARE(w.PagePanel1->currentWidget(), w.TabSheet1);
    QCOMPARE(w.txtName->currentText(), name);
}

QTEST_MAIN(TestFind)
#include "tst_find.moc"

// The window without a mouse: Alt keys of menus, pages, buttons and labelled fields, F10 and Alt to the
// menu bar, Ctrl+Tab between pages, Enter in the program box, the keys of the task list, Ctrl+Enter in
// the task text, F1; the list keeps its place over "Применить"; long tasks show whole in a tooltip; the
// task lines tell their status in words.
#include "app/about/HelpAndSite.h"
#include "app/main/TTaskLine.h"
#include "app/main/TfrmMain.h"
#include "ShownText.h"
#include "TWindowTest.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {
// Drives the main window by synthetic key events and checks what a keyboard user would meet: the
// page in front, the focused control, an open menu, or a message box. Before each test init opens
// a sandbox and starts the window through Start, which empties the box record FBoxes so that a
// test sees just the boxes it causes itself. Tests fill the list with Add, send keys to the
// focused or a named widget, then compare window state and FBoxes. Replies that need the event
// loop are awaited with the QTRY macros. The help tests put in opener hooks that outlive the
// window, so cleanup takes them out before closing everything.
QString Today() { return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")); }

// The Alt key combination a caption's marked letter gives.
QKeyCombination AltKeyOf(const QString& caption) {
    // For a caption such as "&Файл" this yields Alt+Ф; a caption without a marked letter yields an
    // empty sequence.
    const QKeySequence keys = QKeySequence::mnemonic(caption);
    // The default combination carries Key_unknown, so keys[0] is not read from an empty sequence
    // and callers can test the key.
    return keys.isEmpty() ? QKeyCombination() : keys[0];
}

// A key with its text, as a keyboard sends it (Cyrillic letters included).
void Press(QWidget* widget, QKeyCombination keys) {
    // A letter's Qt key code is its capital's Unicode value: 0x41 becomes "A", then the typed "a".
    // The cast keeps 16 bits, so this helper suits character keys, not keys such as F10, whose
    // codes lie above that range.
    const QString text = QString(QChar(static_cast<char16_t>(keys.key()))).toLower();
    QTest::sendKeyEvent(QTest::Press, widget, keys.key(), text, keys.keyboardModifiers());
    QTest::sendKeyEvent(QTest::Release, widget, keys.key(), text, keys.keyboardModifiers());
}
}  // namespace

// Qt Test calls the private slots; init and cleanup surround every test function and every row of
// a _data table, so no row inherits tasks, focus or boxes from the one before.
class TestKeyboard : public TWindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void altKeysAreUniqueOnEveryPage();
    void altKeysReachPagesFieldsButtonsAndMenus_data();
    void altKeysReachPagesFieldsButtonsAndMenus();
    void f10AndAltAloneOpenTheMenuBar_data();
    void f10AndAltAloneOpenTheMenuBar();
    void ctrlTabTurnsThePages();
    void enterInTheProgramBoxOpensItsTasksOnTheToDoPage();
    void taskListKeys();
    void ctrlEnterAddsTheTaskText();
    void f1OpensTheHelp();
    void helpWithoutAChmViewerOpensThePagesOrSaysWhereTheyAre();
    void applyKeepsTheScrollPositionAndTheNearestLine_data();
    void applyKeepsTheScrollPositionAndTheNearestLine();
    void longAndMultiLineTasksShowWholeInATooltip();
    void multiLineTasksShowTheSameWhicheverComesFirst();
    void taskLinesTellTheirStatusInWords();

private:
    // Separate from init so that its QVERIFY can leave early; the failure is still recorded, and
    // Qt Test then skips the test body.
    void Start();
    // Null when no widget of the application has the focus, so the window must be active before
    // keys are sent through it.
    QWidget* Focused() const { return QApplication::focusWidget(); }
};

void TestKeyboard::init() {
    // On failure QVERIFY returns from init at once, and no window is started without its sandbox.
    QVERIFY(OpenSandbox());
    Start();
}

void TestKeyboard::cleanup() {
    // The hooks set by the help tests capture local lists by reference. They have to go here,
    // which also runs after a failed check, or a later call would write to lists that no longer
    // exist.
    SetDesktopOpener(nullptr);
    SetChmViewerCheck(nullptr);
    SetPageOpener(nullptr);
    CloseAll();
}

void TestKeyboard::Start() {
    QVERIFY(StartWindow(TShown::Active));
    // Whatever was said while starting must not count in tests that compare the full list of
    // boxes.
    FBoxes->Clear();
}

void TestKeyboard::altKeysAreUniqueOnEveryPage() {
    TfrmMain& w = *FWindow;
    // Checked page by page: menus and tabs compete on each page, but controls of two different
    // pages may share a letter since they are not shown together.
    for (int page = 0; page < w.PagePanel1->count(); ++page) {
        // The page must be in front before its controls are gathered, because isVisible is false
        // for children of a hidden page.
        w.PagePanel1->setCurrentIndex(page);
        QStringList captions;
        for (QAction* top : w.MainMenu1->actions()) captions << top->text();
        for (int i = 0; i < w.PagePanel1->count(); ++i) captions << w.PagePanel1->tabText(i);
        QWidget* shown = w.PagePanel1->currentWidget();
        // A label's marked letter works only through its buddy, the control that gets the focus;
        // plain labels are left out and need no key.
        for (QLabel* label : shown->findChildren<QLabel*>())
            if (label->isVisible() && label->buddy()) captions << label->text();
        for (QPushButton* button : shown->findChildren<QPushButton*>())
            if (button->isVisible()) captions << button->text();
        // Maps each combined key to the caption that took it first, so a clash can name both
        // captions.
        QMap<int, QString> seen;
        for (const QString& caption : captions) {
            const QKeyCombination keys = AltKeyOf(caption);
            // Every gathered caption must have a marked letter; both empty forms of a key are
            // refused.
            QVERIFY2(keys.key() != Qt::Key_unknown && keys.key() != 0, qPrintable(caption + " has no Alt key"));
            const int code = keys.toCombined();
            QVERIFY2(!seen.contains(code), qPrintable(caption + " and " + seen.value(code) + " share an Alt key"));
            seen.insert(code, caption);
        }
    }
}

// The form of "result" picks the check: "box:" and a text expects that one message, "TabSheet…"
// the page in front, another name the focused control. Rows for menus are told apart by "whose"
// instead.
void TestKeyboard::altKeysReachPagesFieldsButtonsAndMenus_data() {
    QTest::addColumn<int>("page");        // the page in front when the key is pressed
    QTest::addColumn<QString>("whose");   // the object name of the control or menu whose caption carries the key
    QTest::addColumn<QString>("result");  // object name of the page in front, the focused control, or the open menu
    // The page rows start on a page other than the one expected, so a key that does nothing fails
    // the row.
    QTest::newRow("page Подключение") << 2 << "tab0"
                                      << "TabSheet1";
    QTest::newRow("page ToDo") << 0 << "tab1"
                               << "TabSheet2";
    QTest::newRow("page Добавить") << 0 << "tab2"
                                   << "TabSheet3";
    QTest::newRow("Программа: (open)") << 0 << "lblName"
                                       << "txtName";
    QTest::newRow("Выделенные элементы:") << 1 << "Label1"
                                          << "lstDo";
    QTest::newRow("Программа: (add)") << 2 << "lblTo"
                                      << "txtTo";
    QTest::newRow("Что сделать:") << 2 << "lblText"
                                  << "txtText";
    QTest::newRow("Открыть задания") << 0 << "cmdConnect"
                                     << "box:Введите название программы";
    QTest::newRow("Применить") << 1 << "cmdDelete"
                               << "box:Выделенные сообщения успешно помечены";
    QTest::newRow("Добавить в базу") << 2 << "cmdAdd"
                                     << "box:Введите текст задания";
    QTest::newRow("menu Подключение") << 0 << "N1"
                                      << "N1";
    QTest::newRow("menu Правка") << 0 << "mnuEdit"
                                 << "mnuEdit";
    QTest::newRow("menu Стиль") << 0 << "N2"
                                << "N2";
    QTest::newRow("menu Справка") << 0 << "N5"
                                  << "N5";
}

void TestKeyboard::altKeysReachPagesFieldsButtonsAndMenus() {
    QFETCH(int, page);
    QFETCH(QString, whose);
    QFETCH(QString, result);
    TfrmMain& w = *FWindow;
    // These three lines prepare each button's expected answer: an empty program name, a list with
    // one task, an empty task text.
    if (result.startsWith(QStringLiteral("box:")) && whose == QStringLiteral("cmdConnect")) w.txtName->setEditText({});
    if (whose == QStringLiteral("cmdDelete")) Add(QStringLiteral("P"), QStringLiteral("x"));
    if (whose == QStringLiteral("cmdAdd")) w.txtText->clear();
    // Comes after the preparation, since adding a task may itself show a box.
    FBoxes->Clear();
    w.PagePanel1->setCurrentIndex(page);
    // Gives the key a known starting widget that is none of the expected fields, so the focus must
    // really move for a field row to pass.
    w.PagePanel1->tabBar()->setFocus();
    QString caption;
    // "tab1" becomes index 1, and the caption is read from the tab itself; the other rows look up
    // a label, button or menu by object name.
    if (whose.startsWith(QStringLiteral("tab")))
        caption = w.PagePanel1->tabText(whose.mid(3).toInt());
    else if (auto* label = w.findChild<QLabel*>(whose))
        caption = label->text();
    else if (auto* button = w.findChild<QPushButton*>(whose))
        caption = button->text();
    else if (auto* menu = w.findChild<QMenu*>(whose))
        caption = menu->title();
    // The key is taken from the live caption, so changing a marked letter does not break the
    // table.
    const QKeyCombination keys = AltKeyOf(caption);
    QVERIFY2(keys.key() != 0, qPrintable(whose + " has no Alt key"));
    // Only menu rows match here: no label, button or tab name in the table starts with a capital
    // "N".
    if (whose.startsWith(QStringLiteral("N")) || whose == QStringLiteral("mnuEdit")) {
        auto* menu = w.findChild<QMenu*>(whose);
        QVERIFY(menu);
        // The menu opens in its own loop-less popup; look, then close it.
        Press(Focused(), keys);
        QTRY_VERIFY(menu->isVisible());
        // The menu must be the active popup, not merely visible, and it is closed again so that no
        // popup stays open for cleanup.
        QCOMPARE(QApplication::activePopupWidget(), menu);
        menu->close();
        return;
    }
    Press(Focused(), keys);
    // The whole list of texts is compared with the part after the four characters "box:", so a
    // second box fails the row as well.
    if (result.startsWith(QStringLiteral("box:"))) {
        // A button's Alt key shows the press before it clicks.
        QTRY_COMPARE(FBoxes->Texts(), QStringList{result.mid(4)});
    } else if (result.startsWith(QStringLiteral("TabSheet"))) {
        QCOMPARE(w.PagePanel1->currentWidget()->objectName(), result);
    } else {
        QVERIFY(Focused());
        // A focused inner widget without an object name counts as its parent, the control the
        // table names.
        QCOMPARE(Focused()->objectName().isEmpty() ? Focused()->parentWidget()->objectName() : Focused()->objectName(),
                 result);
    }
}

void TestKeyboard::f10AndAltAloneOpenTheMenuBar_data() {
    QTest::addColumn<bool>("altAlone");
    QTest::newRow("F10") << false;
    QTest::newRow("Alt alone") << true;
}

void TestKeyboard::f10AndAltAloneOpenTheMenuBar() {
    QFETCH(bool, altAlone);
    TfrmMain& w = *FWindow;
    w.txtName->setFocus();
    if (altAlone) {
        // Alt goes down with its modifier and comes up without it, with no key between; that
        // sequence is what counts as Alt alone.
        QTest::keyPress(w.txtName, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(w.txtName, Qt::Key_Alt, Qt::NoModifier);
    } else {
        QTest::keyClick(w.txtName, Qt::Key_F10);
    }
    // The first menu opens; a style that takes Alt itself (Windows) marks it in the menu bar instead,
    // and Down opens it from there.
    QTRY_VERIFY(w.N1->isVisible() || w.MainMenu1->activeAction() == w.N1->menuAction());
    if (!w.N1->isVisible()) QTest::keyClick(w.MainMenu1, Qt::Key_Down);
    QTRY_VERIFY(w.N1->isVisible());
    // The arrow keys go on to the next menu.
    QTest::keyClick(w.N1, Qt::Key_Right);
    QTRY_VERIFY(w.mnuEdit->isVisible());
    w.mnuEdit->close();
    // Waits until no popup is left; Escape then takes the menu bar out of keyboard mode, so the
    // last part starts from a neutral state.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTest::keyClick(w.MainMenu1, Qt::Key_Escape);
    // Alt that is part of a combination opens nothing.
    QTest::keyPress(w.txtName, Qt::Key_Alt, Qt::AltModifier);
    // Z falls between the press and the release of Alt, which makes the release the end of a
    // combination.
    QTest::keyClick(w.txtName, Qt::Key_Z, Qt::AltModifier);
    QTest::keyRelease(w.txtName, Qt::Key_Alt, Qt::NoModifier);
    // Lets a wrongly opened menu appear before the check that there is none.
    QApplication::processEvents();
    QVERIFY(!QApplication::activePopupWidget());
}

void TestKeyboard::ctrlTabTurnsThePages() {
    TfrmMain& w = *FWindow;
    w.txtName->setFocus();
    // The start is TabSheet1, so the third step also proves that the turn wraps from the last page
    // to the first.
    const QList<QWidget*> forward = {w.TabSheet2, w.TabSheet3, w.TabSheet1};
    for (QWidget* page : forward) {
        // Sent to whatever has the focus now, since each turn moves it; the check below that the
        // new page contains the focus keeps the next key from going to a hidden page.
        QTest::keyClick(Focused(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.PagePanel1->currentWidget(), page);
        QVERIFY(page->isAncestorOf(Focused()));
    }
    // From inside the task text too, and backwards.
    w.PagePanel1->setCurrentWidget(w.TabSheet3);
    w.txtText->setFocus();
    // Qt reports Shift+Tab as Key_Backtab, so the backward turn has to be sent under that key
    // code.
    QTest::keyClick(w.txtText, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.PagePanel1->currentWidget(), w.TabSheet2);
    // The key must turn the page without also typing a tab into the text.
    QVERIFY(w.txtText->toPlainText().isEmpty());
}

void TestKeyboard::enterInTheProgramBoxOpensItsTasksOnTheToDoPage() {
    // Two programs with one task each: a count of 1 afterwards shows that only the named program's
    // tasks are listed.
    Add(QStringLiteral("Альфа"), QStringLiteral("первое"));
    Add(QStringLiteral("Бета"), QStringLiteral("второе"));
    TfrmMain& w = *FWindow;
    w.PagePanel1->setCurrentWidget(w.TabSheet1);
    w.txtName->setEditText(QStringLiteral("Альфа"));
    w.txtName->setFocus();
    FBoxes->Clear();
    // Return is the main key and Enter, used further down, the keypad's; both have to work.
    QTest::keyClick(w.txtName->lineEdit(), Qt::Key_Return);
    QCOMPARE(w.PagePanel1->currentWidget(), w.TabSheet2);
    QCOMPARE(w.lstText->topLevelItemCount(), 1);
    QCOMPARE(w.lstText->topLevelItem(0)->text(0), Today() + QStringLiteral(": первое"));
    QVERIFY(FBoxes->Records().isEmpty());
    // No name: asked for one, and the page stays.
    w.PagePanel1->setCurrentWidget(w.TabSheet1);
    w.txtName->setEditText(QString());
    FBoxes->Clear();
    QTest::keyClick(w.txtName->lineEdit(), Qt::Key_Enter);
    QVERIFY2(FBoxes->Texts() == QStringList{QStringLiteral("Введите название программы")},
             qPrintable(FBoxes->Texts().join(QLatin1Char('|'))));
    QCOMPARE(w.PagePanel1->currentWidget(), w.TabSheet1);
}

void TestKeyboard::taskListKeys() {
    for (const char* text : {"один", "два", "три"}) Add(QStringLiteral("P"), QString::fromUtf8(text));
    TfrmMain& w = *FWindow;
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    // The current line is set by hand so that Down lands on row 1, the row all later keys in this
    // test act on.
    w.lstText->setCurrentItem(w.lstText->topLevelItem(0));
    w.lstText->setFocus();
    FBoxes->Clear();
    // Arrows move.
    QTest::keyClick(w.lstText, Qt::Key_Down);
    QCOMPARE(w.lstText->currentItem(), w.lstText->topLevelItem(1));
    // Space ticks and unticks.
    QTest::keyClick(w.lstText, Qt::Key_Space);
    QCOMPARE(w.lstText->topLevelItem(1)->checkState(0), Qt::Checked);
    QTest::keyClick(w.lstText, Qt::Key_Space);
    QCOMPARE(w.lstText->topLevelItem(1)->checkState(0), Qt::Unchecked);
    // Enter shows the whole text, as the double click does.
    QTest::keyClick(w.lstText, Qt::Key_Return);
    // The box holds the bare text, while the line's caption puts a date and ": " before it.
    QCOMPARE(FBoxes->Texts(), QStringList{QStringLiteral("два")});
    // F2 edits the caption in place; Enter there ends the edit, not shows the text.
    FBoxes->Clear();
    QTest::keyClick(w.lstText, Qt::Key_F2);
    // The in-place editor is a child of the list's viewport and exists only while the edit is
    // open.
    auto* editor = w.lstText->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("05.03.2024: два с половиной"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Exactly one box, the one for the change: had Return also reached the list, the task's text
    // would be recorded too.
    QTRY_COMPARE(FBoxes->Texts(), QStringList{QStringLiteral("Сообщения успешно изменено")});
    QCOMPARE(w.lstText->topLevelItem(1)->text(0), QStringLiteral("05.03.2024: два с половиной"));
}

void TestKeyboard::ctrlEnterAddsTheTaskText() {
    TfrmMain& w = *FWindow;
    w.PagePanel1->setCurrentWidget(w.TabSheet3);
    w.txtTo->setEditText(QStringLiteral("P"));
    w.txtText->setFocus();
    QTest::keyClicks(w.txtText, QStringLiteral("line"));
    // Enter alone starts a new line.
    QTest::keyClick(w.txtText, Qt::Key_Return);
    QTest::keyClicks(w.txtText, QStringLiteral("two"));
    QVERIFY(FBoxes->Records().isEmpty());
    // Only the Control modifier separates adding from a new line; the empty box record above shows
    // that nothing was added before.
    QTest::keyClick(w.txtText, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(FBoxes->Texts(),
             QStringList{QStringLiteral("Задание для программы \"P\" успешно добавлено в базу данных")});
    // The typed text stays in the field after it has been added.
    QCOMPARE(w.txtText->toPlainText(), QStringLiteral("line\ntwo"));
    QCOMPARE(w.lstText->topLevelItemCount(), 1);
    // A line break typed as "\n" comes back in the caption as "\r\n", so captions must be compared
    // with that pair.
    QCOMPARE(w.lstText->topLevelItem(0)->text(0), Today() + QStringLiteral(": line\r\ntwo"));
}

void TestKeyboard::f1OpensTheHelp() {
    QStringList opened;
    SetDesktopOpener([&](QWidget*, const std::string& target, bool) { opened << QString::fromStdString(target); });
    // Claims a viewer for the help file, so that F1 goes through the desktop opener, which here
    // only records its target.
    SetChmViewerCheck([] { return true; });
    TfrmMain& w = *FWindow;
    for (QWidget* from : {static_cast<QWidget*>(w.txtName), static_cast<QWidget*>(w.txtText)}) {
        // Works only because each field's direct parent is the page: setCurrentWidget needs a
        // widget that is itself a page.
        w.PagePanel1->setCurrentWidget(from->parentWidget());
        from->setFocus();
        QTest::keyClick(from, Qt::Key_F1);
    }
    QCOMPARE(opened.size(), 2);
    // The same target as the menu's "Справка".
    w.N6->trigger();
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened[0], opened[2]);
    QCOMPARE(opened[1], opened[2]);
}

// Through the window: what cannot be opened is said in a box of the window.
void TestKeyboard::helpWithoutAChmViewerOpensThePagesOrSaysWhereTheyAre() {
    SetChmViewerCheck([] { return false; });
    QStringList pages;
    SetPageOpener([&](QWidget*, const std::string& path) {
        pages << QString::fromStdString(path);
        return true;
    });
    TfrmMain& w = *FWindow;
    // No OrdelinHelp folder has been made yet, so this press must end in a box naming the current
    // folder and leave the page opener uncalled.
    QTest::keyClick(w.txtName, Qt::Key_F1);
    QVERIFY(pages.isEmpty());
    QCOMPARE(FBoxes->Records().size(), 1);
    QVERIFY(FBoxes->Records()[0].Text.contains(QDir::toNativeSeparators(QDir::currentPath())));
    QVERIFY(FBoxes->Records()[0].Text.startsWith(QStringLiteral("Не удалось открыть справку")));
    FBoxes->Clear();
    // Relative paths, so the folder arises in the current directory, the one the box has just
    // named. An empty contents.html is enough for the pages to be opened.
    QVERIFY(QDir().mkpath(QStringLiteral("OrdelinHelp")));
    QFile page(QStringLiteral("OrdelinHelp/contents.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    QTest::keyClick(w.txtName, Qt::Key_F1);
    // One absolute path for two presses: the first added nothing, and since the opener answered
    // true there is no box either.
    QCOMPARE(pages, QStringList{QDir::current().absoluteFilePath(QStringLiteral("OrdelinHelp/contents.html"))});
    QVERIFY(FBoxes->Records().isEmpty());
}

void TestKeyboard::applyKeepsTheScrollPositionAndTheNearestLine_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("expectedRow");  // the line selected afterwards
    QTest::newRow("marked: the same line") << 2 << 20;
    QTest::newRow("deleted: the line that took its place") << 4 << 20;
}

void TestKeyboard::applyKeepsTheScrollPositionAndTheNearestLine() {
    QFETCH(int, action);
    QFETCH(int, expectedRow);
    TfrmMain& w = *FWindow;
    // Numbers are padded to two digits, 5 as "05", so the later check of a caption's end cannot
    // match a wrong line. Forty lines are meant to overflow the view.
    for (int i = 0; i < 40; ++i) Add(QStringLiteral("P"), QStringLiteral("задание %1").arg(i, 2, 10, QLatin1Char('0')));
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    QTreeWidgetItem* line = w.lstText->topLevelItem(20);
    w.lstText->setCurrentItem(line);
    w.lstText->scrollToItem(line, QAbstractItemView::PositionAtCenter);
    const int scroll = w.lstText->verticalScrollBar()->value();
    // At position 0 a list that jumped back to the top would pass as unchanged.
    QVERIFY(scroll > 0);
    line->setCheckState(0, Qt::Checked);
    w.lstDo->setCurrentIndex(action);
    FBoxes->Clear();
    // Starts at -1, a value no compared position has, and is filled in while the box shows. The
    // list must already be back in place when the user reads the message, not only after closing
    // it.
    int scrollWhenTold = -1;
    FBoxes->OnShow([&](const TMessageRecord&) { scrollWhenTold = w.lstText->verticalScrollBar()->value(); });
    w.cmdDelete->click();
    QCOMPARE(FBoxes->Records().size(), 1);
    QCOMPARE(scrollWhenTold, scroll);
    QCOMPARE(w.lstText->verticalScrollBar()->value(), scroll);
    QCOMPARE(w.lstText->indexOfTopLevelItem(w.lstText->currentItem()), expectedRow);
    QVERIFY(w.lstText->currentItem()->isSelected());
    // Tells the two cases apart by text, as the row is 20 in both: after a delete "задание 21"
    // stands there, after a marking still "задание 20".
    const QString expectedText = QStringLiteral("задание %1").arg(action == 4 ? 21 : 20);
    QVERIFY(w.lstText->currentItem()->text(0).endsWith(expectedText));
    // The last line deleted: the one before it.
    QTreeWidgetItem* last = w.lstText->topLevelItem(w.lstText->topLevelItemCount() - 1);
    w.lstText->setCurrentItem(last);
    last->setCheckState(0, Qt::Checked);
    // Set again for both rows, because the delete row's first click has put the box back on action
    // 0.
    w.lstDo->setCurrentIndex(4);
    // Read before the click. With 40 lines, 39 remain and the new last line is at 38, which is
    // count - 2.
    const int count = w.lstText->topLevelItemCount();
    w.cmdDelete->click();
    QCOMPARE(w.lstText->topLevelItemCount(), count - 1);
    QCOMPARE(w.lstText->currentItem(), w.lstText->topLevelItem(count - 2));
    // After a delete the action box is back on its first action; a marking leaves it as it is.
    QCOMPARE(w.lstDo->currentIndex(), 0);
    w.lstDo->setCurrentIndex(2);
    w.lstText->topLevelItem(0)->setCheckState(0, Qt::Checked);
    w.cmdDelete->click();
    QCOMPARE(w.lstDo->currentIndex(), 2);
}

void TestKeyboard::longAndMultiLineTasksShowWholeInATooltip() {
    // Forty times six letters and seven more make 247, far wider than the caption of the first
    // task.
    const QString longText = QStringLiteral("очень ").repeated(40) + QStringLiteral("длинное");
    Add(QStringLiteral("P"), QStringLiteral("коротко"));
    Add(QStringLiteral("P"), longText);
    Add(QStringLiteral("P"), QStringLiteral("строка 1\nстрока 2"));
    TfrmMain& w = *FWindow;
    QVERIFY(w.lstText->topLevelItem(0)->toolTip(0).isEmpty());
    QCOMPARE(w.lstText->topLevelItem(1)->toolTip(0), Today() + QStringLiteral(": ") + longText);
    // The tooltip has a plain "\n" where the caption carries "\r\n".
    QCOMPARE(w.lstText->topLevelItem(2)->toolTip(0), Today() + QStringLiteral(": строка 1\nстрока 2"));
}

void TestKeyboard::multiLineTasksShowTheSameWhicheverComesFirst() {
    // A task of three lines first, then one of one line, then another of three.
    Add(QStringLiteral("P"), QStringLiteral("строка 1\nстрока 2\nстрока 3"));
    Add(QStringLiteral("P"), QStringLiteral("одна"));
    Add(QStringLiteral("P"), QStringLiteral("первая\nвторая\nтретья"));
    TfrmMain& w = *FWindow;
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    // Forces the layout now, since the row rectangles measured below are only valid once it has
    // been done.
    w.lstText->doItemsLayout();
    QCOMPARE(w.lstText->topLevelItemCount(), 3);
    QAbstractItemDelegate* delegate = w.lstText->itemDelegate();
    QStyleOptionViewItem option;
    option.initFrom(w.lstText->viewport());
    // Row 1, the one-line task, is the yardstick; the next check makes sure it really is less than
    // two lines high.
    const int oneLine = delegate->sizeHint(option, w.lstText->model()->index(1, 0)).height();
    QVERIFY(oneLine < 2 * w.lstText->fontMetrics().lineSpacing());
    for (int row = 0; row < 3; ++row) {
        QTreeWidgetItem* item = w.lstText->topLevelItem(row);
        // Both the delegate's wish and the height really laid out are compared, for the three-line
        // tasks before and after the short one.
        QCOMPARE(delegate->sizeHint(option, w.lstText->model()->index(row, 0)).height(), oneLine);
        QCOMPARE(w.lstText->visualItemRect(item).height(),
                 w.lstText->visualItemRect(w.lstText->topLevelItem(1)).height());
        // The caption itself stays whole: the task store finds the task by it.
        QCOMPARE(item->text(0).count(QLatin1Char('\n')), row == 1 ? 0 : 2);
    }
    // Only the drawn line is shortened: the first line of the text, then " …" for the rest. A
    // one-line caption passes through unchanged.
    QCOMPARE(TTaskLine::ShownLine(w.lstText->topLevelItem(0)->text(0)), Today() + QStringLiteral(": строка 1 …"));
    QCOMPARE(TTaskLine::ShownLine(w.lstText->topLevelItem(2)->text(0)), Today() + QStringLiteral(": первая …"));
    QCOMPARE(TTaskLine::ShownLine(w.lstText->topLevelItem(1)->text(0)), Today() + QStringLiteral(": одна"));
    // Read with its line breaks as pauses.
    QCOMPARE(w.lstText->topLevelItem(0)->data(0, Qt::AccessibleTextRole).toString(),
             Today() + QStringLiteral(": строка 1. строка 2. строка 3, активное"));
}

void TestKeyboard::taskLinesTellTheirStatusInWords() {
    TfrmMain& w = *FWindow;
    for (const char* text : {"a", "b", "c", "d"}) Add(QStringLiteral("P"), QString::fromUtf8(text));
    const int actions[] = {0, 1, 2, 3};  // активные, важные, выполненные, отмененные
    // Row i gets action i, from the last row to the first, so the four lines end with four
    // different statuses.
    for (int i = 3; i >= 0; --i) {
        // Without clearing the ticks a line still ticked would be marked again by each following
        // action, and row 3 could end up with the status of action 0.
        for (int j = 0; j < w.lstText->topLevelItemCount(); ++j)
            w.lstText->topLevelItem(j)->setCheckState(0, Qt::Unchecked);
        w.lstText->topLevelItem(i)->setCheckState(0, Qt::Checked);
        w.lstDo->setCurrentIndex(actions[i]);
        w.cmdDelete->click();
    }
    // In the order of the actions, so words[i] belongs to row i.
    const QStringList words{"активное", "важное", "выполнено", "отменено"};
    for (int i = 0; i < 4; ++i) {
        const QString spoken = w.lstText->topLevelItem(i)->data(0, Qt::AccessibleTextRole).toString();
        QVERIFY2(spoken.endsWith(QStringLiteral(", ") + words[i]), qPrintable(spoken));
        QVERIFY(spoken.startsWith(w.lstText->topLevelItem(i)->text(0)));
    }
    // A tick is said too, and goes again with the tick.
    QTreeWidgetItem* first = w.lstText->topLevelItem(0);
    first->setCheckState(0, Qt::Checked);
    // The spoken order is caption, status, tick; unticking must take away the last part alone.
    QCOMPARE(first->data(0, Qt::AccessibleTextRole).toString(),
             first->text(0) + QStringLiteral(", активное, отмечено"));
    first->setCheckState(0, Qt::Unchecked);
    QCOMPARE(first->data(0, Qt::AccessibleTextRole).toString(), first->text(0) + QStringLiteral(", активное"));
    // And through the accessibility interface a screen reader reads.
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    w.lstText->doItemsLayout();
    // The interface belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.lstText);
    QVERIFY(list);
    QStringList read;
    for (int i = 0; i < list->childCount(); ++i) read << list->child(i)->text(QAccessible::Name);
    // Counts matches instead of relying on child positions: each status word has to be heard in
    // exactly one child.
    for (const QString& word : words) QVERIFY2(read.filter(word).size() == 1, qPrintable(read.join(QLatin1Char('|'))));
}

// Supplies main with a QApplication; the .moc file after it is needed because the Q_OBJECT class
// is declared in a source file, not in a header.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"

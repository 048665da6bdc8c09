// The main window as the user meets it: size and border, pages, controls with their places and
// texts, tab order, action box, menu, and the two commands of its own ("Подключиться", "Выход").
// Also what the task store reads and changes of it.
#include "app/main/FormReferences.h"
#include "app/main/TfrmMain.h"
#include "app/main/TXPMenu.h"
#include "TMessageRecorder.h"
#include "ShownText.h"
#include "TWindowTest.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include "app/about/HelpAndSite.h"
#include "app/about/MakerContacts.h"
#include "app/about/TfrmAbout.h"

#include <functional>
#include <memory>

namespace {
using TControl = std::function<QWidget*(TfrmMain&)>;

// Renders an icon at 16 x 16 so that two icons can be compared pixel by pixel; QIcon itself has no
// equality operator. An icon with no picture gives a null image, and two null images compare
// equal, so tests that expect no picture ask icon().isNull() instead.
QImage Picture(const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); }
}  // namespace

// QFETCH and addColumn need the column type known to Qt's meta-type system. The macro specialises
// a Qt template, so it has to stand at global scope, after the anonymous namespace is closed.
Q_DECLARE_METATYPE(TControl)

class TestMainWindow : public TWindowTest {
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order they are declared, so this one comes first. init and
    // cleanup are found by name and still run around it.
    void boxesDialogsAndTooltipsTakeTheWindowsFace();
    // Runs before each test function and again before each data row, so no row sees a window that
    // an earlier row has changed.
    void init();
    void cleanup();

    void windowIsFixedCentredAndTitled();
    void pagesAndFirstPage();
    void controlsStandWhereTheLayoutPutsThem_data();
    void controlsStandWhereTheLayoutPutsThem();
    void controlSettings();
    void tabOrderFollowsTheLayout();
    void actionBoxOffersFiveActionsWithPictures();
    void menuItemsCaptionsAndPictures_data();
    void menuItemsCaptionsAndPictures();
    void styleItemsAreRadioItemsStartingAtNormal();
    void connectCommandBringsTheFirstPageForwardKeepingTexts();
    void exitCommandClosesTheWindow();
    void aboutCommandShowsTheAboutWindowModally();
    void helpAndSiteCommandsOpenTheirTargets();

    void programBoxesKeepTheirEditTextWhenTheListChanges_data();
    void programBoxesKeepTheirEditTextWhenTheListChanges();
    void programBoxesDoNotCollectOrRecaseTypedNames();
    void taskListItemsCarryCheckBoxAndStatusImage_data();
    void taskListItemsCarryCheckBoxAndStatusImage();
    void taskTextJoinsLinesWithCarriageReturnLineFeed();
    void selectionColumnStatusProgressAndMessages();
};

void TestMainWindow::init() {
    // The layout as created, before FormCreate; each test records the boxes it expects itself.
    QVERIFY(OpenSandbox(false));
    // The sandbox comes first: QVERIFY returns from init when it fails, so no window is built
    // without one.
    FWindow = std::make_unique<TfrmMain>();
}

// A failed QCOMPARE or QVERIFY returns from the test at once, so whatever must be closed after a
// failure too belongs here and not at the end of a test.
void TestMainWindow::cleanup() { CloseAll(); }

// Title and flags are read before the window is shown. The place on the screen is read after it is
// exposed, because the frame around the window is not known earlier.
void TestMainWindow::windowIsFixedCentredAndTitled() {
    TfrmMain& w = *FWindow;
    QCOMPARE(w.windowTitle(), QStringLiteral("Ordelin"));
    // The central widget is measured, not the window, whose height also takes in the menu bar. The
    // page panel ends at 8 + 449 = 457 of the 467 pixels, the progress bar at 264 + 17 = 281 of
    // the 290.
    QCOMPARE(w.centralWidget()->size(), QSize(467, 290));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowSystemMenuHint);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Fixed size: the window cannot be made larger or smaller than its layout.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.size(), w.minimumSize());
    // resize clamps the request to the minimum and maximum size. As the two are equal, the extra
    // 100 pixels are dropped within the call and the size can be compared straight away.
    w.resize(w.width() + 100, w.height() + 100);
    QCOMPARE(w.size(), w.minimumSize());
    QVERIFY(w.menuBar()->isVisible());
    // Centred on the screen when first shown.
    const QPoint centre = w.screen()->availableGeometry().center();
    // The frame counts here, title bar included. QRect::center works in whole pixels and rounds,
    // so the centres may differ slightly; up to 2 pixels are accepted.
    QVERIFY(qAbs(w.frameGeometry().center().x() - centre.x()) <= 2);
    QVERIFY(qAbs(w.frameGeometry().center().y() - centre.y()) <= 2);
    // It can be minimised.
    w.showMinimized();
    // Minimising may be carried out by the window manager after the call has returned, so the
    // state is polled instead of read once.
    QTRY_VERIFY(w.isMinimized());
}

void TestMainWindow::pagesAndFirstPage() {
    TfrmMain& w = *FWindow;
    QCOMPARE(w.PagePanel1->count(), 3);
    QCOMPARE(ShownText(w.PagePanel1->tabText(0)), QStringLiteral("Подключение"));
    QCOMPARE(ShownText(w.PagePanel1->tabText(1)), QStringLiteral("ToDo"));
    QCOMPARE(ShownText(w.PagePanel1->tabText(2)), QStringLiteral("Добавить"));
    // The pages are compared as pointers because other tests switch to them that way, and the
    // placement test counts on the same order for its page numbers 1 to 3.
    QCOMPARE(w.PagePanel1->widget(0), w.TabSheet1);
    QCOMPARE(w.PagePanel1->widget(1), w.TabSheet2);
    QCOMPARE(w.PagePanel1->widget(2), w.TabSheet3);
    QCOMPARE(w.PagePanel1->currentWidget(), w.TabSheet1);
    QCOMPARE(w.PagePanel1->tabPosition(), QTabWidget::North);
}

void TestMainWindow::controlsStandWhereTheLayoutPutsThem_data() {
    // A column of accessors, not of widgets: Qt Test calls the data function before init has built
    // the window for a row, so a pointer taken here would have nothing to point to. The test calls
    // the accessor with the window of its own row.
    QTest::addColumn<TControl>("control");
    QTest::addColumn<int>("page");  // 0 the window, 1 to 3 the pages
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("label");  // a label's width is the least; it grows with its text
    // The rectangle is written as left, top, width, height, measured from the parent named by
    // page. The text goes through fromUtf8 because the captions are Russian literals.
    const auto row = [](const char* name, TControl c, int page, QRect r, const char* text, bool label = false) {
        QTest::newRow(name) << c << page << r << QString::fromUtf8(text) << label;
    };
    row(
        "PagePanel1", [](TfrmMain& w) { return w.PagePanel1; }, 0, {8, 8, 449, 249}, "");
    row(
        "ProgressBar1", [](TfrmMain& w) { return w.ProgressBar1; }, 0, {8, 264, 449, 17}, "");
    row(
        "lblName", [](TfrmMain& w) { return w.lblName; }, 1, {32, 24, 62, 13}, "Программа:", true);
    row(
        "txtName", [](TfrmMain& w) { return w.txtName; }, 1, {152, 24, 241, 21}, "");
    // The password label and line are hidden, yet they have rows like the rest: a hidden widget
    // keeps the geometry it was given, so its place can still be checked.
    row(
        "lblPass", [](TfrmMain& w) { return w.lblPass; }, 1, {32, 56, 41, 13}, "Пароль:", true);
    row(
        "txtPass", [](TfrmMain& w) { return w.txtPass; }, 1, {152, 56, 241, 21}, "");
    row(
        "cmdConnect", [](TfrmMain& w) { return w.cmdConnect; }, 1, {152, 96, 129, 21}, "Открыть задания");
    row(
        "lblStatus", [](TfrmMain& w) { return w.lblStatus; }, 1, {8, 152, 425, 13}, "");
    row(
        "lstText", [](TfrmMain& w) { return w.lstText; }, 2, {8, 8, 425, 169}, "");
    // The label starts at 8 and the action box at 144, so its text may grow to 136 pixels before
    // the two meet. The row gives 122 as the lower bound.
    row(
        "Label1", [](TfrmMain& w) { return w.Label1; }, 2, {8, 184, 122, 13}, "Выделенные элементы:", true);
    row(
        "lstDo", [](TfrmMain& w) { return w.lstDo; }, 2, {144, 184, 169, 22}, "пометить как активные");
    // 328 + 105 = 433, the same right edge as the task list above it with 8 + 425. A change to one
    // of these widths should keep the two in line.
    row(
        "cmdDelete", [](TfrmMain& w) { return w.cmdDelete; }, 2, {328, 184, 105, 21}, "Применить");
    row(
        "lblTo", [](TfrmMain& w) { return w.lblTo; }, 3, {32, 24, 62, 13}, "Программа:", true);
    row(
        "txtTo", [](TfrmMain& w) { return w.txtTo; }, 3, {152, 24, 241, 21}, "");
    row(
        "lblText", [](TfrmMain& w) { return w.lblText; }, 3, {32, 56, 66, 13}, "Что сделать:", true);
    row(
        "txtText", [](TfrmMain& w) { return w.txtText; }, 3, {152, 56, 241, 113}, "");
    row(
        "cmdAdd", [](TfrmMain& w) { return w.cmdAdd; }, 3, {144, 184, 145, 25}, "Добавить в базу");
}

// The window is not shown in this test, so the places read are the ones given when it was built.
void TestMainWindow::controlsStandWhereTheLayoutPutsThem() {
    QFETCH(TControl, control);
    QFETCH(int, page);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(bool, label);
    TfrmMain& w = *FWindow;
    QWidget* widget = control(w);
    QVERIFY(widget);
    QWidget* const parents[] = {w.centralWidget(), w.TabSheet1, w.TabSheet2, w.TabSheet3};
    // The parent is checked before the position because pos() is relative to it: {152, 24} on page
    // 1 and on page 3 are different places. It must be the page itself, so an extra container
    // around a control makes its row fail.
    QCOMPARE(widget->parentWidget(), parents[page]);
    QCOMPARE(widget->pos(), rect.topLeft());
    QCOMPARE(widget->height(), rect.height());
    if (label)
        QVERIFY(widget->width() >= rect.width());
    else
        QCOMPARE(widget->width(), rect.width());
    // The page panel, the progress bar and the task list match none of the casts and leave this
    // string null. QString treats null and empty as equal, so their rows expect "". A new kind of
    // control with a text needs its own branch here.
    QString shown;
    if (auto* l = qobject_cast<QLabel*>(widget))
        shown = ShownText(l->text());
    else if (auto* b = qobject_cast<QPushButton*>(widget))
        shown = ShownText(b->text());
    else if (auto* c = qobject_cast<QComboBox*>(widget))
        shown = c->currentText();
    else if (auto* e = qobject_cast<QLineEdit*>(widget))
        shown = e->text();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(widget))
        shown = m->toPlainText();
    QCOMPARE(shown, text);
}

void TestMainWindow::controlSettings() {
    TfrmMain& w = *FWindow;
    // The password line is there but hidden for the whole run.
    QVERIFY(w.lblPass->isHidden());
    // isHidden tells whether the widget itself was hidden. isVisible would be no use here: it is
    // false for all children while the window has not been shown.
    QVERIFY(w.txtPass->isHidden());
    QCOMPARE(w.txtPass->echoMode(), QLineEdit::Password);
    // The status line: centred, bold, fixed size.
    QVERIFY(w.lblStatus->alignment() & Qt::AlignHCenter);
    QVERIFY(w.lblStatus->font().bold());
    // Unlike the labels that grow with their text, this one must keep its 425 pixels, or centred
    // text would no longer be centred on the page. The long text would widen a label that sizes
    // itself.
    w.lblStatus->setText(QStringLiteral("Для программы \"очень длинное название программы\" 0 заданий, и ещё текст"));
    QCOMPARE(w.lblStatus->width(), 425);
    // The program boxes are editable with a list; the action box is a list only.
    QVERIFY(w.txtName->isEditable());
    QVERIFY(w.txtTo->isEditable());
    QVERIFY(!w.lstDo->isEditable());
    QCOMPARE(w.txtName->count(), 0);
    QCOMPARE(w.txtTo->count(), 0);
    // The task text wraps words and always shows its vertical scroll bar.
    QCOMPARE(w.txtText->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(w.txtText->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The task list: a report view with one column, check boxes, single selection, edit in place.
    QCOMPARE(w.lstText->columnCount(), 1);
    QCOMPARE(w.lstText->headerItem()->text(0), QStringLiteral("Список заданий"));
    QCOMPARE(w.lstText->columnWidth(0), 421);
    QVERIFY(!w.lstText->rootIsDecorated());
    QCOMPARE(w.lstText->selectionMode(), QAbstractItemView::SingleSelection);
    // A click on the selected item edits, started by the window once no double click can follow.
    QVERIFY(!(w.lstText->editTriggers() & QAbstractItemView::SelectedClicked));
    QVERIFY(w.lstText->editTriggers() & QAbstractItemView::EditKeyPressed);
    QVERIFY(!(w.lstText->editTriggers() & QAbstractItemView::DoubleClicked));
    // The progress bar: 0 to 999, at 0 while nothing loads.
    QCOMPARE(w.ProgressBar1->minimum(), 0);
    QCOMPARE(w.ProgressBar1->maximum(), 999);
    QCOMPARE(w.ProgressBar1->value(), 0);
    // The buttons show 16 x 16 pictures with greyed twins.
    for (QPushButton* button : {w.cmdConnect, w.cmdDelete, w.cmdAdd}) {
        QCOMPARE(button->iconSize(), QSize(16, 16));
        // The normal and the disabled picture must differ. QIcon derives a greyed picture when
        // none was added for the disabled state, so a supplied twin and a derived one both pass.
        QVERIFY(Picture(button->icon()) != button->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage());
    }
    // The connect button takes its picture from the image list of this window; the other two come
    // from ButtonIcon, which is called on the class without an object.
    QCOMPARE(Picture(w.cmdConnect->icon()), Picture(w.ImageList1.Icon(TImageList::iiNotebook)));
    QCOMPARE(Picture(w.cmdDelete->icon()), Picture(TImageList::ButtonIcon(TImageList::bpRedTick)));
    QCOMPARE(Picture(w.cmdAdd->icon()), Picture(TImageList::ButtonIcon(TImageList::bpEnvelope)));
    // The drawing is active from the start, with every kind, until the saved style is applied.
    QVERIFY(w.XPMenu1->Active());
    QCOMPARE(w.XPMenu1->XPContainers(), TXPMenu::AllContainers);
    QCOMPARE(w.XPMenu1->XPControls(), TXPMenu::AllControls);
}

void TestMainWindow::tabOrderFollowsTheLayout() {
    TfrmMain& w = *FWindow;
    // The order does not follow the places on the page: the delete button comes before the task
    // list and the action box. The password line is in the list although it is hidden, because
    // hidden widgets stay in the focus chain.
    const QList<QWidget*> expected = {w.PagePanel1, w.txtName, w.cmdConnect, w.txtPass, w.cmdDelete,
                                      w.lstText,    w.lstDo,   w.txtTo,      w.txtText, w.cmdAdd};
    QList<QWidget*> found;
    QWidget* next = w.PagePanel1;
    // The focus chain is a ring that also holds inner widgets such as the line edits of the combo
    // boxes, so those not in the expected list are passed over. The limit of 500 steps ends the
    // walk when a control is missing; the list then stays short and the comparison fails.
    for (int i = 0; i < 500 && found.size() < expected.size(); ++i) {
        if (expected.contains(next) && !found.contains(next)) found.append(next);
        next = next->nextInFocusChain();
    }
    QCOMPARE(found, expected);
}

// The position in the box is not the status number. Entry 1 marks as important with picture 2,
// entry 3 cancels with picture 1. Code that turns an index into a status has to map it.
void TestMainWindow::actionBoxOffersFiveActionsWithPictures() {
    TfrmMain& w = *FWindow;
    const struct {
        const char* Caption;
        int Image;
    } expected[] = {
        {"пометить как активные", 0},   {"пометить как важные", 2}, {"пометить как выполненные", 5},
        {"пометить как отмененные", 1}, {"удалить из базы", 6},
    };
    QCOMPARE(w.lstDo->count(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(w.lstDo->itemText(i), QString::fromUtf8(expected[i].Caption));
        QCOMPARE(Picture(w.lstDo->itemIcon(i)), Picture(w.ImageList1.Icon(expected[i].Image)));
    }
    // Eight rows are more than the five entries, so the list opens without a scroll bar.
    QCOMPARE(w.lstDo->maxVisibleItems(), 8);
    QCOMPARE(w.lstDo->iconSize(), QSize(16, 16));
    QCOMPARE(w.lstDo->currentIndex(), 0);
}

void TestMainWindow::menuItemsCaptionsAndPictures_data() {
    // The position in the menu bar. Menu 1, mnuEdit, has no row here, hence the jump from 0 to 2.
    QTest::addColumn<int>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");  // "-" is a separator
    // Must be as long as items, with -1 for a separator too: the test compares the number of
    // actions with items alone and then reads images by the same index.
    QTest::addColumn<QList<int>>("images");  // -1: none
    // "Восстановить версию…" and "Синхронизация…" stand beside the layout; tst_history checks them and the
    // undo items.
    QTest::newRow("Подключение") << 0 << "Подключение"
                                 << QStringList{"Подключиться",   "Экспорт…", "Импорт…", "Восстановить версию…",
                                                "Синхронизация…", "-",        "Выход"}
                                 << QList<int>{0, -1, -1, -1, -1, -1, 1};
    QTest::newRow("Стиль") << 2 << "Стиль" << QStringList{"Обычный", "Office XP"} << QList<int>{-1, -1};
    QTest::newRow("Справка") << 3 << "Справка" << QStringList{"Справка", "Сайт программы", "-", "О программе"}
                             << QList<int>{3, 4, -1, 2};
}

void TestMainWindow::menuItemsCaptionsAndPictures() {
    QFETCH(int, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, items);
    QFETCH(QList<int>, images);
    TfrmMain& w = *FWindow;
    QCOMPARE(w.MainMenu1, w.menuBar());
    const QList<QAction*> bar = w.MainMenu1->actions();
    QCOMPARE(bar.size(), 4);
    // In the order of the bar, so that the menu column serves as the index for both the bar and
    // this array.
    QMenu* const menus[] = {w.N1, w.mnuEdit, w.N2, w.N5};
    QCOMPARE(bar[menu]->menu(), menus[menu]);
    QCOMPARE(ShownText(menus[menu]->title()), title);
    const QList<QAction*> actions = menus[menu]->actions();
    QCOMPARE(actions.size(), items.size());
    for (int i = 0; i < actions.size(); ++i) {
        // The sizes were compared just before, so items[i] is in range. A separator has no caption
        // to compare, but its shortcut and icon are still checked below.
        QCOMPARE(actions[i]->isSeparator(), items[i] == QStringLiteral("-"));
        if (!actions[i]->isSeparator()) QCOMPARE(ShownText(actions[i]->text()), items[i]);
        // The menus as laid out carry no shortcut keys; the added "Найти…" shows its Ctrl+F.
        QCOMPARE(actions[i]->shortcut(), actions[i] == w.mnuFind ? QKeySequence(QKeySequence::Find) : QKeySequence());
        if (images[i] < 0)
            QVERIFY(actions[i]->icon().isNull());
        else
            QCOMPARE(Picture(actions[i]->icon()), Picture(w.ImageList1.Icon(images[i])));
    }
    // The named items are the ones in the menus.
    const QList<QAction*> named = {
        w.mnuConnect, w.mnuExport, w.mnuImport, w.mnuRestoreVersion, w.N3,      w.mnuExit, w.XP1,     w.OfficeXP1,
        w.N6,         w.N7,        w.N4,        w.mnuAbout,          w.mnuUndo, w.mnuRedo, w.mnuFind, w.mnuSync};
    // Separators are actions as well, so they too must be among the named members. The three rows
    // bring 7 + 2 + 4 = 13 actions; an item added to one of these menus has to be added to this
    // list.
    for (QAction* action : actions) QVERIFY(named.contains(action));
}

void TestMainWindow::styleItemsAreRadioItemsStartingAtNormal() {
    TfrmMain& w = *FWindow;
    QVERIFY(w.XP1->isCheckable());
    QVERIFY(w.OfficeXP1->isCheckable());
    QVERIFY(w.XP1->isChecked());
    QVERIFY(!w.OfficeXP1->isChecked());
    // Checked before the comparison because two missing groups would compare equal, and the line
    // after it uses the pointer. The exclusive group is what unchecks one style when the other is
    // chosen.
    QVERIFY(w.XP1->actionGroup());
    QCOMPARE(w.XP1->actionGroup(), w.OfficeXP1->actionGroup());
    QVERIFY(w.XP1->actionGroup()->isExclusive());
}

void TestMainWindow::connectCommandBringsTheFirstPageForwardKeepingTexts() {
    TfrmMain& w = *FWindow;
    w.txtName->setEditText(QStringLiteral("Альфа"));
    w.txtTo->setEditText(QStringLiteral("Бета"));
    w.txtText->setPlainText(QStringLiteral("строка 1\nстрока 2"));
    w.lblStatus->setText(QStringLiteral("статус"));
    // The first page comes last, so the command also runs when there is nothing to switch. The
    // texts are compared after each round, so a command that cleared or reloaded a field would
    // show up at once.
    for (QWidget* page : {w.TabSheet3, w.TabSheet2, w.TabSheet1}) {
        w.PagePanel1->setCurrentWidget(page);
        w.mnuConnect->trigger();
        QCOMPARE(w.PagePanel1->currentWidget(), w.TabSheet1);
        QCOMPARE(w.txtName->currentText(), QStringLiteral("Альфа"));
        QCOMPARE(w.txtTo->currentText(), QStringLiteral("Бета"));
        QCOMPARE(w.txtText->toPlainText(), QStringLiteral("строка 1\nстрока 2"));
        QCOMPARE(w.lblStatus->text(), QStringLiteral("статус"));
    }
    // Nothing is loaded: no database appears.
    QVERIFY(!QFile::exists(FSandbox->DatabaseFile()));
}

void TestMainWindow::exitCommandClosesTheWindow() {
    TfrmMain& w = *FWindow;
    // Created before the command is triggered: boxes are then recorded instead of opened, so an
    // unexpected question fails the test below and does not wait for an answer.
    TMessageRecorder boxes;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.mnuExit->trigger();
    // trigger calls its slots directly, so the window is already closed here and no event loop has
    // to run.
    QVERIFY(!w.isVisible());
    QVERIFY(boxes.Records().isEmpty());                 // no confirmation
    QVERIFY(!QFile::exists(FSandbox->DatabaseFile()));  // nothing saved
}

void TestMainWindow::aboutCommandShowsTheAboutWindowModally() {
    TfrmMain& w = *FWindow;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The window is a child of the main window, so it is also destroyed with it if a check below
    // returns early.
    auto* about = new TfrmAbout(&w);
    frmAbout = about;
    for (int round = 0; round < 2; ++round) {
        bool shownModally = false;
        // Queued before the command because trigger does not return while the modal window is
        // open. The timer fires inside that inner loop, notes which window is modal and rejects
        // it, which lets trigger return.
        QTimer::singleShot(0, [&] {
            shownModally = QApplication::activeModalWidget() == about;
            about->reject();
        });
        w.mnuAbout->trigger();
        QVERIFY(shownModally);
        QVERIFY(!about->isVisible());
    }
    // The same window each time, hidden but alive.
    QCOMPARE(frmAbout, about);
    // The global pointer is cleared before the delete so that it never points to a destroyed
    // window. Deleting a child also takes it off its parent's list, so the main window does not
    // delete it again.
    frmAbout = nullptr;
    delete about;
}

void TestMainWindow::helpAndSiteCommandsOpenTheirTargets() {
    TfrmMain& w = *FWindow;
    struct TOpened {
        QWidget* Owner;
        std::string Target;
        bool Show;
    };
    QList<TOpened> opened;
    // The replacement opener writes down each request and starts nothing, so no help viewer or
    // browser opens during the test.
    SetDesktopOpener([&](QWidget* owner, const std::string& target, bool show) {
        opened.append({owner, target, show});
    });
    SetChmViewerCheck([] { return true; });  // a desktop that opens CHM files
    w.N6->trigger();
    w.N7->trigger();
    // Both hooks are put back before the first comparison. A failed QCOMPARE leaves the function
    // at once, and the opener would otherwise keep a reference to the local list.
    SetDesktopOpener({});
    SetChmViewerCheck({});
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened[0].Owner, &w);
    QCOMPARE(opened[0].Target, std::string("Ordelin.chm"));
    QVERIFY(opened[0].Show);
    QCOMPARE(opened[1].Target, std::string(kMakerSiteUrl));
    QVERIFY(!opened[1].Show);
}

void TestMainWindow::programBoxesKeepTheirEditTextWhenTheListChanges_data() {
    QTest::addColumn<bool>("to");  // txtTo rather than txtName
    QTest::newRow("txtName") << false;
    QTest::newRow("txtTo") << true;
}

void TestMainWindow::programBoxesKeepTheirEditTextWhenTheListChanges() {
    QFETCH(bool, to);
    TfrmMain& w = *FWindow;
    QComboBox* box = to ? w.txtTo : w.txtName;
    // The changes go through the interface that other code uses; box is the widget behind it, read
    // directly further down to confirm that the text has reached the screen.
    IProgramBox& programs = to ? w.ToBox() : w.NameBox();

    programs.SetText("_sux");
    programs.AddItem("Альфа");  // the first item of an empty list must not take over the edit field
    programs.AddItem("Beta");
    programs.AddItem("alpha");
    QCOMPARE(programs.Text(), std::string("_sux"));
    QCOMPARE(programs.ItemCount(), 3);
    // The items stay in the order they were added, not sorted: "Beta" stands before "alpha" and
    // the Cyrillic name before both.
    QCOMPARE(programs.Item(0), std::string("Альфа"));
    QCOMPARE(programs.Item(1), std::string("Beta"));
    QCOMPARE(programs.Item(2), std::string("alpha"));
    programs.ClearItems();
    QCOMPARE(programs.ItemCount(), 0);
    QCOMPARE(programs.Text(), std::string("_sux"));
    // The same again with an empty edit field. Code that puts back the old text only when there is
    // some would leave "Gamma" here, since an editable QComboBox makes the first item added to an
    // empty list its current one.
    programs.SetText("");
    programs.AddItem("Gamma");
    QCOMPARE(programs.Text(), std::string(""));
    // Now the text equals an item of the list. Clearing the list must still leave it in the field.
    programs.SetText("Gamma");
    QCOMPARE(box->currentText(), QStringLiteral("Gamma"));
    programs.ClearItems();
    QCOMPARE(programs.Text(), std::string("Gamma"));
}

void TestMainWindow::programBoxesDoNotCollectOrRecaseTypedNames() {
    TfrmMain& w = *FWindow;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.NameBox().AddItem("Alpha");
    w.txtName->setFocus();
    w.txtName->lineEdit()->clear();
    QTest::keyClicks(w.txtName->lineEdit(), QStringLiteral("alp"));
    // The completer that QComboBox makes by itself ignores case and would offer "Alpha" for "alp".
    // With a case-sensitive one the typed letters stay as they are.
    QCOMPARE(w.txtName->completer()->caseSensitivity(), Qt::CaseSensitive);
    QTest::keyClick(w.txtName->lineEdit(), Qt::Key_Return);
    // "alp" is not "Alpha": no completion changes its case, and Enter adds nothing to the list. (Enter
    // also opens the typed program's tasks, which lists the database's programs: here none.)
    QCOMPARE(w.NameBox().Text(), std::string("alp"));
    // Goes over whatever the list holds now, because Enter may have refilled it. By default an
    // editable QComboBox inserts the typed text on Enter, which is what must not happen here.
    for (int i = 0; i < w.NameBox().ItemCount(); ++i) QVERIFY(w.NameBox().Item(i) != "alp");
    QCOMPARE(w.txtName->findText(QStringLiteral("alp")), -1);
}

void TestMainWindow::taskListItemsCarryCheckBoxAndStatusImage_data() {
    // In these rows a status up to 5 is also the number of its picture, while 7 has none and must
    // give an item without an icon.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("image");  // -1: none
    QTest::newRow("tsActive") << 0 << 0;
    QTest::newRow("tsCancelled") << 1 << 1;
    QTest::newRow("tsImportant") << 2 << 2;
    QTest::newRow("tsDone") << 5 << 5;
    QTest::newRow("3: the purple book") << 3 << 3;
    QTest::newRow("4: the globe") << 4 << 4;
    QTest::newRow("7") << 7 << -1;
}

void TestMainWindow::taskListItemsCarryCheckBoxAndStatusImage() {
    QFETCH(int, status);
    QFETCH(int, image);
    TfrmMain& w = *FWindow;
    // The item under test is the second one. The first is its neighbour, there to show that
    // ticking one item leaves the other alone.
    w.AddTaskItem("01.03.2024: first", 0);
    w.AddTaskItem("02.03.2024: задание", status);
    QCOMPARE(w.TaskItemCount(), 2);
    QCOMPARE(w.TaskItemCaption(1), std::string("02.03.2024: задание"));
    QTreeWidgetItem* item = w.lstText->topLevelItem(1);
    QCOMPARE(item->checkState(0), Qt::Unchecked);
    QVERIFY(item->flags() & Qt::ItemIsUserCheckable);
    QVERIFY(item->flags() & Qt::ItemIsEditable);
    QCOMPARE(item->icon(0).isNull(), image < 0);
    if (image >= 0) QCOMPARE(Picture(item->icon(0)), Picture(w.ImageList1.Icon(image)));
    QVERIFY(!w.TaskItemChecked(1));
    item->setCheckState(0, Qt::Checked);
    QVERIFY(w.TaskItemChecked(1));
    QVERIFY(!w.TaskItemChecked(0));
    // With two items, index 5 is out of range. The answers are false and an empty caption, so a
    // caller with a stale index gets no exception.
    QVERIFY(!w.TaskItemChecked(5));  // no such item
    QCOMPARE(w.TaskItemCaption(5), std::string());
    w.ClearTaskItems();
    QCOMPARE(w.TaskItemCount(), 0);
}

// The line breaks stand between lines, so a final one means an empty last line: "a\n\nb\n" is the
// four lines a, empty, b, empty, joined by three breaks.
void TestMainWindow::taskTextJoinsLinesWithCarriageReturnLineFeed() {
    TfrmMain& w = *FWindow;
    const struct {
        const char* Typed;
        const char* Stored;
    } cases[] = {
        {"", ""},
        {"одна строка", "одна строка"},
        {"first\nsecond", "first\r\nsecond"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        w.txtText->setPlainText(QString::fromUtf8(c.Typed));
        QCOMPARE(w.TaskText(), std::string(c.Stored));
    }
    // A long line wraps on screen but stays one line.
    w.txtText->setPlainText(QString(300, QLatin1Char('x')));
    QCOMPARE(w.TaskText(), std::string(300, 'x'));
}

void TestMainWindow::selectionColumnStatusProgressAndMessages() {
    TfrmMain& w = *FWindow;
    w.AddTaskItem("01.03.2024: a", 0);
    w.AddTaskItem("01.03.2024: b", 0);
    // Items alone do not make a selection; -1 stands for none, so callers must test for it before
    // using the result as an index.
    QCOMPARE(w.SelectedTaskItem(), -1);
    w.lstText->setCurrentItem(w.lstText->topLevelItem(1));
    QCOMPARE(w.SelectedTaskItem(), 1);
    QCOMPARE(w.TaskListWidth(), 425);
    w.SetTaskColumnWidth(400);
    QCOMPARE(w.lstText->columnWidth(0), 400);
    w.lstDo->setCurrentIndex(3);
    QCOMPARE(w.ActionIndex(), 3);
    w.SetStatusText("Для программы \"A\" 2 заданий");
    QCOMPARE(w.StatusText(), std::string("Для программы \"A\" 2 заданий"));
    QCOMPARE(w.lblStatus->text(), QStringLiteral("Для программы \"A\" 2 заданий"));
    w.SetProgress(500);
    QCOMPARE(w.ProgressBar1->value(), 500);
    w.SetProgress(0);
    QCOMPARE(w.ProgressBar1->value(), 0);
    TMessageRecorder boxes;
    w.ShowMessage("Сообщения успешно изменено");
    QCOMPARE(boxes.Records().size(), 1);
    QCOMPARE(boxes.Records()[0].Text, QStringLiteral("Сообщения успешно изменено"));
    QCOMPARE(boxes.Records()[0].Icon, QMessageBox::NoIcon);
    QCOMPARE(boxes.Records()[0].Caption, QStringLiteral("Ordelin"));
}

void TestMainWindow::boxesDialogsAndTooltipsTakeTheWindowsFace() {
    // The family is taken from the window and not written as a name, so the test holds whichever
    // font the machine supplies.
    const QString face = FWindow->font().family();
    QMessageBox box;
    QDialog dialog;
    // As they are shown: polished, which settles a window's face by its kind.
    for (QWidget* window : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&dialog)}) {
        window->ensurePolished();
        QCOMPARE(window->font().family(), face);
    }
    // Tooltips do not take their font from a window; QToolTip keeps one of its own that has to be
    // set separately.
    QCOMPARE(QToolTip::font().family(), face);
}

// Supplies main with a QApplication, which widgets need. The .moc include that follows is required
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"

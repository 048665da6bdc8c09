// Our Office XP drawing: which widgets the two sets restyle, that a set assigned again changes
// nothing, and what the menu and flat drawings put on screen.
#include "app/main/TXPMenu.h"
#include "TStyleChangeCounter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionMenuItem>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {
using TFactory = std::function<QWidget*(QWidget* parent)>;

// One plain colour, so that a single pixel read from a drawn picture can be compared exactly.
QIcon SolidIcon(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The sets are bit masks in which kind n takes bit n: Bit(3) is 8. Kinds are combined by joining
// their bits.
constexpr TXPControls Bit(int n) { return TXPControls{1u} << n; }

// WCAG's relative luminance and contrast ratio, to judge text against its background.
double Luminance(QRgb rgb) {
    // Scales a channel from 0..255 to 0..1 and undoes the sRGB curve, which is linear near black.
    // White gives 1 for each channel, and as the three weights add up to 1, its luminance is 1;
    // black gives 0.
    auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// The order of the colours does not matter, as the lighter one is always put on top. Black and
// white give 1.05 / 0.05 = 21, the highest value; equal colours give 1, the lowest.
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any pixel of the rectangle has against the given background: the text's.
double TextContrast(const QImage& image, const QRect& rect, QRgb background) {
    // Starts at the lowest possible ratio, which is also the answer for an empty rectangle.
    // Smoothed letter edges blend into the background and score lower, so the maximum comes from
    // the solid core of a stroke. QRect's right and bottom are inclusive, hence the <= in both
    // loops.
    double best = 1.0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            best = std::max(best, Contrast(image.pixel(x, y), background));
    return best;
}

// A small form like the main window: a page control with a page, and a progress bar on the form.
struct TForm {
    // Held by value, it owns the rest through Qt's parent links: the pointers below are plain
    // references, never deleted here, and die with the window.
    QMainWindow Window;
    QTabWidget* Pages = nullptr;
    QWidget* Page = nullptr;
    QPushButton* Button = nullptr;
    QComboBox* Combo = nullptr;
    QLabel* Label = nullptr;
    QTreeWidget* List = nullptr;
    QProgressBar* Progress = nullptr;
    QMenu* Menu = nullptr;

    TForm() {
        auto* client = new QWidget(&Window);
        Window.setCentralWidget(client);
        Pages = new QTabWidget(client);
        // Made without a parent because addTab takes it over. The widgets given Page as parent
        // count as lying on a tab sheet.
        Page = new QWidget;
        Pages->addTab(Page, QStringLiteral("Page"));
        // The picture matters: it makes this a button of kind xcBitBtn and not xcButton, which the
        // rows for single button kinds rely on.
        Button = new QPushButton(SolidIcon(Qt::red), QStringLiteral("Go"), Page);
        Combo = new QComboBox(Page);
        Label = new QLabel(QStringLiteral("Label"), Page);
        List = new QTreeWidget(Page);
        // Without root decoration the tree widget counts as a list view, the kind xcListView.
        List->setRootIsDecorated(false);
        // Placed beside the page control and not on its page, so its container is the form. This
        // lets a test switch it apart from the button, combo box and list.
        Progress = new QProgressBar(client);
        Menu = Window.menuBar()->addMenu(QStringLiteral("Menu"));
        Menu->addAction(SolidIcon(Qt::red), QStringLiteral("Item"));
    }
};
}  // namespace

// Needed so that QFETCH can hand a factory back from the data table.
Q_DECLARE_METATYPE(TFactory)

class TestXPMenu : public QObject {
    Q_OBJECT

private slots:
    void controlKinds_data();
    void controlKinds();
    void containerKinds();
    void setsDecideWhatIsRestyled_data();
    void setsDecideWhatIsRestyled();
    void switchingSetsRestylesTheOpenWindowAtOnce();
    void assigningTheSameSetChangesNothing();
    void menusAreAlwaysOursInTheFormsFace();
    void menuItemHasAnIconColumnAndAFlatBorder();
    void disabledItemLooksDisabled_data();
    void disabledItemLooksDisabled();
    void flatStyleDrawsOnePixelBordersAndPlainBars();
};

void TestXPMenu::controlKinds_data() {
    QTest::addColumn<TFactory>("make");
    QTest::addColumn<int>("kind");  // -1: not a kind the sets name
    // Taking a TFactory converts each lambda to the column's exact type; Qt Test requires the
    // streamed type to match the one given to addColumn.
    const auto row = [](const char* name, TFactory make, int kind) { QTest::newRow(name) << make << kind; };
    row(
        "push button", [](QWidget* p) { return new QPushButton(QStringLiteral("x"), p); }, xcButton);
    row(
        "button with picture", [](QWidget* p) { return new QPushButton(SolidIcon(Qt::red), QStringLiteral("x"), p); },
        xcBitBtn);
    row(
        "combo box", [](QWidget* p) { return new QComboBox(p); }, xcCombo);
    row(
        "edit", [](QWidget* p) { return new QLineEdit(p); }, xcEdit);
    row(
        "mask edit",
        [](QWidget* p) {
            auto* e = new QLineEdit(p);
            // The mask is all that sets this apart from the plain edit above: the same class gives
            // xcEdit without a mask and xcMaskEdit with one.
            e->setInputMask(QStringLiteral("99"));
            return e;
        },
        xcMaskEdit);
    row(
        "memo", [](QWidget* p) { return new QPlainTextEdit(p); }, xcMemo);
    row(
        "rich edit", [](QWidget* p) { return new QTextEdit(p); }, xcRichEdit);
    row(
        "list view (report)",
        [](QWidget* p) {
            auto* t = new QTreeWidget(p);
            // Same class as the tree view in the next row; the missing root decoration alone makes
            // it a list view.
            t->setRootIsDecorated(false);
            return t;
        },
        xcListView);
    row(
        "tree view", [](QWidget* p) { return new QTreeWidget(p); }, xcTreeView);
    row(
        "list box", [](QWidget* p) { return new QListWidget(p); }, xcListBox);
    row(
        "progress bar", [](QWidget* p) { return new QProgressBar(p); }, xcProgressBar);
    row(
        "check box", [](QWidget* p) { return new QCheckBox(p); }, xcCheckBox);
    row(
        "radio button", [](QWidget* p) { return new QRadioButton(p); }, xcRadioButton);
    row(
        "tool button", [](QWidget* p) { return new QToolButton(p); }, xcSpeedButton);
    row(
        "spin box", [](QWidget* p) { return new QSpinBox(p); }, xcUpDown);
    row(
        "date edit", [](QWidget* p) { return new QDateEdit(p); }, xcMiscEdit);
    row(
        "group box", [](QWidget* p) { return new QGroupBox(p); }, xcGroupBox);
    row(
        "menu bar", [](QWidget* p) { return new QMenuBar(p); }, xcMainMenu);
    // Labels and page controls have no kind, so no choice of sets can restyle them.
    row(
        "label", [](QWidget* p) { return new QLabel(p); }, -1);
    row(
        "page control", [](QWidget* p) { return new QTabWidget(p); }, -1);
}

void TestXPMenu::controlKinds() {
    QFETCH(TFactory, make);
    QFETCH(int, kind);
    // On the stack and parent of the made widget, so it deletes the widget when the test ends,
    // even after a failed check.
    QWidget parent;
    QWidget* widget = make(&parent);
    const auto found = TXPMenu::ControlKind(widget);
    // Folds the optional into a plain int: an empty result becomes -1, matching the table's mark
    // for no kind.
    QCOMPARE(found ? int(*found) : -1, kind);
}

void TestXPMenu::containerKinds() {
    TForm form;
    QCOMPARE(TXPMenu::ContainerKind(&form.Window), std::optional(xccForm));
    // The central widget counts as the form too, so widgets placed on it follow xccForm. The page
    // control is no container itself; its pages are.
    QCOMPARE(TXPMenu::ContainerKind(form.Window.centralWidget()), std::optional(xccForm));
    QCOMPARE(TXPMenu::ContainerKind(form.Page), std::optional(xccTabSheet));
    QCOMPARE(TXPMenu::ContainerKind(form.Pages), std::nullopt);
    // The edit inside an editable combo box belongs to the combo box, not to the sets.
    form.Combo->setEditable(true);
    // Taken by class alone, this inner QLineEdit would be an xcEdit. Making the combo box editable
    // is what creates it, so lineEdit() is valid here.
    QCOMPARE(TXPMenu::ControlKind(form.Combo->lineEdit()), std::nullopt);
}

void TestXPMenu::setsDecideWhatIsRestyled_data() {
    QTest::addColumn<int>("containers");
    QTest::addColumn<int>("controls");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("combo");
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("progress");
    // A widget is restyled when its own kind is in the control set and the kind of its container
    // is in the container set. The four bool columns say which of the form's widgets meet both
    // conditions.
    const int all = TXPMenu::AllControls;
    QTest::newRow("Office XP") << int(TXPMenu::AllContainers) << all << true << true << true << true;
    QTest::newRow("normal") << 0 << int(Bit(xcMainMenu)) << false << false << false << false;
    QTest::newRow("no containers") << 0 << all << false << false << false << false;
    // The progress bar lies on the form itself, the other three on the page. This row and the next
    // are therefore exact opposites.
    QTest::newRow("form only") << int(1 << xccForm) << all << false << false << false << true;
    QTest::newRow("pages only") << int(1 << xccTabSheet) << all << true << true << true << false;
    // The form's button carries a picture, so the bit for xcBitBtn reaches it while the bit for
    // xcButton in the next row does not.
    QTest::newRow("bit buttons only") << int(TXPMenu::AllContainers) << int(Bit(xcBitBtn)) << true << false << false
                                      << false;
    QTest::newRow("plain buttons only") << int(TXPMenu::AllContainers) << int(Bit(xcButton)) << false << false << false
                                        << false;
}

void TestXPMenu::setsDecideWhatIsRestyled() {
    QFETCH(int, containers);
    QFETCH(int, controls);
    QFETCH(bool, button);
    QFETCH(bool, combo);
    QFETCH(bool, list);
    QFETCH(bool, progress);
    TForm form;
    TXPMenu menu(&form.Window);
    // Both sets are assigned before Activate, which covers the path of a menu configured first and
    // switched on later; the next test changes them on a live window.
    menu.SetXPContainers(static_cast<TXPContainers>(containers));
    menu.SetXPControls(static_cast<TXPControls>(controls));
    menu.Activate();
    // The comparison gives a bool that is checked against the column, so a row with false also
    // fails if the widget was restyled by mistake.
    QCOMPARE(form.Button->style() == menu.FlatStyle(), button);
    QCOMPARE(form.Combo->style() == menu.FlatStyle(), combo);
    QCOMPARE(form.List->style() == menu.FlatStyle(), list);
    QCOMPARE(form.Progress->style() == menu.FlatStyle(), progress);
    // Labels and the page control keep their look whatever the sets hold.
    QCOMPARE(form.Label->style(), QApplication::style());
    QCOMPARE(form.Pages->style(), QApplication::style());
}

void TestXPMenu::switchingSetsRestylesTheOpenWindowAtOnce() {
    TForm form;
    TXPMenu menu(&form.Window);
    menu.Activate();  // starts with every kind
    form.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.Window));
    QCOMPARE(form.Button->style(), menu.FlatStyle());

    menu.SetXPContainers(0);
    // Keeping the xcMainMenu bit is what lets the drop-down menu stay in the menu style while the
    // button and progress bar go back to the application's.
    menu.SetXPControls(Bit(xcMainMenu));
    QCOMPARE(form.Button->style(), QApplication::style());
    QCOMPARE(form.Progress->style(), QApplication::style());
    QCOMPARE(form.Menu->style(), menu.MenuStyle());

    menu.SetXPContainers(TXPMenu::AllContainers);
    menu.SetXPControls(TXPMenu::AllControls);
    QCOMPARE(form.Button->style(), menu.FlatStyle());
    QCOMPARE(form.Progress->style(), menu.FlatStyle());
}

void TestXPMenu::assigningTheSameSetChangesNothing() {
    TForm form;
    TXPMenu menu(&form.Window);
    menu.Activate();
    // Created after Activate, so the restyling done there is not counted.
    TStyleChangeCounter counter;
    form.Button->installEventFilter(&counter);
    form.Menu->installEventFilter(&counter);
    menu.SetXPContainers(TXPMenu::AllContainers);
    menu.SetXPControls(TXPMenu::AllControls);
    QCOMPARE(counter.Count, 0);
    // Proves the counter can see a change at all. Without this, the zero above would also pass if
    // the filters never received anything.
    menu.SetXPControls(Bit(xcMainMenu));
    QVERIFY(counter.Count > 0);
}

void TestXPMenu::menusAreAlwaysOursInTheFormsFace() {
    TForm form;
    // QFont::family() returns the name that was asked for, so the checks below hold even on a
    // machine without this font.
    QFont face(QStringLiteral("DejaVu Serif"));
    face.setPixelSize(17);
    form.Window.setFont(face);
    TXPMenu menu(&form.Window);
    QCOMPARE(form.Menu->style(), QApplication::style());  // nothing drawn before activation
    menu.Activate();
    // The first round assigns the full set the menu already has, the second narrows it to menus
    // alone. Face and style must be the same in both.
    for (const TXPControls controls : {TXPMenu::AllControls, Bit(xcMainMenu)}) {
        menu.SetXPControls(controls);
        QCOMPARE(form.Menu->style(), menu.MenuStyle());
        QCOMPARE(form.Menu->font().family(), face.family());
        QCOMPARE(form.Menu->font().pixelSize(), 17);
        QCOMPARE(menu.MenuFont(), form.Window.font());
        // The menu bar itself is left to the system.
        QCOMPARE(form.Window.menuBar()->style(), QApplication::style());
    }
    // Without the main menu kind the menus go back to the system's drawing.
    menu.SetXPControls(Bit(xcButton));
    QCOMPARE(form.Menu->style(), QApplication::style());
}

void TestXPMenu::menuItemHasAnIconColumnAndAFlatBorder() {
    TForm form;
    TXPMenu menu(&form.Window);
    menu.Activate();
    QMenu* popup = form.Menu;
    // popup() returns at once, unlike exec(), so the test can wait for the menu to show and then
    // take its picture.
    popup->popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    const QImage image = popup->grab().toImage();
    popup->hide();
    const QPalette palette = popup->palette();
    const QRect item = popup->actionGeometry(popup->actions().first());
    // The height also supports the pixel checks below: a 16-pixel picture centred in 20 rows
    // leaves two free above it, so the row one below the top shows bare background.
    QVERIFY(item.height() >= 20);
    QVERIFY(item.width() >= TXPMenu::IconWidth + popup->fontMetrics().horizontalAdvance(QStringLiteral("Item")));
    // Flat drop-down border: one line in the dark shadow colour.
    QCOMPARE(QColor(image.pixel(0, image.height() / 2)).rgb(), palette.color(QPalette::Dark).rgb());
    QCOMPARE(QColor(image.pixel(image.width() / 2, 0)).rgb(), palette.color(QPalette::Dark).rgb());
    // The icon column in the button-face colour, 24 pixels wide, with the item's picture centred in it.
    const int y = item.top() + 1;
    QCOMPARE(QColor(image.pixel(item.left() + 1, y)).rgb(), palette.color(QPalette::Button).rgb());
    // With a width of 24 the column covers offsets 0 to 23, so this reads its last pixel; the next
    // check, at offset 25, must already be outside it.
    QCOMPARE(QColor(image.pixel(item.left() + TXPMenu::IconWidth - 1, y)).rgb(), palette.color(QPalette::Button).rgb());
    QVERIFY(QColor(image.pixel(item.left() + TXPMenu::IconWidth + 1, y)).rgb() !=
            palette.color(QPalette::Button).rgb());
    // Offset 12 is the middle of the column. A centred 16-pixel picture covers offsets 4 to 19, so
    // red must show there.
    QCOMPARE(QColor(image.pixel(item.left() + TXPMenu::IconWidth / 2, item.center().y())).rgb(), QColor(Qt::red).rgb());
}

void TestXPMenu::disabledItemLooksDisabled_data() {
    QTest::addColumn<int>("containers");
    QTest::addColumn<int>("controls");
    QTest::newRow("normal") << 0 << int(Bit(xcMainMenu));
    QTest::newRow("Office XP") << int(TXPMenu::AllContainers) << int(TXPMenu::AllControls);
}

void TestXPMenu::disabledItemLooksDisabled() {
    QFETCH(int, containers);
    QFETCH(int, controls);
    TForm form;
    // Neither added item has a picture, so their icon columns show bare background and can be
    // compared pixel by pixel. The enabled one is the reference for the disabled one.
    QAction* enabled = form.Menu->addAction(QStringLiteral("Отменить"));
    QAction* disabled = form.Menu->addAction(QStringLiteral("Повторить"));
    disabled->setEnabled(false);
    TXPMenu menu(&form.Window);
    menu.SetXPContainers(static_cast<TXPContainers>(containers));
    menu.SetXPControls(static_cast<TXPControls>(controls));
    menu.Activate();
    QMenu* popup = form.Menu;
    popup->popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    // The keyboard walks onto the disabled item too: it must not light up either.
    popup->setActiveAction(disabled);
    const QImage image = popup->grab().toImage();
    popup->hide();

    const QRect on = popup->actionGeometry(enabled);
    const QRect off = popup->actionGeometry(disabled);
    // The same background across the whole row, icon column and text area alike: no band.
    for (const int x : {on.left() + 2, on.left() + TXPMenu::IconWidth + 2, on.right() - 3}) {
        // The three x positions lie in the icon column, just right of it and near the right edge.
        // Each is read one pixel inside the row's top and bottom, clear of the text, and compared
        // with the same place in the enabled row. name() gives #rrggbb, so a failure shows
        // readable colours.
        QCOMPARE(QColor(image.pixel(x, off.top() + 1)).name(), QColor(image.pixel(x, on.top() + 1)).name());
        QCOMPARE(QColor(image.pixel(x, off.bottom() - 1)).name(), QColor(image.pixel(x, on.bottom() - 1)).name());
    }
    const QRgb background = image.pixel(on.right() - 3, on.top() + 1);
    // The text area relative to a row, with a 4-pixel margin after the icon column and at the
    // right edge. In a row 150 wide it starts at 24 + 4 = 28 and is 150 - 24 - 8 = 118 wide,
    // ending at 145. It is then moved onto each of the two rows.
    const QRect text(TXPMenu::IconWidth + 4, 0, on.width() - TXPMenu::IconWidth - 8, on.height());
    const double normal = TextContrast(image, text.translated(on.topLeft()), background);
    const double grey = TextContrast(image, text.translated(off.topLeft()), background);
    // Readable, yet plainly fainter than the enabled text beside it.
    QVERIFY2(normal >= 7.0, qPrintable(QStringLiteral("enabled text %1:1").arg(normal)));
    QVERIFY2(grey >= 2.5, qPrintable(QStringLiteral("disabled text %1:1").arg(grey)));
    // The upper limit moves with the enabled text: at 16:1 the disabled text may reach 8:1, while
    // at the minimum of 7:1 it has to lie between 2.5 and 3.5.
    QVERIFY2(grey <= normal / 2, qPrintable(QStringLiteral("disabled %1:1, enabled %2:1").arg(grey).arg(normal)));
}

void TestXPMenu::flatStyleDrawsOnePixelBordersAndPlainBars() {
    TForm form;
    TXPMenu menu(&form.Window);
    menu.Activate();
    const QPalette palette = form.Progress->palette();
    // A percentage drawn on the bar could cover the pixels read below.
    form.Progress->setTextVisible(false);
    form.Progress->setRange(0, 100);
    form.Progress->setValue(50);
    // At half of 0..100 the filled part ends near x = 100, so x = 20 is well inside it and x = 180
    // well outside. Row 8 is the middle of 17.
    form.Progress->resize(200, 17);
    const QImage bar = form.Progress->grab().toImage();
    QCOMPARE(QColor(bar.pixel(0, 8)).rgb(), palette.color(QPalette::Dark).rgb());
    QCOMPARE(QColor(bar.pixel(20, 8)).rgb(), palette.color(QPalette::Highlight).rgb());
    QCOMPARE(QColor(bar.pixel(180, 8)).rgb(), palette.color(QPalette::Base).rgb());

    form.Button->resize(100, 25);
    const QImage flat = form.Button->grab().toImage();
    QCOMPARE(QColor(flat.pixel(0, 12)).rgb(), palette.color(QPalette::Dark).rgb());
    // One pixel below the top edge and above the label: already the button face, so the border can
    // be just one pixel thick.
    QCOMPARE(QColor(flat.pixel(50, 1)).rgb(), form.Button->palette().color(QPalette::Button).rgb());

    // "Обычный": the same button in the system's drawing looks different.
    menu.SetXPContainers(0);
    menu.SetXPControls(Bit(xcMainMenu));
    // The button keeps its 100 by 25 size, so the two pictures can differ in what is drawn but not
    // in their dimensions.
    QVERIFY(form.Button->grab().toImage() != flat);
}

QTEST_MAIN(TestXPMenu)
#include "tst_xp_menu.moc"

/*
 * Walks the form's widgets, sorts them by kind and hands the chosen ones one of two shared styles.
 * Activate starts the drawing through Apply, which notes what it touched in FMenus and FStyled;
 * Withdraw goes by those lists, not by the current sets, to put things back. Changing a set while
 * active is therefore a Withdraw followed by a fresh Apply. Apply works on the widgets that exist
 * at that moment, so one created later keeps the application's style until the next Apply.
 */
#include "app/main/TXPMenu.h"

#include "app/main/TXPFlatStyle.h"
#include "app/main/TXPMenuStyle.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {
bool HasBit(std::uint32_t set, int bit) { return (set >> bit) & 1u; }

// Depth first, a menu before its submenus. Submenus have to be listed themselves because a style
// set on a menu does not pass down to them.
void CollectMenus(QMenu* menu, QList<QMenu*>& menus) {
    menus.append(menu);
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu()) CollectMenus(sub, menus);
}
}  // namespace

TXPMenu::TXPMenu(QWidget* form)
    : QObject(form), FForm(form), FMenuStyle(new TXPMenuStyle(IconWidth)), FFlatStyle(new TXPFlatStyle) {
    // QWidget::setStyle takes no ownership, so the styles are made children of this object and die
    // with it.
    FMenuStyle->setParent(this);
    FFlatStyle->setParent(this);
}

// The body runs before QObject deletes the child styles, so the surviving widgets let go of them
// while they still exist.
TXPMenu::~TXPMenu() { Withdraw(); }

QStyle* TXPMenu::MenuStyle() const { return FMenuStyle; }

QStyle* TXPMenu::FlatStyle() const { return FFlatStyle; }

void TXPMenu::Activate() {
    if (FActive) return;
    FActive = true;
    Apply();
}

// While inactive the value is just stored for a later Activate. While active, Withdraw must come
// before Apply: otherwise widgets that the new set leaves out would stay flat, and the rest would
// be listed twice.
void TXPMenu::SetXPContainers(TXPContainers value) {
    if (value == FContainers) return;
    if (FActive) Withdraw();
    FContainers = value;
    if (FActive) Apply();
}

void TXPMenu::SetXPControls(TXPControls value) {
    if (value == FControls) return;
    if (FActive) Withdraw();
    FControls = value;
    if (FActive) Apply();
}

QFont TXPMenu::MenuFont() const { return FForm->font(); }

// Finds menus through the actions of the form's menu bars, so a pop-up menu that hangs on no bar
// is not reached.
QList<QMenu*> TXPMenu::MainMenus() const {
    QList<QMenu*> menus;
    for (QMenuBar* bar : FForm->findChildren<QMenuBar*>())
        for (QAction* action : bar->actions())
            if (QMenu* menu = action->menu()) CollectMenus(menu, menus);
    return menus;
}

// Expects both lists to be empty, as they are at the start and after Withdraw.
void TXPMenu::Apply() {
    if (HasBit(FControls, xcMainMenu)) {
        for (QMenu* menu : MainMenus()) {
            menu->setStyle(FMenuStyle);
            menu->setFont(MenuFont());
            FMenus.append(menu);
        }
    }
    for (QWidget* widget : FForm->findChildren<QWidget*>()) {
        if (Restyles(widget, FContainers, FControls)) {
            widget->setStyle(FFlatStyle);
            FStyled.append(widget);
        }
    }
}

// Harmless when nothing is applied. The QPointers turn null when a widget is deleted, hence the
// checks; a null style gives the widget back to the application's style.
void TXPMenu::Withdraw() {
    for (const QPointer<QMenu>& menu : std::as_const(FMenus)) {
        if (menu) {
            menu->setStyle(nullptr);
            menu->setFont(QFont());  // an empty font inherits again
        }
    }
    FMenus.clear();
    for (const QPointer<QWidget>& widget : std::as_const(FStyled))
        if (widget) widget->setStyle(nullptr);
    FStyled.clear();
}

// Order matters where classes derive from one another: QDateTimeEdit is a QAbstractSpinBox and
// must be tested first. Branches, input mask and icon are read at the time of the call, so
// changing one later does not restyle the widget by itself.
std::optional<TXPControl> TXPMenu::ControlKind(const QWidget* w) {
    if (qobject_cast<const QMenuBar*>(w)) return xcMainMenu;
    if (qobject_cast<const QMenu*>(w)) return xcPopupMenu;
    if (qobject_cast<const QToolBar*>(w)) return xcToolbar;
    if (qobject_cast<const QComboBox*>(w)) return xcCombo;
    if (const auto* tree = qobject_cast<const QTreeView*>(w))
        // A tree without branches is the report view of a list.
        return tree->rootIsDecorated() ? xcTreeView : xcListView;
    if (qobject_cast<const QListView*>(w)) return xcListBox;
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        // The edit inside a combo box belongs to the combo box.
        if (qobject_cast<const QComboBox*>(w->parentWidget()) ||
            qobject_cast<const QAbstractSpinBox*>(w->parentWidget()))
            return std::nullopt;
        return edit->inputMask().isEmpty() ? xcEdit : xcMaskEdit;
    }
    if (qobject_cast<const QPlainTextEdit*>(w)) return xcMemo;
    if (qobject_cast<const QTextEdit*>(w)) return xcRichEdit;
    if (qobject_cast<const QDateTimeEdit*>(w)) return xcMiscEdit;
    if (qobject_cast<const QAbstractSpinBox*>(w)) return xcUpDown;
    if (qobject_cast<const QCheckBox*>(w)) return xcCheckBox;
    if (qobject_cast<const QRadioButton*>(w)) return xcRadioButton;
    if (const auto* button = qobject_cast<const QPushButton*>(w)) return button->icon().isNull() ? xcButton : xcBitBtn;
    if (qobject_cast<const QToolButton*>(w)) return xcSpeedButton;
    if (qobject_cast<const QKeySequenceEdit*>(w)) return xcHotKey;
    if (qobject_cast<const QProgressBar*>(w)) return xcProgressBar;
    if (qobject_cast<const QGroupBox*>(w)) return xcGroupBox;
    // An exact class match, since labels, scroll areas and others derive from QFrame and a cast
    // would take them for panels.
    if (w->metaObject() == &QFrame::staticMetaObject) return xcPanel;
    return std::nullopt;
}

// Where a widget sits is tested before what it is: a plain QFrame used as a tab page counts as a
// tab sheet, not as a panel. Null gives no kind, which covers widgets without a parent.
std::optional<TXPContainer> TXPMenu::ContainerKind(const QWidget* w) {
    if (!w) return std::nullopt;
    if (w->isWindow()) return xccForm;
    const QWidget* parent = w->parentWidget();
    if (const auto* window = qobject_cast<const QMainWindow*>(parent); window && window->centralWidget() == w)
        return xccForm;
    // A tab page's parent is the stack inside the QTabWidget; a page of a stack standing alone
    // does not match here.
    if (qobject_cast<const QStackedWidget*>(parent) && qobject_cast<const QTabWidget*>(parent->parentWidget()))
        return xccTabSheet;
    // The content of a scroll area is a child of its viewport, so the area is two levels up.
    if (parent && qobject_cast<const QScrollArea*>(parent->parentWidget())) return xccScrollBox;
    if (qobject_cast<const QToolBar*>(w)) return xccToolbar;
    if (qobject_cast<const QGroupBox*>(w)) return xccGroupBox;
    if (w->metaObject() == &QFrame::staticMetaObject) return xccPanel;
    return std::nullopt;
}

// Both bits are needed: a QPushButton without an icon in a group box takes bit 13 (xcButton) of
// controls and bit 7 (xccGroupBox) of containers. Just the direct parent counts, so a control
// inside a plain QWidget of no known kind stays as it is even with full sets.
bool TXPMenu::Restyles(const QWidget* widget, TXPContainers containers, TXPControls controls) {
    const auto kind = ControlKind(widget);
    // Menus are drawn apart: the main menu by its own rule, pop-up menus not at all.
    if (!kind || *kind == xcMainMenu || *kind == xcPopupMenu || !HasBit(controls, *kind)) return false;
    const auto container = ContainerKind(widget->parentWidget());
    return container && HasBit(containers, *container);
}

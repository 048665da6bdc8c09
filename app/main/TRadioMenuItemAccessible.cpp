// A menu item that is one choice of several, as a screen reader hears it; see the header.
#include "app/main/TRadioMenuItemAccessible.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QStyle>
#include <QWindow>

#include <memory>

namespace {

// The caption as read: "&&" is one '&', a single '&' only marks the Alt letter.
QString WithoutMnemonic(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (++i == caption.size()) break;
        }
        shown += caption[i];
    }
    return shown;
}

// The letter after the first single '&', or a null character when there is none.
QChar MnemonicLetter(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1];
        ++i;
    }
    return QChar();
}

void TellChecked(QAction* action) {
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(action, changed);
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* RadioMenuItemFactory(const QString& key, QObject* object) {
    if (key != QLatin1String("QAction")) return nullptr;
    auto* action = qobject_cast<QAction*>(object);
    if (action == nullptr || !TRadioMenuItemAccessible::IsRadioItem(action)) return nullptr;
    // Qt's menu items tell no change of their check mark; a reader learns it from this event. A
    // command may move the marks back and forth before it settles: told once the events are
    // handled, and only when the mark is not the one told last.
    auto told = std::make_shared<bool>(action->isChecked());
    QObject::connect(
        action, &QAction::toggled, action,
        [action, told] {
            if (action->isChecked() == *told) return;
            *told = action->isChecked();
            TellChecked(action);
        },
        Qt::QueuedConnection);
    return new TRadioMenuItemAccessible(action);
}

}  // namespace

void TRadioMenuItemAccessible::Install() {
    static const bool installed = [] {
        QAccessible::installFactory(&RadioMenuItemFactory);
        return true;
    }();
    (void)installed;
}

bool TRadioMenuItemAccessible::IsRadioItem(const QAction* action) {
    const QActionGroup* group = action->actionGroup();
    if (!action->isCheckable() || group == nullptr || !group->isExclusive()) return false;
    for (const QObject* shownIn : action->associatedObjects())
        if (qobject_cast<const QMenu*>(shownIn) != nullptr) return true;
    return false;
}

TRadioMenuItemAccessible::TRadioMenuItemAccessible(QAction* action) : FAction(action) {}

QMenu* TRadioMenuItemAccessible::Menu() const {
    if (!FAction) return nullptr;
    for (QObject* shownIn : FAction->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(shownIn)) return menu;
    return nullptr;
}

bool TRadioMenuItemAccessible::isValid() const { return Menu() != nullptr; }

QObject* TRadioMenuItemAccessible::object() const { return FAction; }

QWindow* TRadioMenuItemAccessible::window() const {
    QMenu* menu = Menu();
    if (menu == nullptr) return nullptr;
    if (QWindow* own = menu->windowHandle()) return own;
    const QWidget* native = menu->nativeParentWidget();
    return native != nullptr ? native->windowHandle() : nullptr;
}

QAccessibleInterface* TRadioMenuItemAccessible::childAt(int, int) const { return nullptr; }

QAccessibleInterface* TRadioMenuItemAccessible::parent() const { return QAccessible::queryAccessibleInterface(Menu()); }

QAccessibleInterface* TRadioMenuItemAccessible::child(int) const { return nullptr; }

int TRadioMenuItemAccessible::childCount() const { return 0; }

int TRadioMenuItemAccessible::indexOfChild(const QAccessibleInterface*) const { return -1; }

QString TRadioMenuItemAccessible::text(QAccessible::Text t) const {
    if (!FAction) return {};
    switch (t) {
    case QAccessible::Name: return WithoutMnemonic(FAction->text());
    case QAccessible::Accelerator: {
        if (!FAction->shortcut().isEmpty()) return FAction->shortcut().toString();
        const QChar letter = MnemonicLetter(FAction->text());
        if (letter.isNull()) return {};
        // Read as Qt reads the Alt letters of the other menu items.
        return QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(letter.toUpper().unicode()))).toString();
    }
    default: return {};
    }
}

void TRadioMenuItemAccessible::setText(QAccessible::Text, const QString&) {}

QRect TRadioMenuItemAccessible::rect() const {
    QMenu* menu = Menu();
    if (menu == nullptr) return {};
    return menu->actionGeometry(FAction).translated(menu->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role TRadioMenuItemAccessible::role() const { return QAccessible::RadioButton; }

QAccessible::State TRadioMenuItemAccessible::state() const {
    QAccessible::State s;
    QMenu* menu = Menu();
    if (menu == nullptr) {
        s.invisible = true;
        return s;
    }
    if (!menu->testAttribute(Qt::WA_WState_Visible) || !FAction->isVisible()) s.invisible = true;
    if (menu->activeAction() == FAction) s.focused = true;
    if (menu->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, menu)) s.hotTracked = true;
    if (!FAction->isEnabled()) s.disabled = true;
    s.checkable = true;
    s.checked = FAction->isChecked();
    return s;
}

void* TRadioMenuItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

// Chosen as any menu item is chosen: "Press" triggers the action, and the group moves the check mark.
QStringList TRadioMenuItemAccessible::actionNames() const {
    if (!FAction) return {};
    return {pressAction()};
}

void TRadioMenuItemAccessible::doAction(const QString& actionName) {
    if (!FAction || !FAction->isEnabled() || actionName != pressAction()) return;
    FAction->trigger();
}

QStringList TRadioMenuItemAccessible::keyBindingsForAction(const QString&) const {
    // The bridge then offers the Accelerator text: the Alt letter.
    return {};
}

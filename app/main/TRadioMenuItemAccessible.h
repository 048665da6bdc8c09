#pragma once
// What a screen reader hears of a menu item that is one choice of several ("Обычный" and "Office XP").
// Qt reports every menu item as a plain menu item, and Qt 6.4's AT-SPI bridge maps no role of Qt's to a
// radio menu item: a checkable action of an exclusive group shown in a menu is reported here as a radio
// button, the one radio role the bridge knows, with its checked state, and tells the reader when that
// state changes. Otherwise it is read and used as Qt's own menu item: its name without the '&', its
// Alt letter, "Press" to choose it, its place and its state in the open menu.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

class QAction;
class QMenu;

class TRadioMenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Makes Qt ask us first for the interface of every action; once per program is enough, and it
    // must come before anything asks for the items (their first interface is kept for their life).
    static void Install();
    // A checkable action of an exclusive group, shown in a menu.
    static bool IsRadioItem(const QAction* action);

    explicit TRadioMenuItemAccessible(QAction* action);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QMenu* Menu() const;

    QPointer<QAction> FAction;
};

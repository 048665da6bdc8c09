#pragma once
// XPMenu1: our own drawing of the main window in the Office XP manner. The menu items are always
// drawn by us (icon column, Tahoma 8 points, flat drop-down border; the menu bar is left to the
// system). Which other controls are drawn flat is decided by two sets: a control is restyled when
// its kind is in XPControls and its parent's kind is in XPContainers.
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>

class QMenu;
class QStyle;
class QWidget;

enum TXPContainer : int {
    xccForm,
    xccFrame,
    xccToolbar,
    xccCoolbar,
    xccControlbar,
    xccPanel,
    xccScrollBox,
    xccGroupBox,
    xccTabSheet,
    xccPageScroller,
};
using TXPContainers = std::uint16_t;  // bit n is member n

enum TXPControl : int {
    xcMainMenu,
    xcPopupMenu,
    xcToolbar,
    xcControlbar,
    xcCombo,
    xcListBox,
    xcEdit,
    xcMaskEdit,
    xcMemo,
    xcRichEdit,
    xcMiscEdit,
    xcCheckBox,
    xcRadioButton,
    xcButton,
    xcBitBtn,
    xcSpeedButton,
    xcUpDown,
    xcPanel,
    xcGroupBox,
    xcTreeView,
    xcListView,
    xcProgressBar,
    xcHotKey,
};
using TXPControls = std::uint32_t;  // bit n is member n

class TXPMenu : public QObject {
    Q_OBJECT

public:
    static constexpr TXPContainers AllContainers = 0x3FF;  // all ten kinds
    static constexpr TXPControls AllControls = 0x7FFFFF;   // all 23 kinds
    static constexpr int IconWidth = 24;

    // Drawing starts with Activate, once every component of the form exists.
    explicit TXPMenu(QWidget* form);
    ~TXPMenu() override;

    bool Active() const { return FActive; }
    void Activate();

    TXPContainers XPContainers() const { return FContainers; }
    TXPControls XPControls() const { return FControls; }
    // An unchanged value does nothing; a new one withdraws the drawing from the whole form and
    // applies it again under the new sets, so the open window changes at once.
    void SetXPContainers(TXPContainers value);
    void SetXPControls(TXPControls value);

    // The menu font: the form's own face, so that menus and window read as one (a fixed face of
    // their own, "Tahoma" by name, came out wider than the window's on machines without it).
    QFont MenuFont() const;
    // The kind of a control or of a container, when it is one that the sets name.
    static std::optional<TXPControl> ControlKind(const QWidget* widget);
    static std::optional<TXPContainer> ContainerKind(const QWidget* widget);
    // Whether the drawing applies to this widget under the given sets.
    static bool Restyles(const QWidget* widget, TXPContainers containers, TXPControls controls);

    // The styles in use, for whoever needs to tell what is drawn how.
    QStyle* MenuStyle() const;
    QStyle* FlatStyle() const;

private:
    void Apply();
    void Withdraw();
    QList<QMenu*> MainMenus() const;

    QWidget* FForm;
    bool FActive = false;
    TXPContainers FContainers = AllContainers;
    TXPControls FControls = AllControls;
    QStyle* FMenuStyle;
    QStyle* FFlatStyle;
    QList<QPointer<QWidget>> FStyled;
    QList<QPointer<QMenu>> FMenus;
};

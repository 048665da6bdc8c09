// The keys that reach the menu bar; see the header.
#include "app/main/TMenuBarKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStyle>

TMenuBarKeys::TMenuBarKeys(QWidget* window, QMenuBar* menuBar) : QObject(window), FWindow(window), FMenuBar(menuBar) {
    qApp->installEventFilter(this);
}

bool TMenuBarKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only the keys of this window while no other window (a box, a menu) has them.
    if (widget == nullptr || widget->window() != FWindow || QApplication::activePopupWidget() != nullptr ||
        QApplication::activeModalWidget() != nullptr)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::MouseButtonPress) {
        FAltAlone = false;
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress) {
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            FAltAlone = false;
            OpenFirstMenu();
            return true;
        }
        // X11 gives the press of Alt without the Alt modifier, other systems with it.
        FAltAlone = key->key() == Qt::Key_Alt && !key->isAutoRepeat() && (key->modifiers() & ~Qt::AltModifier) == 0;
        return QObject::eventFilter(watched, event);
    }
    // The release of an Alt that was pressed on its own.
    const bool styleDoesIt = FWindow->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, FMenuBar) != 0;
    if (key->key() == Qt::Key_Alt && FAltAlone && !key->isAutoRepeat() && !styleDoesIt) {
        FAltAlone = false;
        OpenFirstMenu();
        return true;
    }
    if (key->key() != Qt::Key_Alt) FAltAlone = false;
    return QObject::eventFilter(watched, event);
}

void TMenuBarKeys::OpenFirstMenu() {
    for (QAction* action : FMenuBar->actions()) {
        if (action->isVisible() && action->isEnabled() && action->menu() != nullptr) {
            FMenuBar->setActiveAction(action);
            return;
        }
    }
}

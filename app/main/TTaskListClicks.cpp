// Starts the in-place edit of the task list by a single click on the selected line; see the header.
#include "app/main/TTaskListClicks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

TTaskListClicks::TTaskListClicks(QTreeWidget* list, std::function<void()> onDoubleClick)
    : QObject(list), FList(list), FViewport(list->viewport()), FOnDoubleClick(std::move(onDoubleClick)) {
    FEditDelay.setSingleShot(true);
    connect(&FEditDelay, &QTimer::timeout, this, &TTaskListClicks::StartEdit);
    FViewport->installEventFilter(this);
    list->installEventFilter(this);
}

bool TTaskListClicks::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a line shows its text, as the double click does (an open edit takes Enter itself).
    if (watched == FList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier &&
            !Editing() && FList->currentIndex().isValid()) {
            FList->selectionModel()->select(FList->currentIndex(), QItemSelectionModel::ClearAndSelect);
            if (FOnDoubleClick) FOnDoubleClick();
            return true;
        }
    }
    if (watched != FViewport) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        FEditDelay.stop();
        FPressed = QPersistentModelIndex();
        const QModelIndex at = FList->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier && at.isValid() &&
            FList->selectionModel()->isSelected(at) && FList->currentIndex() == at) {
            FPressed = at;
            FPressedCheck = at.data(Qt::CheckStateRole).toInt();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = FList->indexAt(mouse->position().toPoint());
        if (FPressed.isValid() && mouse->button() == Qt::LeftButton && at == FPressed) {
            FToEdit = FPressed;
            FEditDelay.start(QApplication::doubleClickInterval());
        }
        FPressed = QPersistentModelIndex();
        break;
    }
    case QEvent::MouseButtonDblClick:
        FEditDelay.stop();
        FPressed = QPersistentModelIndex();
        if (FOnDoubleClick) FOnDoubleClick();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

bool TTaskListClicks::Editing() const {
    // An open in-place editor is a child of the viewport and has the keyboard.
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus != FViewport && FViewport->isAncestorOf(focus);
}

void TTaskListClicks::StartEdit() {
    // The line may have gone (a reload), lost the selection or been ticked by the click meanwhile.
    if (!FToEdit.isValid() || FList->currentIndex() != FToEdit || !FList->selectionModel()->isSelected(FToEdit) ||
        FToEdit.data(Qt::CheckStateRole).toInt() != FPressedCheck || Editing() ||
        FList->editTriggers() == QAbstractItemView::NoEditTriggers)  // a database that cannot be saved
        return;
    FList->edit(FToEdit);
}

// Tells a screen reader the current task when the task list gets the focus; see the header.
#include "app/main/TTaskListFocus.h"

#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QTimer>
#include <QTreeWidget>

TTaskListFocus::TTaskListFocus(QTreeWidget* list) : QObject(list), FList(list) { list->installEventFilter(this); }

bool TTaskListFocus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FList && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
        // After the list has handled the focus and told its own event.
        QTimer::singleShot(0, this, &TTaskListFocus::TellCurrentLine);
    return QObject::eventFilter(watched, event);
}

void TTaskListFocus::TellCurrentLine() {
    if (!FList->hasFocus() || FList->topLevelItemCount() == 0) return;
    QTreeWidgetItem* line = FList->currentItem();
    if (line == nullptr) {
        line = FList->topLevelItem(0);
        FList->setCurrentItem(line, 0, QItemSelectionModel::NoUpdate);
    }
    if (!QAccessible::isActive()) return;
    // The reader counts the list's cells row by row after one row for the header, shown or not; the
    // lines are the list's top-level rows.
    const int row = FList->indexOfTopLevelItem(line);
    const int column = qMax(0, FList->currentColumn());
    QAccessibleEvent told(FList, QAccessible::Focus);
    told.setChild((row + 1) * FList->columnCount() + column);
    QAccessible::updateAccessibility(&told);
}

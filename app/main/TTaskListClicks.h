#pragma once
// The mouse gestures of the task list. A click on the line that is already selected starts the in-place
// edit of its caption, but only once the double-click time has passed without a second click: a double
// click shows the task's text and must not leave an edit open behind the box it shows. The list's own
// delayed edit cannot be told apart from the double click, so it is off and this filter starts the edit.
// Enter on a line does what the double click does.
#include <QObject>
#include <QPersistentModelIndex>
#include <QTimer>

#include <functional>

class QTreeWidget;
class QWidget;

class TTaskListClicks : public QObject {
    Q_OBJECT

public:
    // onDoubleClick runs for every double click in the list, on a line or below the lines.
    TTaskListClicks(QTreeWidget* list, std::function<void()> onDoubleClick);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartEdit();
    bool Editing() const;

    QTreeWidget* FList;
    // Kept apart: events still reach the filter while the list is being destroyed, when it is no longer a
    // scroll area to ask for its viewport.
    QWidget* FViewport;
    std::function<void()> FOnDoubleClick;
    QTimer FEditDelay;
    QPersistentModelIndex FPressed;  // the selected line the button went down on, else invalid
    int FPressedCheck = 0;           // its check state then: a click on the box ticks, it does not edit
    QPersistentModelIndex FToEdit;
};

#pragma once
// What a screen reader hears on entering the task list. The list tells the reader about its current line
// only when the current line changes, and before the list's own focus event, so a reader that comes back
// to the list, or takes the list's event last, names the list and not the task the keys act on. This
// filter gives the list a current line when it has none and, once the list has told its own focus, tells
// the current line's.
#include <QObject>

class QTreeWidget;

class TTaskListFocus : public QObject {
    Q_OBJECT

public:
    explicit TTaskListFocus(QTreeWidget* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TellCurrentLine();

    QTreeWidget* FList;
};

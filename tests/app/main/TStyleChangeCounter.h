#pragma once
// Counts the style changes of the widgets it is installed on as an event filter: a style command that
// restyles nothing on screen must leave the count at zero.
#include <QEvent>
#include <QObject>

class TStyleChangeCounter : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StyleChange) ++Count;
        return QObject::eventFilter(watched, event);
    }
};

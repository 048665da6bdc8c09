#pragma once
// F10, and Alt pressed and let go on its own, take the keyboard to the menu bar, as desktop programs do:
// the first menu opens and the arrow keys go on from there. Styles that do this themselves (Windows) are
// left to it for Alt.
#include <QObject>

class QMenuBar;
class QWidget;

class TMenuBarKeys : public QObject {
    Q_OBJECT

public:
    // Watches the keys that reach `window` or any of its controls.
    TMenuBarKeys(QWidget* window, QMenuBar* menuBar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenFirstMenu();

    QWidget* FWindow;
    QMenuBar* FMenuBar;
    bool FAltAlone = false;  // Alt is down and no other key or click came since
};

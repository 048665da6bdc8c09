#pragma once
// What the window tests share: a sandbox of their own, a recorder that answers every message box, and the
// main window made as the program makes it; dropped in the reverse order. Also the user's ways of adding a
// task: straight into the fields, or typed key by key and clicked with the mouse.
#include "TMessageRecorder.h"
#include "TestSandbox.h"
#include "app/main/TfrmMain.h"

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

class TWindowTest : public QObject {
protected:
    enum class TShown {
        Exposed,  // on the screen
        Active,   // on the screen and holding the keyboard
    };

    // The sandbox and, unless told not to, the recorder; false when the sandbox could not be made.
    bool OpenSandbox(bool recordBoxes = true);
    // The main window with FormCreate run, shown and waited for. The boxes of its start stay recorded.
    bool StartWindow(TShown shown);
    // The window, the recorder and the sandbox, in that order.
    void CloseAll();

    // Fills the add page's fields and clicks its button.
    void Add(const QString& program, const QString& text);
    // The same through the add page: the program and text typed as key presses, the button clicked with the
    // mouse; focusProgram first gives the program field the focus, as a click into it would.
    void AddTyped(const QString& program, const QString& text, bool focusProgram = false);
    // Types text as key presses; Cyrillic letters have no key codes of their own, only their text.
    static void Type(QWidget* widget, const QString& text);

    std::unique_ptr<TestSandbox> FSandbox;
    std::unique_ptr<TMessageRecorder> FBoxes;
    std::unique_ptr<TfrmMain> FWindow;
};

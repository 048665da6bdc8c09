#pragma once
// The program's start and end, in one place: the entry runs it, and the start-up benchmarks time the
// very same steps, so that a figure measured there is the figure of the program.
#include <functional>
#include <memory>

class QApplication;
class TfrmAbout;
class TfrmMain;

// What the application needs before the first window: its title, and Qt's own texts in Russian.
void SetUpApplication(QApplication& app);

// The two windows from start-up to tear-down. Made: the main window, its creation handler run through
// the guard (a failure there shows the error box and the start goes on, as it does for an event), then
// the About window, owned by the main window; frmMain and frmAbout point at them. Destroyed: the About
// window first, then the main window, with the references cleared before each goes.
class TProgramWindows {
public:
    TProgramWindows();
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

    TfrmMain& Main() const { return *FMain; }
    TfrmAbout& About() const { return *FAbout; }

private:
    std::unique_ptr<TfrmMain> FMain;
    std::unique_ptr<TfrmAbout> FAbout;
};

// The program's run once the application is set up: the windows, the main window shown, the event loop
// until it ends, the tear-down. Returns the event loop's exit code. `shown`, when given, is called once
// the main window is shown and before the loop starts (the start-up probe ends the run from there).
int RunProgram(const std::function<void(TfrmMain&)>& shown = {});

// The program's own start, ended as soon as the first program's tasks are listed and the window has
// been shown: what the user waits for, timed from outside as a whole process (bench/compare.sh).
// It runs the program's own start-up (RunProgram), in the current folder, on the Ordelin.dat found there.
#include "app/main/ProgramStart.h"
#include "app/main/TMessageBoxes.h"
#include "app/main/TfrmMain.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

int main(int argc, char* argv[]) {
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    SetUpApplication(app);
    // Nobody is there to close a box: a start without programs asks for a name, and that box is
    // counted instead of shown.
    int boxes = 0;
    TMessageBoxes::SetHook([&boxes](const TMessageRecord&) { ++boxes; });
    int listed = 0;
    const int code = RunProgram([&app, &listed](TfrmMain& window) {
        // Leave once the window's first events have been handled.
        QTimer::singleShot(0, &app, [&window, &listed] {
            listed = window.lstText->topLevelItemCount();
            QApplication::quit();
        });
    });
    TMessageBoxes::SetHook({});
    // The caller checks that the tasks were really listed.
    std::printf("listed %d boxes %d\n", listed, boxes);
    return code;
}

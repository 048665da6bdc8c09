// The program entry: the application, then the program's run (app/main/ProgramStart.h) until the
// main window closes.
#include "app/main/ProgramStart.h"

#include "platform/Display.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    // Without a display Qt would stop with a terse message of its own; say what to do instead.
    if (!ordelin::platform::HasDisplay()) {
        std::fprintf(stderr,
                     "Ordelin is a desktop program and found no display (DISPLAY is not set).\n"
                     "To run it without a screen, give it a virtual one:\n"
                     "  xvfb-run -a %s\n",
                     argc > 0 ? argv[0] : "Ordelin");
        return 1;
    }
    // The program takes no arguments; Qt gets none to read either.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    SetUpApplication(app);
    return RunProgram();
}

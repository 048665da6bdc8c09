// The program entry: the application, then the program's run (app/main/ProgramStart.h) until the
// main window closes.
#include "app/main/ProgramStart.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {
#ifndef _WIN32
// Without a display Qt would stop with a terse message of its own; say what to do instead.
bool HasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}
#endif
}  // namespace

int main(int argc, char* argv[]) {
#ifndef _WIN32
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "Ordelin is a desktop program and found no display (DISPLAY is not set).\n"
                     "To run it without a screen, give it a virtual one:\n"
                     "  xvfb-run -a %s\n",
                     argc > 0 ? argv[0] : "Ordelin");
        return 1;
    }
#endif
    // The program takes no arguments; Qt gets none to read either.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    SetUpApplication(app);
    return RunProgram();
}

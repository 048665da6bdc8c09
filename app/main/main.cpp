// The program entry: the application, the main window (its creation handler included), the About
// window, then the event loop until the main window closes.
#include "app/main/FormReferences.h"
#include "app/main/TQtTranslation.h"
#include "app/main/TfrmMain.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef ORDELIN_HAVE_ABOUT
#include "app/about/TfrmAbout.h"
#else
#include <QDialog>
#endif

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
    // The application title. Not set as Qt's display name too: X11 would append it to every window
    // caption ("О программе — Ordelin").
    QApplication::setApplicationName(QStringLiteral("Ordelin"));
    TQtTranslation::Install(app);

    auto mainWindow = std::make_unique<TfrmMain>();
    frmMain = mainWindow.get();
    mainWindow->RunGuarded(&TfrmMain::FormCreate);

#ifdef ORDELIN_HAVE_ABOUT
    auto about = std::make_unique<TfrmAbout>(frmMain);
#else
    auto about = std::make_unique<QDialog>(frmMain);
#endif
    frmAbout = about.get();

    mainWindow->show();
    const int exitCode = QApplication::exec();

    frmAbout = nullptr;
    about.reset();
    frmMain = nullptr;
    mainWindow.reset();
    return exitCode;
}

// The program's own start, ended as soon as the first program's tasks are listed and the window has
// been shown: what the user waits for, timed from outside as a whole process (bench/compare.sh).
// It runs in the current folder, on the Ordelin.dat found there.
#include "app/main/FormReferences.h"
#include "app/main/TMessageBoxes.h"
#include "app/main/TQtTranslation.h"
#include "app/main/TfrmMain.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

#ifdef ORDELIN_HAVE_ABOUT
#include "app/about/TfrmAbout.h"
#else
#include <QDialog>
#endif

int main(int argc, char* argv[]) {
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Ordelin"));
    TQtTranslation::Install(app);
    // Nobody is there to close a box: a start without programs asks for a name, and that box is
    // counted instead of shown.
    int boxes = 0;
    TMessageBoxes::SetHook([&boxes](const TMessageRecord&) { ++boxes; });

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
    // Leave once the window's first events have been handled.
    QTimer::singleShot(0, &app, &QApplication::quit);
    const int code = QApplication::exec();
    const int listed = mainWindow->lstText->topLevelItemCount();
    frmAbout = nullptr;
    about.reset();
    frmMain = nullptr;
    mainWindow.reset();
    TMessageBoxes::SetHook({});
    // The caller checks that the tasks were really listed.
    std::printf("listed %d boxes %d\n", listed, boxes);
    return code;
}

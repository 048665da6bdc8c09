#include "app/main/ProgramStart.h"

#include "app/about/TfrmAbout.h"
#include "app/main/FormReferences.h"
#include "app/main/TQtTranslation.h"
#include "app/main/TfrmMain.h"

#include <QApplication>

void SetUpApplication(QApplication& app) {
    // Not set as Qt's display name too: X11 would append it to every window caption
    // ("О программе — Ordelin").
    QApplication::setApplicationName(QStringLiteral("Ordelin"));
    TQtTranslation::Install(app);
}

TProgramWindows::TProgramWindows() : FMain(std::make_unique<TfrmMain>()) {
    frmMain = FMain.get();
    FMain->RunGuarded(&TfrmMain::FormCreate);
    FAbout = std::make_unique<TfrmAbout>(FMain.get());
    frmAbout = FAbout.get();
}

TProgramWindows::~TProgramWindows() {
    frmAbout = nullptr;
    FAbout.reset();
    frmMain = nullptr;
    FMain.reset();
}

int RunProgram(const std::function<void(TfrmMain&)>& shown) {
    TProgramWindows windows;
    windows.Main().show();
    if (shown) shown(windows.Main());
    return QApplication::exec();
}

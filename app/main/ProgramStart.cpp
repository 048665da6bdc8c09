#include "app/main/ProgramStart.h"

#include "app/about/TfrmAbout.h"
#include "app/main/FormReferences.h"
#include "app/main/TMessageBoxes.h"
#include "app/main/TQtTranslation.h"
#include "app/main/TSingleInstance.h"
#include "app/main/TfrmMain.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskMessages.h"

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
    // One window per database: a second start brings the first to the front and touches nothing.
    TSingleInstance instance(TTaskStore::DatabasePath());
    switch (instance.Start()) {
    case TSingleInstance::TStart::First: break;
    case TSingleInstance::TStart::Raised: return 0;
    case TSingleInstance::TStart::Unreachable:
        TMessageBoxes::ShowMessage(nullptr, QString::fromUtf8(TaskMessages::AlreadyOpen));
        return 1;
    }
    TProgramWindows windows;
    instance.OnRaise = [&windows] {
        TfrmMain& window = windows.Main();
        if (window.isMinimized()) window.showNormal();
        window.raise();
        window.activateWindow();
    };
    windows.Main().show();
    if (shown) shown(windows.Main());
    return QApplication::exec();
}

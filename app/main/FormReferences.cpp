#include "app/main/FormReferences.h"

TfrmMain* frmMain = nullptr;
TAboutWindow* frmAbout = nullptr;

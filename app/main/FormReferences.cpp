/*
 * Holds the two program-wide window pointers, null until TProgramWindows fills them.
 */
#include "app/main/FormReferences.h"

TfrmMain* frmMain = nullptr;
TfrmAbout* frmAbout = nullptr;

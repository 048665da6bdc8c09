#pragma once
// The two windows, reachable program-wide from start-up to exit.
class TfrmMain;
#ifdef ORDELIN_HAVE_ABOUT
class TfrmAbout;
using TAboutWindow = TfrmAbout;
#else
class QDialog;
using TAboutWindow = QDialog;
#endif

extern TfrmMain* frmMain;
extern TAboutWindow* frmAbout;

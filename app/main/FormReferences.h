#pragma once
// The two windows, reachable program-wide from start-up to exit (set by TProgramWindows).
class TfrmAbout;
class TfrmMain;

extern TfrmMain* frmMain;
extern TfrmAbout* frmAbout;

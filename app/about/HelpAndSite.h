#pragma once
// The "Справка" and "Сайт программы" commands: both hand their target to the desktop's "open" and return
// at once. Nothing is reported when nothing opens.

#include <functional>
#include <string>

class QWidget;

// Opens a file name (looked up in the current directory) or a web address. `owner` is the window that any
// message of the desktop's own belongs to; `show` is false for targets that open in another program's
// window (the web site), true for the help.
using DesktopOpener = std::function<void(QWidget* owner, const std::string& target, bool show)>;

// The help file's name; it carries no folder, so it is looked up in the current directory.
inline constexpr const char* kHelpFileName = "Ordelin.chm";

// Menu "Справка": opens "Ordelin.chm" of the current directory.
void OpenHelpFile(QWidget* owner);
// Menu "Сайт программы": opens the maker's web site.
void OpenMakerSite(QWidget* owner);

// The opener in use; tests put a recording one in. An empty function brings back the desktop's own.
void SetDesktopOpener(DesktopOpener opener);
// The desktop's own opener: ShellExecuteA on Windows, QDesktopServices elsewhere.
void OpenWithDesktop(QWidget* owner, const std::string& target, bool show);

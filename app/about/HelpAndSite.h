#pragma once
// The "Справка" and "Сайт программы" commands: both hand their target to the desktop's "open" and return
// at once, with what to tell the user when nothing could take it.

#include <functional>
#include <string>

class QWidget;

// Opens a file name (looked up in the current directory) or a web address. `owner` is the window that any
// message of the desktop's own belongs to; `show` is false for targets that open in another program's
// window (the web site), true for the help.
using DesktopOpener = std::function<void(QWidget* owner, const std::string& target, bool show)>;

// The help file's name; it carries no folder, so it is looked up in the current directory.
inline constexpr const char* kHelpFileName = "Ordelin.chm";
// The same help as plain HTML, beside it: its contents page.
inline constexpr const char* kHtmlHelpContents = "OrdelinHelp/contents.html";

// Menu "Справка" and F1: opens "Ordelin.chm" of the current directory. Where no program opens a CHM
// file (few Linux desktops have one), the HTML contents page of the current directory in the browser.
// Returns what to tell the user when nothing could be opened at all (Russian, with the help's folder);
// empty when the help was handed on.
std::string OpenHelpFile(QWidget* owner);
// Menu "Сайт программы": opens the maker's web site. Returns what to tell the user when no browser took
// it (Russian, with the address); empty when it was handed on.
std::string OpenMakerSite(QWidget* owner);

// The opener in use; tests put a recording one in. An empty function brings back the desktop's own.
void SetDesktopOpener(DesktopOpener opener);

// Whether a program is there to open a CHM file: on Windows always; elsewhere the desktop's handler of
// the CHM types is asked (xdg-mime). Tests put their own answer in; an empty function brings it back.
using ChmViewerCheck = std::function<bool()>;
void SetChmViewerCheck(ChmViewerCheck check);
// Tells whether the browser took a page; the desktop's own answer unless a test put one in.
using PageOpener = std::function<bool(QWidget* owner, const std::string& path)>;
void SetPageOpener(PageOpener opener);
// The desktop's own opener: ShellExecuteA on Windows, QDesktopServices elsewhere.
void OpenWithDesktop(QWidget* owner, const std::string& target, bool show);
// The same, telling whether the desktop took the target.
bool OpenedByDesktop(QWidget* owner, const std::string& target, bool show);

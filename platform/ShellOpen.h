#pragma once
// The Windows shell's "open" of a file or web address (ShellExecuteA). Other systems have no such shell
// here; the window side uses its toolkit's opener there.

#include <string>

enum class TShellOpenResult {
    sorOpened,        // the shell took the target
    sorFailed,        // the shell refused it (no such file, nothing registered to open it, ...)
    sorNotAvailable,  // no Windows shell on this system
};

// Whether this system has the Windows shell: there it opens help files and web addresses, CHM included.
#ifdef _WIN32
inline constexpr bool HasWindowsShell = true;
#else
inline constexpr bool HasWindowsShell = false;
#endif

// `ownerWindow` is the HWND that owns any message box of the shell's own (may be null); `show` selects
// SW_SHOW, otherwise SW_HIDE.
TShellOpenResult ShellOpen(void* ownerWindow, const std::string& target, bool show);

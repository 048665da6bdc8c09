#include "platform/ShellOpen.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

TShellOpenResult ShellOpen(void* ownerWindow, const std::string& target, bool show) {
    // Empty parameters and working directory: a bare file name is looked up in the current directory.
    HINSTANCE result =
        ShellExecuteA(static_cast<HWND>(ownerWindow), "open", target.c_str(), "", "", show ? SW_SHOW : SW_HIDE);
    // Values above 32 mean success; anything else is an error code.
    return reinterpret_cast<INT_PTR>(result) > 32 ? TShellOpenResult::sorOpened : TShellOpenResult::sorFailed;
}

#else

TShellOpenResult ShellOpen(void* /*ownerWindow*/, const std::string& /*target*/, bool /*show*/) {
    return TShellOpenResult::sorNotAvailable;
}

#endif

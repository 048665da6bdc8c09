#include "platform/FinalPath.h"

#include "platform/FileSystem.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

#include "platform/WideText.h"
#endif

namespace ordelin::platform {

#ifdef _WIN32

std::string FinalFilePath(const std::string& Path) noexcept {
    try {
        // Only a link at the file itself leads elsewhere: a folder's junction leaves the lock beside the same
        // file either way, and the path keeps the spelling the user gave.
        const DWORD attributes = GetFileAttributesW(ToWide(Path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return Path;
        // No access asked for: only the name is wanted, and no sharing mode of another program refuses it.
        HANDLE h = CreateFileW(ToWide(Path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return Path;
        std::vector<wchar_t> name(MAX_PATH + 1);
        DWORD n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
        if (n >= name.size()) {
            name.resize(n + 1);
            n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
        }
        CloseHandle(h);
        if (n == 0 || n >= name.size()) return Path;
        std::wstring wide(name.data(), n);
        // "\\?\C:\..." for a drive, "\\?\UNC\server\share\..." for a share: back to the usual spelling.
        if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0)
            wide = L"\\\\" + wide.substr(8);
        else if (wide.rfind(L"\\\\?\\", 0) == 0)
            wide = wide.substr(4);
        return FromWide(wide);
    } catch (...) {
        return Path;
    }
}

#else

std::string FinalFilePath(const std::string& Path) noexcept {
    try {
        return ResolveLinks(Path);
    } catch (...) {
        return Path;
    }
}

#endif

}  // namespace ordelin::platform

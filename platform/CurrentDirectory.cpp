#include "platform/CurrentDirectory.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/WideText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace ordelin::platform {

#ifdef _WIN32

std::string CurrentDirectory() {
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::wstring wide;
    while (true) {
        if (needed == 0) {
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "GetCurrentDirectoryW");
        }
        wide.resize(needed);
        const DWORD got = GetCurrentDirectoryW(needed, wide.data());
        if (got == 0) {
            needed = 0;
            continue;
        }
        if (got < needed) {
            wide.resize(got);
            break;
        }
        needed = got;  // the directory changed in between and grew; try again
    }
    // The system keeps the trailing separator of a drive root ("C:\") only, as we want.
    return FromWide(wide);
}

#else

std::string CurrentDirectory() {
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            throw std::system_error(errno, std::generic_category(), "getcwd");
        }
        buffer.resize(buffer.size() * 2);
    }
    std::string path(buffer.data());
    // getcwd never ends in a separator except for "/", but keep the promise explicit.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

#endif

}  // namespace ordelin::platform

#include "platform/FileFailure.h"

#include <cerrno>

#include "platform/FileError.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace ordelin::platform {

// On Windows a code is a GetLastError() value, except for an injected fault, which carries the errno
// value the tests give it; both are accepted there.

bool IsDiskFull(const FileError& Error) {
    const int code = Error.Code();
#ifdef _WIN32
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) return true;
#endif
#ifdef EDQUOT
    if (code == EDQUOT) return true;
#endif
    return code == ENOSPC;
}

bool IsWriteRefused(const FileError& Error) {
    const int code = Error.Code();
#ifdef _WIN32
    if (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT) return true;
#else
    if (code == EPERM) return true;
#endif
    return code == EACCES || code == EROFS;
}

}  // namespace ordelin::platform

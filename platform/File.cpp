/*
 * Wraps one system file handle or descriptor in a movable owner, with a Windows body and a POSIX
 * body that follow the same steps. The constructor opens the file, turns away what is not a
 * regular file and only then stores the handle; the other methods work on that handle and on the
 * position the system keeps for it. System failures go through ThrowFileError, which adds the
 * system's text for the code. Opening, writing, flushing and closing first ask FaultInjection
 * whether to fail, while reads, seeks, size queries and truncation do not. A caller that must know
 * its data arrived needs Flush and then Close, since the destructor drops close errors.
 */
#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/FaultInjection.h"
#include "platform/FileError.h"
#include "platform/WideText.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ordelin::platform {

// Windows has two number spaces, so FromErrno picks the text source: the same number means
// different things as a GetLastError() value and as an errno value. On POSIX each code is an errno
// value and the flag changes nothing.
void ThrowFileError(const std::string& Operation, const std::string& Path, int Code, bool FromErrno) {
#ifdef _WIN32
    if (!FromErrno) {
        wchar_t* text = nullptr;
        const DWORD n =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(Code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                           reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        // FormatMessageW returns 0 for a code it has no text for; the reason then becomes, for
        // code 1234, "system error 1234". The text is copied here because the buffer belongs to
        // LocalFree.
        std::wstring reason = n && text ? std::wstring(text, n) : L"system error " + std::to_wstring(Code);
        if (text) LocalFree(text);
        // System texts end in a full stop and a line break, which would spoil a one-line message:
        // "Access is denied.\r\n" becomes "Access is denied".
        while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L'.'))
            reason.pop_back();
        throw FileError(Operation, Path, Code, FromWide(reason));
    }
#else
    (void)FromErrno;
#endif
    throw FileError(Operation, Path, Code, std::generic_category().message(Code));
}

#ifdef _WIN32

namespace {
HANDLE H(void* h) { return static_cast<HANDLE>(h); }
}  // namespace

File::File(const std::string& Path, FileOpen Mode, FileShare Share, unsigned /*CreateMode*/) : FPath(Path) {
    const bool creates = Mode == FileOpen::CreateTruncate || Mode == FileOpen::CreateNew;
    const char* op = creates ? "Cannot create file" : "Cannot open file";
    // Checked before the system is asked, so a planned fault neither creates nor empties the file.
    // The planned number is an errno value, hence the true.
    if (const int e = FaultInjection::Check(FaultOp::Open)) ThrowFileError(op, Path, e, true);
    const DWORD access = Mode == FileOpen::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    DWORD share = 0;
    switch (Share) {
    case FileShare::DenyWrite: share = FILE_SHARE_READ; break;
    case FileShare::DenyAll: share = 0; break;
    case FileShare::All: share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE; break;
    }
    const DWORD disposition = Mode == FileOpen::CreateTruncate ? CREATE_ALWAYS
                              : Mode == FileOpen::CreateNew    ? CREATE_NEW
                                                               : OPEN_EXISTING;
    // A new file is made where nothing stands; a link there is opened as itself and so refused.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (Mode == FileOpen::CreateNew ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h = CreateFileW(ToWide(Path).c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) ThrowFileError(op, Path, static_cast<int>(GetLastError()));
    // A pipe or a device has a name too; it is no file to keep tasks in.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        // FHandle is still unset here, and a constructor that throws runs no destructor, so the
        // handle must be closed by hand.
        CloseHandle(h);
        throw FileError(op, Path, ERROR_BAD_FILE_TYPE, "not a regular file");
    }
    FHandle = h;
}

File::~File() {
    if (FHandle) CloseHandle(H(FHandle));
}

// The source is left with a null handle, so its destructor closes nothing and the handle keeps a
// single owner.
File::File(File&& other) noexcept : FHandle(std::exchange(other.FHandle, nullptr)), FPath(std::move(other.FPath)) {}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the handle and then store the closed value again.
    if (this != &other) {
        if (FHandle) CloseHandle(H(FHandle));
        FHandle = std::exchange(other.FHandle, nullptr);
        FPath = std::move(other.FPath);
    }
    return *this;
}

bool File::IsOpen() const noexcept { return FHandle != nullptr; }

std::size_t File::Read(void* Buffer, std::size_t Count) {
    auto* p = static_cast<char*>(Buffer);
    std::size_t done = 0;
    while (done < Count) {
        // ReadFile counts in 32 bits, so large requests go in pieces of at most 1 GiB. A plain
        // cast would turn a request for exactly 4 GiB into 0, which the loop would take for the
        // end of the file.
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(Count - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(H(FHandle), p + done, ask, &got, nullptr))
            ThrowFileError("Cannot read file", FPath, static_cast<int>(GetLastError()));
        // Success with zero bytes marks the end of the file; the caller sees it as a count smaller
        // than asked.
        if (got == 0) break;
        done += got;
    }
    return done;
}

void File::Write(const void* Buffer, std::size_t Count) {
    const auto* p = static_cast<const char*>(Buffer);
    std::vector<char> garbled;
    // One check per call, not per piece, so a write of several gigabytes still counts as one
    // operation in the plan.
    if (const int e = FaultInjection::Check(FaultOp::Write)) {
        if (e != FaultInjection::Corrupt) ThrowFileError("Cannot write file", FPath, e, true);
        garbled.assign(p, p + Count);
        // XOR with a non-zero value changes whatever byte stands there, for example 0x00 to 0x5A.
        // The caller's buffer is const, so the change is made in a copy; an empty write has no
        // byte to change.
        if (!garbled.empty()) garbled[0] = static_cast<char>(garbled[0] ^ 0x5A);
        p = garbled.data();
    }
    std::size_t done = 0;
    while (done < Count) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(Count - done, 1u << 30));
        DWORD put = 0;
        if (!WriteFile(H(FHandle), p + done, ask, &put, nullptr))
            ThrowFileError("Cannot write file", FPath, static_cast<int>(GetLastError()));
        // A success that moves nothing would keep the loop running for ever, so it is reported as
        // a full disk.
        if (put == 0) ThrowFileError("Cannot write file", FPath, ERROR_DISK_FULL);
        done += put;
    }
}

std::int64_t File::Seek(std::int64_t Offset, FileSeek Origin) {
    LARGE_INTEGER dist;
    dist.QuadPart = Offset;
    LARGE_INTEGER now;
    const DWORD how = Origin == FileSeek::Begin ? FILE_BEGIN : Origin == FileSeek::Current ? FILE_CURRENT : FILE_END;
    if (!SetFilePointerEx(H(FHandle), dist, &now, how))
        ThrowFileError("Cannot seek in file", FPath, static_cast<int>(GetLastError()));
    return now.QuadPart;
}

std::int64_t File::Position() const {
    LARGE_INTEGER zero;
    // A move by zero from the current place changes nothing and reports where the position is.
    zero.QuadPart = 0;
    LARGE_INTEGER now;
    if (!SetFilePointerEx(H(FHandle), zero, &now, FILE_CURRENT))
        ThrowFileError("Cannot seek in file", FPath, static_cast<int>(GetLastError()));
    return now.QuadPart;
}

bool File::IsSameFile(const File& Other) const {
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    // A closed file, or one the system cannot query, matches nothing: the answer is false and no
    // exception is thrown.
    if (!FHandle || !Other.FHandle || !GetFileInformationByHandle(H(FHandle), &a) ||
        !GetFileInformationByHandle(H(Other.FHandle), &b))
        return false;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

std::int64_t File::Size() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(H(FHandle), &size))
        ThrowFileError("Cannot read the size of file", FPath, static_cast<int>(GetLastError()));
    return size.QuadPart;
}

void File::Truncate(std::int64_t Length) {
    FILE_END_OF_FILE_INFO info;
    // The length is passed directly instead of through the file pointer, which is why the position
    // stays put.
    info.EndOfFile.QuadPart = Length;
    if (!SetFileInformationByHandle(H(FHandle), FileEndOfFileInfo, &info, sizeof info))
        ThrowFileError("Cannot resize file", FPath, static_cast<int>(GetLastError()));
}

void File::Flush() {
    if (const int e = FaultInjection::Check(FaultOp::Flush)) ThrowFileError("Cannot flush file", FPath, e, true);
    if (!FlushFileBuffers(H(FHandle))) ThrowFileError("Cannot flush file", FPath, static_cast<int>(GetLastError()));
}

void File::Close() {
    if (!FHandle) return;
    // The member is emptied before anything can throw, so neither the destructor nor a second
    // Close touches this handle again.
    HANDLE h = H(std::exchange(FHandle, nullptr));
    const int injected = FaultInjection::Check(FaultOp::Close);
    // Closed even when a fault is planned, so an injected failure leaks no handle.
    const BOOL ok = CloseHandle(h);
    if (injected) ThrowFileError("Cannot close file", FPath, injected, true);
    if (!ok) ThrowFileError("Cannot close file", FPath, static_cast<int>(GetLastError()));
}

#else  // POSIX

File::File(const std::string& Path, FileOpen Mode, FileShare /*Share*/, unsigned CreateMode) : FPath(Path) {
    const bool creates = Mode == FileOpen::CreateTruncate || Mode == FileOpen::CreateNew;
    const char* op = creates ? "Cannot create file" : "Cannot open file";
    if (const int e = FaultInjection::Check(FaultOp::Open)) ThrowFileError(op, Path, e);
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer, for ever. It is dropped again below.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (Mode) {
    case FileOpen::Read: flags |= O_RDONLY; break;
    case FileOpen::ReadWrite: flags |= O_RDWR; break;
    case FileOpen::CreateTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case FileOpen::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
    }
    int fd;
    do {
        // The mask lets only the nine permission bits through. The umask then applies: 0666 under
        // a umask of 022 gives 0644, while 0600 stays 0600. Without O_CREAT the mode is ignored.
        fd = ::open(Path.c_str(), flags, static_cast<mode_t>(CreateMode & 0777));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) ThrowFileError(op, Path, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close() may overwrite errno.
        const int e = errno;
        ::close(fd);
        ThrowFileError(op, Path, e);
    }
    // A folder opens read-only on POSIX; it is no file to read or write.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        // The open succeeded, so errno holds no reason; the code is supplied here.
        ThrowFileError(op, Path, EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError(op, Path, ENODEV, "not a regular file");
    }
    // The other status flags are read back and kept; only O_NONBLOCK is cleared.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    FFd = fd;
}

File::~File() {
    if (FFd >= 0) ::close(FFd);
}

File::File(File&& other) noexcept : FFd(std::exchange(other.FFd, -1)), FPath(std::move(other.FPath)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (FFd >= 0) ::close(FFd);
        FFd = std::exchange(other.FFd, -1);
        FPath = std::move(other.FPath);
    }
    return *this;
}

// Descriptor 0 is valid, so -1 marks a closed file and the test is not against zero.
bool File::IsOpen() const noexcept { return FFd >= 0; }

std::size_t File::Read(void* Buffer, std::size_t Count) {
    auto* p = static_cast<char*>(Buffer);
    std::size_t done = 0;
    while (done < Count) {
        const ssize_t got = ::read(FFd, p + done, Count - done);
        if (got < 0) {
            // A signal arrived before any byte was read; done is unchanged, so the same request is
            // repeated.
            if (errno == EINTR) continue;
            ThrowFileError("Cannot read file", FPath, errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void File::Write(const void* Buffer, std::size_t Count) {
    const auto* p = static_cast<const char*>(Buffer);
    std::vector<char> garbled;
    if (const int e = FaultInjection::Check(FaultOp::Write)) {
        if (e != FaultInjection::Corrupt) ThrowFileError("Cannot write file", FPath, e);
        garbled.assign(p, p + Count);
        if (!garbled.empty()) garbled[0] = static_cast<char>(garbled[0] ^ 0x5A);
        p = garbled.data();
    }
    std::size_t done = 0;
    while (done < Count) {
        // The system may accept only part: if 4 of 10 bytes go out, the next pass sends the
        // remaining 6 from p + 4.
        const ssize_t put = ::write(FFd, p + done, Count - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("Cannot write file", FPath, errno);
        }
        if (put == 0) ThrowFileError("Cannot write file", FPath, ENOSPC);
        done += static_cast<std::size_t>(put);
    }
}

std::int64_t File::Seek(std::int64_t Offset, FileSeek Origin) {
    const int how = Origin == FileSeek::Begin ? SEEK_SET : Origin == FileSeek::Current ? SEEK_CUR : SEEK_END;
    // Moving past the end is allowed and does not change the size; a position before the start
    // fails and throws.
    const off_t now = ::lseek(FFd, static_cast<off_t>(Offset), how);
    if (now < 0) ThrowFileError("Cannot seek in file", FPath, errno);
    return now;
}

std::int64_t File::Position() const {
    const off_t now = ::lseek(FFd, 0, SEEK_CUR);
    if (now < 0) ThrowFileError("Cannot seek in file", FPath, errno);
    return now;
}

bool File::IsSameFile(const File& Other) const {
    struct stat a, b;
    if (FFd < 0 || Other.FFd < 0 || ::fstat(FFd, &a) != 0 || ::fstat(Other.FFd, &b) != 0) return false;
    // An inode number is unique only within its device, so both must match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::int64_t File::Size() const {
    struct stat st;
    if (::fstat(FFd, &st) != 0) ThrowFileError("Cannot read the size of file", FPath, errno);
    return st.st_size;
}

void File::Truncate(std::int64_t Length) {
    int r;
    do {
        // The length is absolute, so repeating an interrupted call gives the same result.
        r = ::ftruncate(FFd, static_cast<off_t>(Length));
    } while (r != 0 && errno == EINTR);
    if (r != 0) ThrowFileError("Cannot resize file", FPath, errno);
}

void File::Flush() {
    if (const int e = FaultInjection::Check(FaultOp::Flush)) ThrowFileError("Cannot flush file", FPath, e);
    // Never retried: after a failed fsync the kernel may have dropped the dirty pages.
    if (::fsync(FFd) != 0) ThrowFileError("Cannot flush file", FPath, errno);
}

void File::Close() {
    if (FFd < 0) return;
    const int fd = std::exchange(FFd, -1);
    const int injected = FaultInjection::Check(FaultOp::Close);
    // The descriptor is gone after close() whatever it returns, so EINTR is not retried.
    const int r = ::close(fd);
    // A planned fault takes precedence over the real result of close().
    if (injected) ThrowFileError("Cannot close file", FPath, injected);
    if (r != 0 && errno != EINTR) ThrowFileError("Cannot close file", FPath, errno);
}

#endif

}  // namespace ordelin::platform

/*
 * Identifies the current version of a file by opening it once and gathering its identity, size,
 * time and closing bytes from that handle. The Windows and POSIX builds each define the same
 * function and take the same path: open, query, then read the tail. The query has to come first,
 * because the tail's length and offset are worked out from the size it reports. A missing path
 * returns the untouched default stamp, while other failures leave through ThrowFileError.
 */
#include "platform/FileStamp.h"

#include <algorithm>

#include "platform/FileError.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/WideText.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ordelin::platform {

#ifdef _WIN32

FileStamp TakeFileStamp(const std::string& Path, std::size_t TailBytes) {
    FileStamp stamp;
    // Full sharing lets others write, rename or delete the file meanwhile, and lets this open
    // succeed beside a writer that is already there.
    HANDLE h = CreateFileW(ToWide(Path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return stamp;
        ThrowFileError("Cannot open file", Path, static_cast<int>(error));
    }
    // Declared only once the handle is known to be good, so the throws below still close it.
    struct Closer {
        HANDLE H;
        ~Closer() { CloseHandle(H); }
    } closer{h};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info))
        ThrowFileError("Cannot query file", Path, static_cast<int>(GetLastError()));
    stamp.Exists = true;
    stamp.Regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && GetFileType(h) == FILE_TYPE_DISK;
    stamp.Device = info.dwVolumeSerialNumber;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // give 4294967301.
    stamp.Index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.Size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    stamp.Modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                               info.ftLastWriteTime.dwLowDateTime);
    const std::int64_t tail = std::min<std::int64_t>(stamp.Size, static_cast<std::int64_t>(TailBytes));
    stamp.Tail.resize(static_cast<std::size_t>(tail));
    if (tail > 0) {
        OVERLAPPED where{};
        // The read starts at this offset without a separate seek: size 100 and tail 22 give 78.
        const std::uint64_t offset = static_cast<std::uint64_t>(stamp.Size - tail);
        where.Offset = static_cast<DWORD>(offset);
        where.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(h, stamp.Tail.data(), static_cast<DWORD>(tail), &got, &where))
            ThrowFileError("Cannot read file", Path, static_cast<int>(GetLastError()));
        stamp.Tail.resize(got);
    }
    return stamp;
}

#else

FileStamp TakeFileStamp(const std::string& Path, std::size_t TailBytes) {
    FileStamp stamp;
    // Not blocking: a FIFO in the database's place must not hang the check.
    int fd;
    do {
        fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Only ENOENT counts as absence; a path that runs through a plain file (ENOTDIR) throws.
        if (errno == ENOENT) return stamp;
        ThrowFileError("Cannot open file", Path, errno);
    }
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) ThrowFileError("Cannot query file", Path, errno);
    stamp.Exists = true;
    stamp.Regular = S_ISREG(st.st_mode);
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.Index = static_cast<std::uint64_t>(st.st_ino);
    stamp.Size = static_cast<std::int64_t>(st.st_size);
    // 2 seconds and 5 nanoseconds become 2000000005.
    stamp.Modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (!stamp.Regular) return stamp;  // no tail to read; the load tells what it is
    const std::int64_t tail = std::min<std::int64_t>(stamp.Size, static_cast<std::int64_t>(TailBytes));
    stamp.Tail.resize(static_cast<std::size_t>(tail));
    std::size_t got = 0;
    // pread may deliver less than asked. With size 100 and tail 22, a first read of 10 bytes makes
    // the next one ask for 12 at offset 88.
    while (got < stamp.Tail.size()) {
        const ssize_t n = ::pread(fd, stamp.Tail.data() + got, stamp.Tail.size() - got,
                                  static_cast<off_t>(stamp.Size - tail) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowFileError("Cannot read file", Path, errno);
        // The file shrank after fstat; without this exit the loop would never end.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Drops the unread zero filler, which would otherwise count when stamps are compared.
    stamp.Tail.resize(got);
    return stamp;
}

#endif

}  // namespace ordelin::platform

#include "platform/DatabaseLock.h"

#include <chrono>
#include <thread>

#include "platform/PathText.h"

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

namespace {

// One byte each, far apart from nothing: the file stays empty, and a byte range may lie past its end.
unsigned long OffsetOf(LockRange range) { return range == LockRange::Instance ? 0ul : 1ul; }

enum class Attempt { Taken, Busy, Failed };

}  // namespace

DatabaseLock::DatabaseLock(std::string lockPath) : FPath(std::move(lockPath)) {}

std::string DatabaseLock::LockPathFor(const std::string& databasePath) {
    return FolderPartOf(databasePath) + "Ordelin.lock";
}

#ifdef _WIN32

DatabaseLock::~DatabaseLock() {
    if (FHandle) CloseHandle(FHandle);  // closing the handle releases its ranges
}

bool DatabaseLock::EnsureOpen() {
    if (FHandle) return true;
    const std::wstring path = ToWide(FPath);
    // Shared with everyone: other copies open the same file to lock their own ranges.
    HANDLE h =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool standing = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_NAME)
            FFailure = LockFailure::FolderMissing;
        else if (error == ERROR_WRITE_PROTECT || (!standing && error == ERROR_ACCESS_DENIED))
            FFailure = LockFailure::FolderReadOnly;
        else
            FFailure = LockFailure::Refused;
        return false;
    }
    FHandle = h;
    return true;
}

void DatabaseLock::CloseIfIdle() noexcept {
    if (FHeld == 0 && FHandle) {
        CloseHandle(FHandle);
        FHandle = nullptr;
    }
}

static Attempt TryRange(void* handle, LockRange range) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(OffsetOf(range));
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) return Attempt::Taken;
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Attempt::Busy : Attempt::Failed;
}

void DatabaseLock::Unlock(LockRange range) noexcept {
    if (!Holds(range)) return;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(OffsetOf(range));
    UnlockFileEx(FHandle, 0, 1, 0, &where);
    FHeld &= ~Bit(range);
    CloseIfIdle();
}

#else

DatabaseLock::~DatabaseLock() {
    if (FFd >= 0) ::close(FFd);  // closing the only descriptor of the description releases its ranges
}

namespace {

int OpenLockFile(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0660);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

bool DatabaseLock::EnsureOpen() {
    if (FFd >= 0) return true;
    // Never through a link: a planted one would have us create or lock a file elsewhere.
    constexpr int Flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    int fd = OpenLockFile(FPath, Flags | O_CREAT | O_EXCL);
    if (fd >= 0) {
        // The umask would take the group's write away; the folder's group (setgid) is the system's choice.
        (void)::fchmod(fd, 0660);
    } else if (errno == EEXIST) {
        fd = OpenLockFile(FPath, Flags);
    }
    if (fd < 0) {
        const int error = errno;
        struct stat st;
        const bool standing = ::lstat(FPath.c_str(), &st) == 0;
        if (error == ENOENT || error == ENOTDIR)
            FFailure = LockFailure::FolderMissing;
        else if (error == EROFS || (!standing && (error == EACCES || error == EPERM)))
            FFailure = LockFailure::FolderReadOnly;
        else
            FFailure = LockFailure::Refused;
        return false;
    }
    FFd = fd;
    return true;
}

void DatabaseLock::CloseIfIdle() noexcept {
    if (FHeld == 0 && FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

namespace {

int SetLock(int fd, LockRange range, short type) {
    struct flock what {};
    what.l_type = type;
    what.l_whence = SEEK_SET;
    what.l_start = static_cast<off_t>(OffsetOf(range));
    what.l_len = 1;
#ifdef F_OFD_SETLK
    return ::fcntl(fd, F_OFD_SETLK, &what);
#else
    // Without locks of the open file the process's own locks serve: one lock object per process.
    return ::fcntl(fd, F_SETLK, &what);
#endif
}

}  // namespace

static Attempt TryRange(int fd, LockRange range) {
    if (SetLock(fd, range, F_WRLCK) == 0) return Attempt::Taken;
    return errno == EAGAIN || errno == EACCES || errno == EINTR ? Attempt::Busy : Attempt::Failed;
}

void DatabaseLock::Unlock(LockRange range) noexcept {
    if (!Holds(range)) return;
    SetLock(FFd, range, F_UNLCK);
    FHeld &= ~Bit(range);
    CloseIfIdle();
}

#endif

LockOutcome DatabaseLock::TryLock(LockRange range) { return Lock(range, 0); }

LockOutcome DatabaseLock::Lock(LockRange range, int timeoutMs, const std::function<void()>& whileWaiting) {
    FFailure = LockFailure::None;
    if (Holds(range)) return LockOutcome::Taken;
    if (!EnsureOpen()) return LockOutcome::Unavailable;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // A load or save lasts milliseconds: poll briefly at first, then a little more slowly.
    auto pause = std::chrono::microseconds(200);
    constexpr auto between = std::chrono::milliseconds(50);
    Clock::time_point nextCall = Clock::now();
    for (;;) {
#ifdef _WIN32
        const Attempt attempt = TryRange(FHandle, range);
#else
        const Attempt attempt = TryRange(FFd, range);
#endif
        if (attempt == Attempt::Taken) {
            FHeld |= Bit(range);
            return LockOutcome::Taken;
        }
        if (attempt == Attempt::Failed) {
            FFailure = LockFailure::Refused;  // a disk that keeps no locks
            CloseIfIdle();
            return LockOutcome::Unavailable;
        }
        if (Clock::now() >= deadline) {
            CloseIfIdle();
            return LockOutcome::HeldByOther;
        }
        if (whileWaiting && Clock::now() >= nextCall) {
            whileWaiting();
            nextCall = Clock::now() + between;
        }
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(5)) pause *= 2;
    }
}

}  // namespace ordelin::platform

#pragma once
// The lock file beside a database (`Ordelin.lock`). It holds no data: two of its bytes are locked by the
// system, one for the window that has the database open and one for the load or save that runs right
// now, so that two windows never share a database and two writers never interleave. The locks belong to
// the open file (OFD locks on POSIX, LockFileEx on Windows): the system drops them when the process ends,
// however it ends, and two locks taken in one process exclude each other as they would across processes.
// A write lock needs a file open for writing, so the file is made 0660 in the folder's group: in a folder
// shared by a group (2775) the next member can open the lock that the first one made.
#include <functional>
#include <string>

namespace ordelin::platform {

enum class LockRange {
    Instance,   // held by a running window for its whole life
    Operation,  // held for the length of one load or save
};

enum class LockOutcome {
    Taken,        // the range is ours until Unlock or the end of the process
    HeldByOther,  // another process (or another lock object) holds it
    Unavailable,  // the lock file cannot be opened or locked here (a read-only folder, no locks on this disk)
};

// Why the lock was Unavailable, so that the user can be told what to do about it.
enum class LockFailure {
    None,
    FolderReadOnly,  // no lock file yet, and the folder refuses to have one made
    FolderMissing,   // the lock file's folder is not there
    Refused,         // a lock file stands but cannot be opened for writing (another user's, a folder) or locked
};

class DatabaseLock {
public:
    // lockPath: the lock file; it is opened (and made, if missing) on the first attempt to lock.
    explicit DatabaseLock(std::string lockPath);
    ~DatabaseLock();  // releases every range it holds
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    const std::string& Path() const { return FPath; }

    // Takes the range without waiting.
    LockOutcome TryLock(LockRange range);
    // Takes the range, waiting up to timeoutMs milliseconds for the holder to let go. whileWaiting, when
    // given, is called about every 50 ms while another holds the range (a window repaints there).
    LockOutcome Lock(LockRange range, int timeoutMs, const std::function<void()>& whileWaiting = {});
    void Unlock(LockRange range) noexcept;
    bool Holds(LockRange range) const { return (FHeld & Bit(range)) != 0; }
    // Why the last attempt that ended Unavailable did; None after one that did not.
    LockFailure Failure() const { return FFailure; }

    // The lock file beside the database at databasePath.
    static std::string LockPathFor(const std::string& databasePath);

private:
    static unsigned Bit(LockRange range) { return 1u << static_cast<unsigned>(range); }
    bool EnsureOpen();
    void CloseIfIdle() noexcept;

    std::string FPath;
    unsigned FHeld = 0;
    LockFailure FFailure = LockFailure::None;
#ifdef _WIN32
    void* FHandle = nullptr;
#else
    int FFd = -1;
#endif
};

// Holds the operation range for one scope.
class OperationLockScope {
public:
    OperationLockScope(DatabaseLock& lock, int timeoutMs, const std::function<void()>& whileWaiting = {})
        : FLock(lock), FOutcome(lock.Lock(LockRange::Operation, timeoutMs, whileWaiting)) {}
    ~OperationLockScope() {
        if (FOutcome == LockOutcome::Taken) FLock.Unlock(LockRange::Operation);
    }
    OperationLockScope(const OperationLockScope&) = delete;
    OperationLockScope& operator=(const OperationLockScope&) = delete;

    LockOutcome Outcome() const { return FOutcome; }

private:
    DatabaseLock& FLock;
    LockOutcome FOutcome;
};

}  // namespace ordelin::platform

#include "platform/CheckedReplace.h"

#include "platform/FaultInjection.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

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
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ordelin::platform {

namespace {

CheckedReplaceResult KeepIt(const std::string& path, const std::function<std::string(const std::string& path)>& keep,
                            ReplaceCheck outcome) {
    CheckedReplaceResult result;
    result.Outcome = outcome;
    try {
        result.KeptAs = keep(path);
    } catch (...) {
        result.KeptAs = path;  // left where it is, under a name of ours, rather than lost
    }
    return result;
}

// A name beside Target that nothing stands at, for what comes out of it.
std::string BackupNameFor(const std::string& target) { return CreateTempFile(ParentFolder(target), "ZLB"); }

}  // namespace

#ifdef _WIN32

CheckedReplaceResult ReplaceIfUnchanged(const std::string& Source, const std::string& Target,
                                        const std::function<bool(const std::string& path)>& Expected,
                                        const std::function<std::string(const std::string& path)>& Keep) {
    if (const int e = FaultInjection::Check(FaultOp::Rename)) ThrowFileError("Cannot replace file", Target, e, true);
    const std::string backup = BackupNameFor(Target);
    const std::wstring target = ToWide(Target);
    const std::wstring source = ToWide(Source);
    const std::wstring aside = ToWide(backup);
    // The replaced file goes to the backup name in the same step: a delivery is never overwritten, only
    // moved there. A virus scanner may hold the old file for a moment; give it a few chances.
    for (int attempt = 0;; ++attempt) {
        if (ReplaceFileW(target.c_str(), source.c_str(), aside.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                         nullptr))
            break;
        const DWORD err = GetLastError();
        if (err == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            // The old file went to the backup name but the new one did not follow: the old one comes back.
            MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
            ThrowFileError("Cannot replace file", Target, static_cast<int>(err));
        }
        if ((err != ERROR_SHARING_VIOLATION && err != ERROR_LOCK_VIOLATION && err != ERROR_ACCESS_DENIED &&
             err != ERROR_UNABLE_TO_REMOVE_REPLACED) ||
            attempt >= 9) {
            TryRemoveFile(backup);
            ThrowFileError("Cannot replace file", Target, static_cast<int>(err));
        }
        Sleep(50);
    }
    if (Expected(backup)) {
        TryRemoveFile(backup);
        return {};
    }
    // Windows has no exchange: the new file stays, and the one it displaced is kept.
    return KeepIt(backup, Keep, ReplaceCheck::ReplacedAndKept);
}

#else

namespace {

bool SameFile(const std::string& path, const struct stat& what) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && st.st_dev == what.st_dev && st.st_ino == what.st_ino;
}

#if defined(__linux__) && defined(RENAME_EXCHANGE)
int Exchange(const std::string& a, const std::string& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}
#endif

// Without an exchange: the old file moves aside first, then the new one takes a name that nothing may
// have come to stand at meanwhile; a delivery in between is never replaced.
CheckedReplaceResult ReplaceByTwoRenames(const std::string& Source, const std::string& Target,
                                         const std::function<bool(const std::string& path)>& Expected,
                                         const std::function<std::string(const std::string& path)>& Keep) {
    const std::string backup = BackupNameFor(Target);
    if (::rename(Target.c_str(), backup.c_str()) != 0) {
        const int err = errno;
        TryRemoveFile(backup);
        ThrowFileError("Cannot replace file", Target, err);
    }
    bool placed = true;
    try {
        RenameFile(Source, Target);
    } catch (const FileError&) {
        placed = false;  // something came to stand at Target: it stays, the new file goes
        TryRemoveFile(Source);
    }
    SyncDirectory(ParentFolder(Target));
    if (Expected(backup)) {
        TryRemoveFile(backup);
        CheckedReplaceResult result;
        result.Outcome = placed ? ReplaceCheck::Replaced : ReplaceCheck::PutBack;
        return result;
    }
    return KeepIt(backup, Keep, placed ? ReplaceCheck::ReplacedAndKept : ReplaceCheck::Kept);
}

}  // namespace

CheckedReplaceResult ReplaceIfUnchanged(const std::string& Source, const std::string& Target,
                                        const std::function<bool(const std::string& path)>& Expected,
                                        const std::function<std::string(const std::string& path)>& Keep) {
    if (const int e = FaultInjection::Check(FaultOp::Rename)) ThrowFileError("Cannot replace file", Target, e);
    CopyFileAttributes(Target, Source);
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    struct stat made;
    if (::lstat(Source.c_str(), &made) != 0) ThrowFileError("Cannot replace file", Source, errno);
    if (Exchange(Source, Target) == 0) {
        // Source now names what stood at Target.
        if (Expected(Source)) {
            TryRemoveFile(Source);
            SyncDirectory(ParentFolder(Target));
            return {};
        }
        if (Exchange(Source, Target) != 0) {
            // The new file stays where it is; what it displaced must not be lost.
            SyncDirectory(ParentFolder(Target));
            return KeepIt(Source, Keep, ReplaceCheck::ReplacedAndKept);
        }
        // Source names what stood at Target a moment ago: the new file, unless yet another one came.
        SyncDirectory(ParentFolder(Target));
        if (SameFile(Source, made)) {
            TryRemoveFile(Source);
            CheckedReplaceResult result;
            result.Outcome = ReplaceCheck::PutBack;
            return result;
        }
        return KeepIt(Source, Keep, ReplaceCheck::Kept);
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) ThrowFileError("Cannot replace file", Target, errno);
#endif
    return ReplaceByTwoRenames(Source, Target, Expected, Keep);
}

#endif

}  // namespace ordelin::platform

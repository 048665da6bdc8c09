#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/FaultInjection.h"
#include "platform/File.h"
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
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#endif

namespace ordelin::platform {

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const std::string& Utf8) { return fs::path(std::u8string(Utf8.begin(), Utf8.end())); }

[[maybe_unused]] std::string FromPath(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

}  // namespace

bool FileExists(const std::string& Path) {
    if (Path.empty()) return false;
    std::error_code ec;
    const fs::file_status st = fs::status(ToPath(Path), ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool DirectoryExists(const std::string& Path) {
    if (Path.empty()) return false;
    std::error_code ec;
    return fs::is_directory(ToPath(Path), ec);
}

#ifdef _WIN32

PathKind QueryPath(const std::string& Path) {
    if (const int e = FaultInjection::Check(FaultOp::Query)) ThrowFileError("Cannot query file", Path, e, true);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(ToWide(Path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return PathKind::Missing;
        ThrowFileError("Cannot query file", Path, static_cast<int>(err));
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Directory;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
    return PathKind::RegularFile;
}

std::string ResolveLinks(const std::string& Path) { return Path; }

bool IsReadOnlyFile(const std::string& Path) {
    const DWORD attributes = GetFileAttributesW(ToWide(Path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void CopyFileAttributes(const std::string& /*From*/, const std::string& /*To*/) noexcept {
    // The moved file takes the folder's inherited permissions, as every new file there does.
}

File CreateFileAfresh(const std::string& Path, unsigned /*Mode*/) {
    // DeleteFileW removes a link itself, never its target. Others may read the file while it is open, so
    // that its maker can prove a name still means it; nobody else may write, rename or delete it.
    TryRemoveFile(Path);
    return File(Path, FileOpen::CreateNew, FileShare::DenyWrite);
}

unsigned ModeNoWiderThan(const std::string& /*Like*/) noexcept {
    // New files take the folder's inherited permissions; the bits are not used here.
    return 0600;
}

bool CreateFoldersBelow(const std::string& Base, const std::vector<std::string>& Steps) noexcept {
    try {
        std::string path = Base;
        for (const std::string& step : Steps) {
            if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
            path += step;
            CreateDirectoryW(ToWide(path).c_str(), nullptr);
            const DWORD a = GetFileAttributesW(ToWide(path).c_str());
            if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT))
                return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

void RemoveFile(const std::string& Path) {
    if (!DeleteFileW(ToWide(Path).c_str()))
        ThrowFileError("Cannot delete file", Path, static_cast<int>(GetLastError()));
}

bool TryRemoveFile(const std::string& Path) noexcept {
    try {
        return DeleteFileW(ToWide(Path).c_str()) != 0;
    } catch (...) {
        return false;
    }
}

void RenameFile(const std::string& From, const std::string& To) {
    if (const int e = FaultInjection::Check(FaultOp::Rename)) ThrowFileError("Cannot rename file", From, e, true);
    if (!MoveFileExW(ToWide(From).c_str(), ToWide(To).c_str(), MOVEFILE_WRITE_THROUGH))
        ThrowFileError("Cannot rename file", From, static_cast<int>(GetLastError()));
}

void AtomicReplace(const std::string& Source, const std::string& Target) {
    if (const int e = FaultInjection::Check(FaultOp::Rename)) ThrowFileError("Cannot replace file", Target, e, true);
    const std::wstring from = ToWide(Source);
    const std::wstring to = ToWide(Target);
    // A virus scanner or indexer may hold the old file for a moment; give it a few chances. A target
    // that is open at all, even with delete sharing, refuses the move with ERROR_ACCESS_DENIED.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
        const DWORD err = GetLastError();
        if ((err != ERROR_SHARING_VIOLATION && err != ERROR_LOCK_VIOLATION && err != ERROR_ACCESS_DENIED) ||
            attempt >= 9)
            ThrowFileError("Cannot replace file", Target, static_cast<int>(err));
        Sleep(50);
    }
}

std::vector<DirEntry> ListDirectory(const std::string& Folder) {
    std::vector<DirEntry> out;
    std::string pattern = Folder;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += "*";
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(ToWide(pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND) return out;
        ThrowFileError("Cannot read folder", Folder, static_cast<int>(err));
    }
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        out.push_back({FromWide(name), folder && !link, folder && link});
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return out;
}

std::string CreateTempFile(const std::string& Folder, const std::string& Prefix) {
    if (const int e = FaultInjection::Check(FaultOp::TempFile))
        ThrowFileError("Cannot create a temporary file in", Folder, e, true);
    wchar_t name[MAX_PATH + 1] = {};
    if (GetTempFileNameW(ToWide(Folder).c_str(), ToWide(Prefix).c_str(), 0, name) == 0)
        ThrowFileError("Cannot create a temporary file in", Folder, static_cast<int>(GetLastError()));
    return FromWide(name);
}

std::string CreatePrivateFolder(const std::string& Folder, const std::string& Prefix) {
    // The unique file name reserves a name; the folder takes its place. The user's temporary folder on
    // Windows is the user's own, so its inherited permissions keep the folder private.
    const std::string name = CreateTempFile(Folder, Prefix);
    RemoveFile(name);
    if (!CreateDirectoryW(ToWide(name).c_str(), nullptr))
        ThrowFileError("Cannot create a temporary folder in", Folder, static_cast<int>(GetLastError()));
    return name;
}

bool TryRemoveDirectory(const std::string& Path) noexcept {
    try {
        return RemoveDirectoryW(ToWide(Path).c_str()) != 0;
    } catch (...) {
        return false;
    }
}

std::string TempDirectory() {
    wchar_t buf[MAX_PATH + 2] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    std::string dir = n ? FromWide(std::wstring(buf, n)) : std::string(".\\");
    if (dir.back() != '\\') dir += '\\';
    return dir;
}

void SyncDirectory(const std::string& /*Folder*/) {
    // MOVEFILE_WRITE_THROUGH already waits for the move to reach the disk.
    if (const int e = FaultInjection::Check(FaultOp::SyncDir)) ThrowFileError("Cannot sync folder", "", e, true);
}

bool IsSymbolicLink(const std::string& Path) noexcept {
    try {
        const DWORD a = GetFileAttributesW(ToWide(Path).c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    } catch (...) {
        return false;
    }
}

bool CanWriteInFolder(const std::string& /*Folder*/) noexcept {
    // Access lists decide on Windows; a refused write reports itself when it is tried.
    return true;
}

std::int64_t FreeDiskSpace(const std::string& Folder) noexcept {
    try {
        ULARGE_INTEGER free{};
        if (!GetDiskFreeSpaceExW(ToWide(Folder).c_str(), &free, nullptr, nullptr)) return -1;
        return static_cast<std::int64_t>(free.QuadPart);
    } catch (...) {
        return -1;
    }
}

#else  // POSIX

PathKind QueryPath(const std::string& Path) {
    if (const int e = FaultInjection::Check(FaultOp::Query)) ThrowFileError("Cannot query file", Path, e);
    struct stat st;
    if (::stat(Path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) return PathKind::RegularFile;
        if (S_ISDIR(st.st_mode)) return PathKind::Directory;
        return PathKind::Other;
    }
    const int err = errno;
    if (err != ENOENT) ThrowFileError("Cannot query file", Path, err);
    // The name itself may be there as a link whose end is missing.
    if (::lstat(Path.c_str(), &st) == 0) return S_ISLNK(st.st_mode) ? PathKind::DanglingLink : PathKind::Other;
    if (errno != ENOENT) ThrowFileError("Cannot query file", Path, errno);
    return PathKind::Missing;
}

std::string ResolveLinks(const std::string& Path) {
    std::string path = Path;
    // The system's own limit on links in a row.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) ThrowFileError("Cannot read link", path, errno);
        target.resize(static_cast<std::size_t>(n));
        if (target.empty() || target.front() != '/') {
            const std::string folder = FolderPartOf(path);
            target = folder + target;
        }
        path = target;
    }
    ThrowFileError("Cannot read link", Path, ELOOP);
}

bool IsReadOnlyFile(const std::string& Path) {
    struct stat st;
    if (::stat(Path.c_str(), &st) != 0) return false;
    // No write bit at all: the owner made it read-only, and that holds for the administrator too.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS);
}

void CopyFileAttributes(const std::string& From, const std::string& To) noexcept {
    struct stat st;
    if (::stat(From.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const int fd = ::open(To.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    // Owner and group first: a change of owner clears the set-id bits that the mode then restores.
    // Who may not give the file away may still keep its group, if the process belongs to it.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Neither may be given: the file keeps the owner and group it was made with.
    }
    (void)::fchmod(fd, st.st_mode & 07777);
#ifdef __linux__
    // POSIX ACLs are the system.posix_acl_access attribute: copied with the others.
    ssize_t size = ::listxattr(From.c_str(), nullptr, 0);
    if (size > 0) {
        std::string names(static_cast<std::size_t>(size), '\0');
        size = ::listxattr(From.c_str(), names.data(), names.size());
        for (std::size_t at = 0; size > 0 && at < static_cast<std::size_t>(size);) {
            const char* name = names.c_str() + at;
            at += std::strlen(name) + 1;
            const ssize_t length = ::getxattr(From.c_str(), name, nullptr, 0);
            if (length < 0) continue;
            std::string value(static_cast<std::size_t>(length), '\0');
            const ssize_t got = ::getxattr(From.c_str(), name, value.data(), value.size());
            if (got < 0) continue;
            // Attributes the process may not set (security.*, trusted.*) stay as the system made them.
            (void)::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(got), 0);
        }
    }
#endif
    ::close(fd);
}

File CreateFileAfresh(const std::string& Path, unsigned Mode) {
    // unlink removes a link itself, never what it points at; O_EXCL | O_NOFOLLOW refuses anything
    // that appears in its place before the create.
    ::unlink(Path.c_str());
    return File(Path, FileOpen::CreateNew, FileShare::DenyAll, Mode);
}

unsigned ModeNoWiderThan(const std::string& Like) noexcept {
    struct stat st;
    if (::stat(Like.c_str(), &st) != 0) return 0600;
    return 0600u | (static_cast<unsigned>(st.st_mode) & 0066u);
}

bool CreateFoldersBelow(const std::string& Base, const std::vector<std::string>& Steps) noexcept {
    try {
        std::string path = Base;
        for (const std::string& step : Steps) {
            if (!path.empty() && path.back() != '/') path += '/';
            path += step;
            ::mkdir(path.c_str(), 0777);
            struct stat st;
            // lstat: a link standing as a step is refused, not followed out of the folder.
            if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

void RemoveFile(const std::string& Path) {
    if (::unlink(Path.c_str()) != 0) ThrowFileError("Cannot delete file", Path, errno);
}

bool TryRemoveFile(const std::string& Path) noexcept { return ::unlink(Path.c_str()) == 0; }

void RenameFile(const std::string& From, const std::string& To) {
    if (const int e = FaultInjection::Check(FaultOp::Rename)) ThrowFileError("Cannot rename file", From, e);
        // rename(2) would replace To silently. Both ways here refuse in the same step that moves.
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) ThrowFileError("Cannot rename file", From, errno);
#endif
    // A file system without the flag: link() never replaces, and the old name then goes.
    if (::link(From.c_str(), To.c_str()) != 0) ThrowFileError("Cannot rename file", From, errno);
    if (::unlink(From.c_str()) != 0) {
        const int err = errno;
        ::unlink(To.c_str());
        ThrowFileError("Cannot rename file", From, err);
    }
}

void AtomicReplace(const std::string& Source, const std::string& Target) {
    if (const int e = FaultInjection::Check(FaultOp::Rename)) ThrowFileError("Cannot replace file", Target, e);
    CopyFileAttributes(Target, Source);
    if (::rename(Source.c_str(), Target.c_str()) != 0) ThrowFileError("Cannot replace file", Target, errno);
    SyncDirectory(ParentFolder(Target));
}

std::vector<DirEntry> ListDirectory(const std::string& Folder) {
    std::vector<DirEntry> out;
    std::error_code ec;
    fs::directory_iterator it(ToPath(Folder), ec);
    if (ec) ThrowFileError("Cannot read folder", Folder, ec.value());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A link is not followed, so a link back up the tree cannot send a walk round in circles.
        std::error_code ignored;
        const fs::file_type own = it->symlink_status(ignored).type();
        const bool linkToFolder =
            own == fs::file_type::symlink && it->status(ignored).type() == fs::file_type::directory;
        out.push_back({FromPath(it->path().filename()), own == fs::file_type::directory, linkToFolder});
    }
    if (ec) ThrowFileError("Cannot read folder", Folder, ec.value());
    return out;
}

std::string CreateTempFile(const std::string& Folder, const std::string& Prefix) {
    if (const int e = FaultInjection::Check(FaultOp::TempFile))
        ThrowFileError("Cannot create a temporary file in", Folder, e);
    std::string pattern = Folder;
    if (!pattern.empty() && pattern.back() != '/') pattern += '/';
    pattern += Prefix + "XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) ThrowFileError("Cannot create a temporary file in", Folder, errno);
    ::close(fd);
    return pattern;
}

std::string CreatePrivateFolder(const std::string& Folder, const std::string& Prefix) {
    if (const int e = FaultInjection::Check(FaultOp::TempFile))
        ThrowFileError("Cannot create a temporary folder in", Folder, e);
    std::string pattern = Folder;
    if (!pattern.empty() && pattern.back() != '/') pattern += '/';
    pattern += Prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ThrowFileError("Cannot create a temporary folder in", Folder, errno);
    return pattern;
}

bool TryRemoveDirectory(const std::string& Path) noexcept { return ::rmdir(Path.c_str()) == 0; }

std::string TempDirectory() {
    const char* env = std::getenv("TMPDIR");
    std::string dir = env && *env ? env : "/tmp";
    if (dir.back() != '/') dir += '/';
    return dir;
}

void SyncDirectory(const std::string& Folder) {
    if (const int e = FaultInjection::Check(FaultOp::SyncDir)) ThrowFileError("Cannot sync folder", Folder, e);
    const int fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) ThrowFileError("Cannot sync folder", Folder, errno);
    const int r = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all (EINVAL); nothing more can be done there.
    if (r != 0 && err != EINVAL) ThrowFileError("Cannot sync folder", Folder, err);
}

bool IsSymbolicLink(const std::string& Path) noexcept {
    struct stat st;
    return ::lstat(Path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool CanWriteInFolder(const std::string& Folder) noexcept { return ::access(Folder.c_str(), W_OK | X_OK) == 0; }

std::int64_t FreeDiskSpace(const std::string& Folder) noexcept {
    struct statvfs st;
    if (::statvfs(Folder.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
}

#endif

bool CreateDirectories(const std::string& Path) noexcept {
    try {
        if (Path.empty()) return false;
        std::error_code ec;
        fs::create_directories(ToPath(Path), ec);
        return DirectoryExists(Path);
    } catch (...) {
        return false;
    }
}

}  // namespace ordelin::platform

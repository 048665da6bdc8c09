#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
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
#include <sys/stat.h>
#include <unistd.h>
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
        out.push_back({FromWide(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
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

#else  // POSIX

void RemoveFile(const std::string& Path) {
    if (::unlink(Path.c_str()) != 0) ThrowFileError("Cannot delete file", Path, errno);
}

bool TryRemoveFile(const std::string& Path) noexcept { return ::unlink(Path.c_str()) == 0; }

void RenameFile(const std::string& From, const std::string& To) {
    if (const int e = FaultInjection::Check(FaultOp::Rename)) ThrowFileError("Cannot rename file", From, e);
    // rename(2) would replace To silently; a rename here keeps what is already there.
    struct stat st;
    if (::lstat(To.c_str(), &st) == 0) ThrowFileError("Cannot rename file", From, EEXIST);
    if (::rename(From.c_str(), To.c_str()) != 0) ThrowFileError("Cannot rename file", From, errno);
}

void AtomicReplace(const std::string& Source, const std::string& Target) {
    if (const int e = FaultInjection::Check(FaultOp::Rename)) ThrowFileError("Cannot replace file", Target, e);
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
        out.push_back(
            {FromPath(it->path().filename()), it->symlink_status(ignored).type() == fs::file_type::directory});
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

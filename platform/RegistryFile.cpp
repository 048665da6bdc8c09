/*
 * Finds, reads and replaces the per-user settings file on systems other than Windows.
 * SettingsFilePath picks the place, LoadRegFile turns the bytes into a document through
 * ParseRegText, and SaveRegFile writes the output of FormatRegText by way of a temporary file.
 * Loading reports its outcome as a state, so a file that could not be read is told apart from one
 * that is absent or has no valid header.
 */
#include "platform/RegistryFile.h"

#ifndef _WIN32

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

namespace ordelin::platform {
namespace {

namespace fs = std::filesystem;

// Far beyond any settings file we write; a bigger file is not ours to rewrite.
constexpr off_t kMaxFileSize = 16 * 1024 * 1024;

// Asks the environment first and falls back to the user database; an empty HOME counts as unset.
std::optional<fs::path> HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return fs::path(home);
    }
    // sysconf gives -1 when there is no fixed limit, hence the fallback size. The strings of entry
    // point into buffer, so the path is copied out before buffer goes away.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && *result->pw_dir != '\0') {
        return fs::path(result->pw_dir);
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> SettingsFilePath() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME");
        xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else if (auto home = HomeFolder()) {
        base = *home / ".config";
    } else {
        return std::nullopt;
    }
    return base / "Morlenk Soft" / "Ordelin.reg";
}

TRegFileLoad LoadRegFile(const fs::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        return {errno == ENOENT || errno == ENOTDIR ? TRegFileState::Missing : TRegFileState::Unreadable, {}};
    }
    struct stat info {};
    std::string text;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileSize;
    if (ok) {
        text.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[8192];
        while (true) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            // Checked again while reading, because the file may have grown since fstat.
            if (text.size() > static_cast<std::size_t>(kMaxFileSize)) {
                ok = false;
                break;
            }
        }
    }
    close(fd);
    if (!ok) {
        return {TRegFileState::Unreadable, {}};
    }
    auto document = ParseRegText(text);
    if (!document) {
        return {TRegFileState::Damaged, {}};
    }
    return {TRegFileState::Loaded, std::move(*document)};
}

bool SaveRegFile(const fs::path& file, const TRegDocument& document) {
    std::error_code ec;
    fs::path target = file;
    // Resolved before the folder is taken, so that the temporary file is made beside the real
    // file; a rename over the link would replace the link itself.
    if (fs::is_symlink(target, ec)) {
        target = fs::weakly_canonical(target, ec);
        if (ec) {
            return false;
        }
    }
    const fs::path folder = target.parent_path();
    fs::create_directories(folder, ec);
    if (ec) {
        return false;
    }

    // The file layer's own temporary file, flush and atomic replace, as the database is saved.
    std::string temp;
    try {
        temp = CreateTempFile(folder.string(), target.filename().string() + ".");
        File out(temp, FileOpen::ReadWrite, FileShare::DenyAll);
        const std::string text = FormatRegText(document);
        out.Write(text.data(), text.size());
        out.Flush();
        out.Close();
        AtomicReplace(temp, target.string());
    } catch (const FileError&) {
        // An empty name means that CreateTempFile threw, so there is nothing to clean up.
        if (temp.empty()) return false;
        // Gone from its place: the replace happened and only the folder's sync failed.
        if (!FileExists(temp)) return true;
        TryRemoveFile(temp);
        return false;
    }
    return true;
}

}  // namespace ordelin::platform

#endif

#pragma once
// File-system services: tests, delete, rename, atomic replace, folders, temporary files.
// Paths are UTF-8. Operations that throw raise FileError.
#include <string>
#include <vector>

#include "platform/PathText.h"

namespace ordelin::platform {

struct DirEntry {
    std::string Name;          // the bare name, never "." or ".."
    bool IsDirectory = false;  // a folder itself, not a link to one
};

// True for an existing file that is not a folder.
bool FileExists(const std::string& Path);
// True for an existing folder.
bool DirectoryExists(const std::string& Path);

// Deletes a file; throws on failure.
void RemoveFile(const std::string& Path);
// Deletes a file; reports success instead of throwing.
bool TryRemoveFile(const std::string& Path) noexcept;

// Renames From to To; fails when To exists.
void RenameFile(const std::string& From, const std::string& To);
// Puts Source in the place of Target in one atomic step (Target may exist) and makes the change
// durable: on POSIX rename(2) followed by an fsync of Target's folder; on Windows
// MoveFileExW(REPLACE_EXISTING | WRITE_THROUGH), retried briefly on a sharing violation.
// On failure Target is untouched and Source stays.
void AtomicReplace(const std::string& Source, const std::string& Target);

// Creates the folder and every missing parent. Returns whether the folder exists afterwards.
bool CreateDirectories(const std::string& Path) noexcept;
// Removes an empty folder; reports success instead of throwing.
bool TryRemoveDirectory(const std::string& Path) noexcept;
// The entries of a folder in the order the system delivers them; throws when it cannot be read.
std::vector<DirEntry> ListDirectory(const std::string& Folder);

// Creates a new, empty file with a unique name starting with Prefix in Folder; returns its path.
std::string CreateTempFile(const std::string& Folder, const std::string& Prefix);
// The user's temporary folder, ending in the separator.
std::string TempDirectory();
// Makes the entries of Folder durable (fsync of the folder on POSIX; nothing to do on Windows).
void SyncDirectory(const std::string& Folder);

}  // namespace ordelin::platform

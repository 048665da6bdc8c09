#pragma once
// File-system services: tests, delete, rename, atomic replace, folders, temporary files.
// Paths are UTF-8. Operations that throw raise FileError.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/PathText.h"

namespace ordelin::platform {

struct DirEntry {
    std::string Name;                // the bare name, never "." or ".."
    bool IsDirectory = false;        // a folder itself, not a link to one
    bool IsLinkToDirectory = false;  // a link whose end is a folder
};

enum class PathKind {
    Missing,       // nothing stands at the path
    RegularFile,   // a file, reached directly or through links
    Directory,     // a folder, reached directly or through links
    DanglingLink,  // a link whose end does not exist
    Other,         // a FIFO, a device, a socket
};

// True for an existing file that is not a folder.
bool FileExists(const std::string& Path);
// True for an existing folder.
bool DirectoryExists(const std::string& Path);

// What stands at Path, links followed. Missing only when the system says that nothing is there (ENOENT;
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND): every other failure of the query (an input/output error
// on a network folder, a loop of links, no access) throws FileError, so that it is never taken for absence.
PathKind QueryPath(const std::string& Path);

// The file that a write to Path reaches: Path itself, or the end of the chain of links that Path starts
// (a relative link counts from its own folder). A rewrite puts its new file there, so the links stay.
std::string ResolveLinks(const std::string& Path);

// Whether the user has no write permission for the file (no write bit at all, also for the
// administrator; or refused by the system; or the Windows read-only attribute).
bool IsReadOnlyFile(const std::string& Path);

// Gives To what the user set on From: mode, owner and group (where the process may set them), POSIX ACLs
// and other extended attributes. Whatever cannot be set is left as it is; nothing here throws.
void CopyFileAttributes(const std::string& From, const std::string& To) noexcept;

// Removes a file or a link (never what it points at) at Path, then creates a new, empty file there,
// exclusively: a link or file planted between the two steps makes it fail instead of being written
// through. A folder at Path stays, and the create fails.
// Mode: the new file's permission bits (POSIX; the umask still applies), fixed before anyone can open it.
// On Windows others may open it for reading while it is open, never for writing or deleting.
File CreateFileAfresh(const std::string& Path, unsigned Mode = 0666);
// The permission bits for a file that holds what the file at Like holds: read and write for the owner,
// and for group and others no more than Like grants them. 0600 where Like cannot be looked at.
unsigned ModeNoWiderThan(const std::string& Like) noexcept;

// Creates the folders Steps one below the other under Base (which must exist), refusing to go through
// a link on the way. Returns whether every step is now a folder of its own.
bool CreateFoldersBelow(const std::string& Base, const std::vector<std::string>& Steps) noexcept;

// Deletes a file; throws on failure.
void RemoveFile(const std::string& Path);
// Deletes a file; reports success instead of throwing.
bool TryRemoveFile(const std::string& Path) noexcept;

// Renames From to To; fails when anything, even a dangling link, stands at To, with no moment in which
// it could be replaced (renameat2 RENAME_NOREPLACE, or link then unlink; MoveFileExW without replace).
void RenameFile(const std::string& From, const std::string& To);
// Puts Source in the place of Target in one atomic step (Target may exist) and makes the change
// durable: on POSIX rename(2) followed by an fsync of Target's folder; on Windows
// MoveFileExW(REPLACE_EXISTING | WRITE_THROUGH), retried briefly on a sharing violation.
// On failure Target is untouched and Source stays. Target's attributes are first given to Source
// (CopyFileAttributes), so the replaced file keeps them.
void AtomicReplace(const std::string& Source, const std::string& Target);

// Whether Path is a link itself (a symbolic link or, on Windows, any reparse point), not followed.
bool IsSymbolicLink(const std::string& Path) noexcept;
// Whether the user may create and remove files in Folder (POSIX permissions; always true on Windows,
// where the access lists answer when a write is tried).
bool CanWriteInFolder(const std::string& Folder) noexcept;
// Bytes the user may still write on the disk that holds Folder; -1 when the system cannot tell.
std::int64_t FreeDiskSpace(const std::string& Folder) noexcept;

// Creates the folder and every missing parent. Returns whether the folder exists afterwards.
bool CreateDirectories(const std::string& Path) noexcept;
// Removes an empty folder; reports success instead of throwing.
bool TryRemoveDirectory(const std::string& Path) noexcept;
// The entries of a folder in the order the system delivers them; throws when it cannot be read.
std::vector<DirEntry> ListDirectory(const std::string& Folder);

// Creates a new, empty file with a unique name starting with Prefix in Folder; returns its path.
std::string CreateTempFile(const std::string& Folder, const std::string& Prefix);
// Creates a new folder with a unique name starting with Prefix in Folder that only its owner may enter
// (mkdtemp, 0700); returns its path without a trailing separator.
std::string CreatePrivateFolder(const std::string& Folder, const std::string& Prefix);
// The user's temporary folder, ending in the separator.
std::string TempDirectory();
// Makes the entries of Folder durable (fsync of the folder on POSIX; nothing to do on Windows).
void SyncDirectory(const std::string& Folder);

}  // namespace ordelin::platform

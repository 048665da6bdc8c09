#pragma once
// A sync client that meets two changed copies of the database keeps one under its name and the other
// beside it under a name of its own (Syncthing "Ordelin.sync-conflict-…", Nextcloud "Ordelin
// (conflicted copy …)", Dropbox "Ordelin (NAME's conflicted copy …)", Yandex Disk "Ordelin (2)"), and
// the names differ by client and language. So a copy is known by what it holds: a regular file of the
// database's folder that opens as a sound archive holding this database's work file, which keeps its
// member name "Ordelin.dat.unp" under any file name. Another database of the folder holds a work file
// of another name and is left alone.
#include <cstdint>
#include <string>
#include <vector>

// Largest copy that is opened: a database of 1000 tasks stored without compression is far below it.
inline constexpr std::int64_t ConflictCopyMaxSize = 64LL * 1024 * 1024;

// The copies beside the database at databasePath, sorted by name. Passed over without being opened: the
// database, its work file and lock, what Ordelin set aside (".damaged-…", ".full-…"), the leftovers of a
// save, names a sync client gives files it is still writing (starting with "." or ending in ".tmp" or
// ".part"), files too large to be one, and anything whose last 36 bytes are no archive trailer. Throws
// the file layer's error when the folder cannot be read.
std::vector<std::string> FindConflictCopies(const std::string& databasePath);

// Whether the file at path is a copy of the database at databasePath (the content test above).
bool IsDatabaseCopy(const std::string& path, const std::string& databasePath);

#pragma once
// A save builds the new archive in a temporary file beside the database and moves it into place; a save
// killed on the way leaves that file behind. The next program that holds the database's lock removes
// such files, and no one else does: while the lock is held no save of this database is running, so a
// file of that form is a leftover. Only our own files go: the file layer's temporary name with the
// archive's prefix "ZLB", and content that an archive rewrite of the work file writes (nothing yet, or a
// zlib stream of task records).
#include <string>
#include <vector>

// Removes the leftovers in folder (empty: the current one) and returns their paths. Never throws: a file
// that cannot be read or removed is left where it is.
std::vector<std::string> RemoveLeftoverTempFiles(const std::string& folder);

// Everything a killed save of the database at databasePath may have left, removed by the holder of its
// lock: the "ZLB" files beside it; those beside the file its links lead to, when that folder's own lock
// can be taken too (another database there may be saving); and the "keep" files of a version copy in its
// versions folder, when that is a folder of its own and not a link. Returns the paths removed; never throws.
std::vector<std::string> RemoveSaveLeftovers(const std::string& databasePath);

// Whether the file at path holds what a killed rewrite of the database leaves.
bool IsLeftoverTempContent(const std::string& path);

#pragma once
// The words for a database that can be read but not saved, by why: told once when it is loaded, and
// again when a save is refused. One place, so the window and the tools say the same.
#include <string>

#include "taskstore/TTaskDatabase.h"

// path: the database as the user gave it; lockPath: the lock file beside the file it leads to.
std::string ReadOnlyLoadText(TReadOnlyReason reason, const std::string& path, const std::string& lockPath);
std::string ReadOnlySaveText(TReadOnlyReason reason, const std::string& path, const std::string& lockPath);

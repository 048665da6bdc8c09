#pragma once
// Reads the table a kept version holds without going near the database: the version is opened and checked
// by its own archive component, and its work-file member is extracted into a scratch folder of its own
// under the user's temporary folder (only the user may enter it, and the file is the user's alone), read
// there through the handle that made it and removed. Neither the database's folder nor its work file is
// touched, so reading a version can never pass for a load. Only what a table holds is written out.
#include <cstdint>
#include <string>

#include "taskstore/TaskSlots.h"

// Empties the table and fills it from the version (at most its first 1000 records). False when the version
// is damaged: it fails its check, its registry or member cannot be read, or it holds no work-file member.
// recordsInFile, when given, receives the member's whole records, also those past the 1000 read. Throws
// the file layer's error when the scratch folder cannot be made.
bool ReadVersionTable(const std::string& versionPath, TTaskSlots& slots, std::int64_t* recordsInFile = nullptr);

// Whether path names a file inside a versions folder (one whose name ends in ".versions"): a kept
// version, opened as a database only to be read, never written, locked or cleaned there.
bool IsInVersionsFolder(const std::string& path);

// Live records of a table: the tasks a save of it would write.
int LiveTaskCount(const TTaskSlots& slots);

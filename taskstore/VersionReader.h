#pragma once
// Reads the table a kept version holds without going near the database: the version is opened and checked
// by its own archive component, and its one member is extracted into a scratch folder of its own under the
// user's temporary folder, read there and removed. Neither the database's folder nor its work file is
// touched, so reading a version can never pass for a load.
#include <string>

#include "taskstore/TaskSlots.h"

// Empties the table and fills it from the version (at most its first 1000 records). False when the version
// is damaged: it fails its check, its registry or member cannot be read, or it holds not exactly one
// member. Throws the file layer's error when the scratch folder cannot be made.
bool ReadVersionTable(const std::string& versionPath, TTaskSlots& slots);

// Live records of a table: the tasks a save of it would write.
int LiveTaskCount(const TTaskSlots& slots);

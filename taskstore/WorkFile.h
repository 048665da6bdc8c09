#pragma once
// The work file: a headerless run of 368-byte task records beside the database, named after it
// with ".unp" appended. It lives only while a load or a save runs.
#include <string>

#include "taskstore/TaskSlots.h"

std::string WorkFilePath(const std::string& databasePath);
// Creates or truncates the file and writes every live slot, whole, in index order.
void WriteLiveSlots(const std::string& path, const TTaskSlots& slots);
// Creates or truncates the file and writes this one record.
void WriteSingleRecord(const std::string& path, const TTaskRecord& record);
// The work file's bare name, under which the archive holds it: the database's file name + ".unp".
std::string WorkFileMemberName(const std::string& databasePath);

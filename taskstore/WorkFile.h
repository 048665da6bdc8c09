#pragma once
// The work file: a headerless run of 368-byte task records beside the database, named after it
// with ".unp" appended. It lives only while a load or a save runs. It is read and written only through
// the handle that made it: in a shared folder another user may put a link in its place meanwhile, and a
// second open by name would follow it.
#include <string>

#include "platform/File.h"
#include "taskstore/TaskSlots.h"

class TZLBArchive;

std::string WorkFilePath(const std::string& databasePath);
// Creates or truncates the file and writes every live slot, whole, in index order.
void WriteLiveSlots(const std::string& path, const TTaskSlots& slots);
// Creates or truncates the file and writes this one record.
void WriteSingleRecord(const std::string& path, const TTaskRecord& record);
// As the two above, made anew with the permission bits mode and left open for the archive to read.
ordelin::platform::File WriteLiveSlotsOpen(const std::string& path, const TTaskSlots& slots, unsigned mode);
ordelin::platform::File WriteSingleRecordOpen(const std::string& path, const TTaskRecord& record, unsigned mode);
// The work file's bare name, under which the archive holds it: the database's file name + ".unp".
std::string WorkFileMemberName(const std::string& databasePath);
// The open archive's work-file member: the one under WorkFileMemberName, or else the one member whose
// name ends in ".unp" (stored with a folder or not), as a renamed copy or a kept version still holds it.
// -1 when there is none, or more than one such member and none under the database's own name.
int FindWorkFileMember(TZLBArchive& archive, const std::string& databasePath);

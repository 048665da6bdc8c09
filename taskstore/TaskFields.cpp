/*
 * Moves a record's two text fields between UTF-8 and code page 1251; storing converts before
 * Assign, so whatever Assign cuts is a stored character, not part of a UTF-8 sequence.
 */
#include "taskstore/TaskFields.h"

#include "platform/Cp1251.h"

using ordelin::platform::Cp1251ToUtf8;
using ordelin::platform::Utf8ToCp1251;

void StoreProgramName(TTaskRecord& record, std::string_view utf8) { record.ProgramName.Assign(Utf8ToCp1251(utf8)); }

void StoreText(TTaskRecord& record, std::string_view utf8) { record.Text.Assign(Utf8ToCp1251(utf8)); }

std::string ProgramNameOf(const TTaskRecord& record) { return Cp1251ToUtf8(record.ProgramName.View()); }

std::string TextOf(const TTaskRecord& record) { return Cp1251ToUtf8(record.Text.View()); }

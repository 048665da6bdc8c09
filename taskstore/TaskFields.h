#pragma once
// The text fields of a task as the window shows them (UTF-8) and as they are stored (code page 1251).
// Cutting to 99 or 255 counts stored characters, so it happens after the conversion.
#include <string>
#include <string_view>

#include "taskstore/TTaskRecord.h"

void StoreProgramName(TTaskRecord& record, std::string_view utf8);
void StoreText(TTaskRecord& record, std::string_view utf8);
std::string ProgramNameOf(const TTaskRecord& record);
std::string TextOf(const TTaskRecord& record);

#pragma once
// JSON (RFC 8259): an array of objects, one a task, with the members "slot" (the slot number), "id"
// (the ordelin tool's ID of the task), "program", "status" (a word, or the number of a byte outside
// the four), "date" ("YYYY-MM-DD", or null when the task has no calendar date) and "text". Non-ASCII characters are
// written as they are, in UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include "taskstore/formats/JsonReader.h"
#include "taskstore/formats/TTaskFile.h"
#include "taskstore/formats/TTaskItem.h"

namespace taskformats {

std::string WriteJson(const std::vector<TTaskItem>& items);

// Takes "program", "status", "date" and "text" of each object; "slot", "id" and any other member are
// passed over, since an import places its tasks in free slots of its own choosing.
TTaskFile ReadJson(std::string_view data);

// Decodes and parses a file that must hold one JSON array: fills in the array, or sets the file's error
// and returns false.
bool ReadJsonArray(std::string_view data, TTaskFile& file, TJsonValue& array);

// Appends the text as a JSON string literal, quotes included.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace taskformats

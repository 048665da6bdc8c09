#pragma once
// The tool's output for people: aligned columns, dates as dd.MM.yyyy, Russian words for the statuses.
// A task stays one line: the line breaks of its text are shown as " ¶ ".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "taskstore/TaskSlots.h"
#include "taskstore/formats/TTaskItem.h"

std::string StatusName(std::uint8_t status);
// Rows of cells as aligned columns, the first row as the heading.
std::string Columns(const std::vector<std::vector<std::string>>& rows);
// Columns are as wide as their widest value, counted in characters.
std::string TaskTable(const std::vector<TTaskItem>& items, bool withProgram);
// Program names in the order of their first task, each with its number of tasks; tasks without a
// program last, under "(без программы)".
std::string ProgramTable(const TTaskSlots& slots);
// The number of characters of a UTF-8 text.
std::size_t CharacterCount(std::string_view utf8);

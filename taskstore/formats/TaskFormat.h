#pragma once
// The four open formats and how a format is named: on the command line ("csv", "json", "todotxt",
// "ics") and by a file's extension (.csv, .json, .txt / .todo, .ics / .ical / .ifb).
#include <optional>
#include <string>
#include <string_view>

enum TTaskFormat { tfCsv, tfJson, tfTodoTxt, tfICalendar };

std::optional<TTaskFormat> TaskFormatFromName(std::string_view name);
// From the path's extension, letter case aside; nothing for an extension none of them uses.
std::optional<TTaskFormat> TaskFormatFromPath(std::string_view path);
const char* TaskFormatName(TTaskFormat format);
// The extension an exported file of the format gets, with its dot.
const char* TaskFormatExtension(TTaskFormat format);

#pragma once
// The exchange formats in one table: how each is named on the command line ("csv", "json", "todotxt",
// "ics", "taskwarrior"), which extensions its files have (.csv, .json, .txt / .todo, .ics / .ical /
// .ifb; Taskwarrior's JSON has none of its own and is named by --format), what the
// window's file dialog calls it, and its reader and writer. A new format is one row here and a file of
// its own.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "taskstore/formats/TTaskFile.h"
#include "taskstore/formats/TTaskItem.h"

enum TTaskFormat { tfCsv, tfJson, tfTodoTxt, tfICalendar, tfTaskwarrior };

struct TExportOptions;

struct TExchangeFormat {
    TTaskFormat Format;
    const char* Name;                       // what --format takes and prints
    std::array<const char*, 2> Aliases;     // other names --format takes; nullptr ends the list
    std::array<const char*, 3> Extensions;  // without the dot, the one an export gets first; for a format
                                            // a path never names, the export's alone
    const char* Title;                      // the file dialog's name of the type
    bool ByPath;                            // a path's extension names it
    TTaskFile (*Read)(std::string_view data);
    // The slots of the tasks it could not carry exactly go into changed.
    std::string (*Write)(const std::vector<TTaskItem>& items, const TExportOptions& options, std::vector<int>* changed);
};

std::span<const TExchangeFormat> ExchangeFormats();
const TExchangeFormat& ExchangeFormatOf(TTaskFormat format);

std::optional<TTaskFormat> TaskFormatFromName(std::string_view name);
// From the path's extension, letter case aside; nothing for an extension none of them uses.
std::optional<TTaskFormat> TaskFormatFromPath(std::string_view path);
const char* TaskFormatName(TTaskFormat format);
// The extension an exported file of the format gets, with its dot.
std::string TaskFormatExtension(TTaskFormat format);
// The names for the user: "csv, json, todotxt, ics или taskwarrior".
std::string TaskFormatNames();

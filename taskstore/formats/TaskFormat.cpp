/*
 * Describes each exchange format as one row of a table and finds rows by enum value, by name or by
 * path. A caller takes the row from ExchangeFormatOf and reads or writes through its function
 * pointers. The readers already share one signature and stand in the table directly; the writers
 * differ, so small adapters pick what each needs from the options. Searches return the first
 * matching row.
 */
#include "taskstore/formats/TaskFormat.h"

#include "platform/AsciiCase.h"
#include "taskstore/formats/CsvFormat.h"
#include "taskstore/formats/ICalendarFormat.h"
#include "taskstore/formats/JsonFormat.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/TaskwarriorFormat.h"
#include "taskstore/formats/TodoTxtFormat.h"

using ordelin::platform::AsciiLower;
using namespace taskformats;

namespace {

// The unnamed last parameter means this adapter reports no changed slots, so the caller's list
// stays empty and yields no notes. Only the iCalendar adapter passes it on.
std::string CsvWrite(const std::vector<TTaskItem>& items, const TExportOptions& options, std::vector<int>*) {
    return WriteCsv(items, options.Separator);
}

std::string JsonWrite(const std::vector<TTaskItem>& items, const TExportOptions&, std::vector<int>*) {
    return WriteJson(items);
}

std::string TodoTxtWrite(const std::vector<TTaskItem>& items, const TExportOptions&, std::vector<int>*) {
    return WriteTodoTxt(items);
}

std::string ICalendarWrite(const std::vector<TTaskItem>& items, const TExportOptions& options,
                           std::vector<int>* changed) {
    return WriteICalendar(items, options.Today, changed);
}

std::string TaskwarriorWrite(const std::vector<TTaskItem>& items, const TExportOptions&, std::vector<int>*) {
    return WriteTaskwarrior(items);
}

// Unfilled aliases and extensions are null pointers, which the searches test before comparing.
// Names, aliases and extensions must be lower case, because the input is lowered first. Each row
// needs a first extension, since TaskFormatExtension uses it unchecked.
constexpr TExchangeFormat Formats[] = {
    {tfCsv, "csv", {}, {"csv"}, "CSV", true, ReadCsv, CsvWrite},
    {tfJson, "json", {}, {"json"}, "JSON", true, ReadJson, JsonWrite},
    {tfTodoTxt, "todotxt", {"todo.txt", "todo"}, {"txt", "todo"}, "todo.txt", true, ReadTodoTxt, TodoTxtWrite},
    {tfICalendar,
     "ics",
     {"ical", "icalendar"},
     {"ics", "ical", "ifb"},
     "iCalendar",
     true,
     ReadICalendar,
     ICalendarWrite},
    // Its files are .json too: a path names Ordelin's own JSON, --format this one.
    {tfTaskwarrior, "taskwarrior", {"task"}, {"json"}, "Taskwarrior", false, ReadTaskwarrior, TaskwarriorWrite},
};

}  // namespace

std::span<const TExchangeFormat> ExchangeFormats() { return Formats; }

const TExchangeFormat& ExchangeFormatOf(TTaskFormat format) {
    for (const TExchangeFormat& f : Formats)
        if (f.Format == format) return f;
    // A value with no row falls back to the first one, CSV, so the returned reference is valid for
    // any argument.
    return Formats[0];
}

std::optional<TTaskFormat> TaskFormatFromName(std::string_view name) {
    const std::string n = AsciiLower(name);
    for (const TExchangeFormat& f : Formats) {
        if (n == f.Name) return f.Format;
        for (const char* alias : f.Aliases)
            if (alias && n == alias) return f.Format;
    }
    return std::nullopt;
}

std::optional<TTaskFormat> TaskFormatFromPath(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string ext = AsciiLower(name.substr(dot + 1));
    // ByPath keeps the two "json" rows apart: without it the answer would depend on their order in
    // the table.
    for (const TExchangeFormat& f : Formats)
        for (const char* e : f.Extensions)
            if (f.ByPath && e && ext == e) return f.Format;
    return std::nullopt;
}

const char* TaskFormatName(TTaskFormat format) { return ExchangeFormatOf(format).Name; }

std::string TaskFormatExtension(TTaskFormat format) {
    return std::string(".") + ExchangeFormatOf(format).Extensions[0];
}

std::string TaskFormatNames() {
    std::string out;
    const std::size_t count = std::size(Formats);
    for (std::size_t i = 0; i < count; ++i) {
        // The last name is joined with the Russian "or", the ones between with commas; with five
        // rows that is i = 4.
        if (i > 0) out += i + 1 == count ? " или " : ", ";
        out += Formats[i].Name;
    }
    return out;
}

/*
 * Converts tasks to Taskwarrior's JSON and back. The writer puts what the format can't express,
 * such as an unknown status byte or an early date, into members of its own, and ItemOf lets those
 * override the standard ones on reading. TaskUuid derives a task's UUID from its content and an
 * occurrence number, so a later import can find the task again. A bad member marks its item with a
 * fault and leaves the other items readable.
 */
#include "taskstore/formats/TaskwarriorFormat.h"

#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/JsonFormat.h"
#include "taskstore/formats/JsonReader.h"
#include "taskstore/formats/StatusWords.h"
#include "taskstore/formats/TaskId.h"
#include "taskstore/formats/Utf8Text.h"

namespace taskformats {
namespace {

// 1970-01-03: its local midnight is after Taskwarrior's first second in every time zone.
constexpr int FirstTaskwarriorDay = 25571;

TTaskItem ItemOf(const TJsonValue& v, std::map<TImportNote, int>& notes) {
    TTaskItem item;
    item.Line = v.Line;
    std::optional<std::string> description, project, status, priority, entry, uuid, own, ownDate;
    if (v.Kind != TJsonValue::jkObject) {
        item.Fault = ifBadField;
        item.Detail = "{…}";
        return item;
    }
    const std::pair<const char*, std::optional<std::string>*> members[] = {
        {"description", &description}, {"project", &project},    {"status", &status},
        {"priority", &priority},       {"entry", &entry},        {"uuid", &uuid},
        {"ordelinstatus", &own},       {"ordelindate", &ownDate}};
    // Stops at the first member that StringMember rejects and gives its name as the detail; the
    // pointers let one loop fill all eight variables.
    for (const auto& [name, target] : members)
        if (!StringMember(v, name, *target)) {
            item.Fault = ifBadField;
            item.Detail = name;
            return item;
        }
    item.Text = description.value_or("");
    item.Program = project.value_or("");
    item.Uid = uuid.value_or("");
    if (v.Member("due")) ++notes[inDue];
    if (v.Member("recur")) ++notes[inRepeat];
    if (ownDate || entry) {
        // "ordelindate" wins when both are there: it is the task's real day, while the entry
        // beside it may be one that Taskwarrior made up. A date that can't be read is a fault, not
        // a missing date.
        item.Date = ownDate ? ParseIsoDate(*ownDate) : LocalDayOfStamp(*entry);
        if (!item.Date) {
            item.Fault = ifBadDate;
            item.Detail = ownDate ? *ownDate : *entry;
            return item;
        }
    } else {
        ++notes[inNoCreated];
    }
    // A task without a status counts as pending.
    const std::string s = status.value_or("pending");
    if (s == "completed") {
        item.Status = tsDone;
    } else if (s == "deleted") {
        item.Status = tsCancelled;
    } else if (s == "pending" || s == "waiting") {
        // Priority is looked at only for open tasks; on a completed or deleted one it neither
        // changes the status nor adds a note.
        if (priority == "H") item.Status = tsImportant;
        if (priority == "M" || priority == "L") ++notes[inLowPriority];
    } else {
        item.Fault = ifBadStatus;
        item.Detail = s;
        return item;
    }
    // Comes after the standard status so that it overrides it. The standard one must still be a
    // known word, or the item has already been refused above.
    if (own) {
        const auto parsed = ParseStatusWord(*own);
        if (!parsed) {
            item.Fault = ifBadStatus;
            item.Detail = *own;
            return item;
        }
        item.Status = *parsed;
    }
    return item;
}

}  // namespace

std::string TaskUuid(const TTaskItem& item, int occurrence) {
    std::string key = item.Program;
    // The zero bytes keep the parts apart: without them program "ab" with text "c" would give the
    // same key as "a" with "bc". A change to this layout changes the UUIDs, and tasks exported
    // earlier would no longer be found by them.
    key += '\0';
    key += item.Text;
    key += '\0';
    key += item.Date ? IsoDate(*item.Date) : std::string();
    key += '\0';
    key += std::to_string(occurrence);
    // One 64-bit hash is too short for a UUID, so a second one is taken over the key with a byte
    // added. 0x8000 with the 0x3FFF mask makes the fourth group begin with 8, 9, a or b, as the
    // UUID variant requires.
    const std::uint64_t a = Fnv1a64(key), b = Fnv1a64(key + "\x01");
    char buffer[40];
    // The layout of a random (version 4) UUID, which Taskwarrior checks.
    std::snprintf(buffer, sizeof buffer, "%08llx-%04llx-4%03llx-%04llx-%012llx",
                  static_cast<unsigned long long>(a >> 32), static_cast<unsigned long long>((a >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(a & 0xFFF),
                  static_cast<unsigned long long>(0x8000 | ((b >> 48) & 0x3FFF)),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    return buffer;
}

std::string WriteTaskwarrior(const std::vector<TTaskItem>& items) {
    std::string out = "[\n";
    out.reserve(items.size() * 400 + 8);
    std::map<std::tuple<std::string, std::string, std::optional<int>>, int> seen;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TTaskItem& item = items[i];
        // Numbers equal tasks 0, 1, 2 in list order, which gives them different UUIDs.
        const int occurrence = seen[{item.Program, item.Text, item.Date}]++;
        out += "{\"uuid\":\"" + TaskUuid(item, occurrence) + "\",\"description\":";
        AppendJsonString(out, item.Text);
        if (!item.Program.empty()) {
            out += ",\"project\":";
            AppendJsonString(out, item.Program);
        }
        const bool done = item.Status == tsDone, cancelled = item.Status == tsCancelled;
        out += std::string(",\"status\":\"") + (done ? "completed" : cancelled ? "deleted" : "pending") + "\"";
        // Taskwarrior refuses a date before 1970 (it counts seconds from then): such a day travels as
        // "ordelindate", and Taskwarrior gives the task an entry of its own.
        const bool fits = item.Date && *item.Date >= FirstTaskwarriorDay;
        // Empty when the task has no date or an early one; an undated task gets neither "entry"
        // nor "ordelindate".
        const std::string entry = fits ? UtcStampOfLocalDay(*item.Date) : std::string();
        if (fits) out += ",\"entry\":\"" + entry + "\"";
        if (item.Date && !fits) out += ",\"ordelindate\":\"" + IsoDate(*item.Date) + "\"";
        if ((done || cancelled) && fits) out += ",\"end\":\"" + entry + "\"";
        if (item.Status == tsImportant) out += ",\"priority\":\"H\"";
        // Such a task was written as "pending" above; this member carries its real status back to
        // ItemOf.
        if (!IsKnownStatus(item.Status)) out += ",\"ordelinstatus\":\"" + StatusWord(item.Status) + "\"";
        out += i + 1 < items.size() ? "},\n" : "}\n";
    }
    out += "]\n";
    return out;
}

TTaskFile ReadTaskwarrior(std::string_view data) {
    TTaskFile file;
    TJsonValue array;
    if (!ReadJsonArray(data, file, array)) return file;
    for (const TJsonValue& v : array.Items) {
        // The template of a recurring task is no task of its own: its instances are.
        if (const TJsonValue* s = v.Member("status"); s && s->Kind == TJsonValue::jkString && s->Text == "recurring") {
            // Counted as a dropped repetition, though the template itself gives no item.
            ++file.Notes[inRepeat];
            continue;
        }
        file.Items.push_back(ItemOf(v, file.Notes));
    }
    return file;
}

}  // namespace taskformats

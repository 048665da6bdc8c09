/*
 * Merges tasks read from a file into the slot table in two steps: a plan is worked out against the
 * unchanged table, then applied to it. PlanImport indexes the live slots, takes the file's tasks
 * in order through the checks, and looks them up first by UID, then by program, text and day; a
 * task not found gets the next empty slot. A matched slot is marked as used, so it answers for one
 * file task. ApplyImportPlan writes to the planned slot numbers without testing them again, so the
 * table must stay the same between the two calls. The rest turns plan entries, notes and file
 * errors into messages.
 */
#include "taskstore/formats/TaskImport.h"

#include <climits>
#include <map>
#include <tuple>

#include "platform/Cp1251.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/formats/ICalendarFormat.h"
#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/StatusWords.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/TaskwarriorFormat.h"
#include "taskstore/formats/Utf8Text.h"

using namespace taskformats;
using ordelin::platform::Utf8ToCp1251;

namespace {

using TTaskKey = std::tuple<std::string, std::string, int>;

// The day a stored date counts as for the duplicate test; a date with no calendar day matches no file.
int KeyDay(double date) { return WholeDayOf(date).value_or(INT_MIN); }

// Lone LF and lone CR as CR LF, the window's line break, so the same task compares equal next time.
std::string WithCrLf(const std::string& text) {
    if (text.find_first_of("\r\n") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            // The LF of a CR LF pair is stepped over here; otherwise "a\r\nb" would come out with
            // two line breaks, and a text already in the window's form would no longer match
            // itself.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The tasks of the table as the file may name them: by the UID Ordelin's iCalendar export gives them
// (numbered in slot order, as the export numbers them), and by program, text and date.
struct TTableIndex {
    // Holds both kinds of ID for a slot, the iCalendar UID and the Taskwarrior UUID, so one lookup
    // serves files of either format.
    std::map<std::string, int> ByUid;
    std::map<TTaskKey, std::vector<int>> ByKey;  // slots in index order
    // Shared by TakeUid and TakeKey: a slot found one way can't be found again the other way.
    std::vector<bool> Matched = std::vector<bool>(TTaskSlots::Count, false);

    // The UIDs cost a conversion and two hashes a task: made only for a file that carries UIDs.
    TTableIndex(const TTaskSlots& slots, bool withUids) {
        // Counts equal tasks the way WriteTaskwarrior does, by program, text and date. The two
        // must stay in step, or the IDs made here for repeated tasks differ from the exported
        // ones.
        std::map<std::tuple<std::string, std::string, std::optional<int>>, int> seen;
        for (int i = 0; i < TTaskSlots::Count; ++i) {
            const TTaskRecord& record = slots[i];
            if (!IsLiveSlot(record)) continue;
            // The key holds the stored code page 1251 bytes, so text from a file must be converted
            // before it is looked up here.
            ByKey[{std::string(record.ProgramName.View()), std::string(record.Text.View()), KeyDay(record.Date)}]
                .push_back(i);
            if (!withUids) continue;
            const TTaskItem item = TaskItemOf(i, record);
            // The count before the increment: the first of several equal tasks gets occurrence 0,
            // the next one 1.
            const int occurrence = seen[{item.Program, item.Text, item.Date}]++;
            // emplace keeps the entry that is already there, so if two tasks had the same ID it
            // would lead to the lower slot.
            ByUid.emplace(TaskUid(item, occurrence), i);
            ByUid.emplace(TaskUuid(item, occurrence), i);
        }
    }

    std::optional<int> TakeUid(const std::string& uid) {
        const auto it = ByUid.find(uid);
        // A UID whose slot is already used counts as not found, and the caller goes on to the
        // lookup by key.
        if (uid.empty() || it == ByUid.end() || Matched[static_cast<std::size_t>(it->second)]) return std::nullopt;
        Matched[static_cast<std::size_t>(it->second)] = true;
        return it->second;
    }

    std::optional<int> TakeKey(const TTaskKey& key) {
        const auto it = ByKey.find(key);
        if (it == ByKey.end()) return std::nullopt;
        // With equal tasks in slots 4 and 9, the first such file task takes 4, the second 9, and a
        // third finds nothing and is planned as a new one.
        for (int slot : it->second)
            if (!Matched[static_cast<std::size_t>(slot)]) {
                Matched[static_cast<std::size_t>(slot)] = true;
                return slot;
            }
        return std::nullopt;
    }
};

}  // namespace

TTaskFile ReadTaskFile(std::string_view data, TTaskFormat format) { return ExchangeFormatOf(format).Read(data); }

TImportPlan PlanImport(const TTaskSlots& slots, const std::vector<TTaskItem>& items, int today,
                       const std::optional<std::string>& program) {
    TImportPlan plan;
    bool withUids = false;
    // A single item with a UID is enough to have the IDs worked out for the whole table.
    for (const TTaskItem& item : items) withUids = withUids || !item.Uid.empty();
    TTableIndex table(slots, withUids);
    int nextSlot = 0;
    for (const TTaskItem& item : items) {
        // Only records the refusal; the caller must follow it with continue, or the same task
        // would go on to the later checks and could be planned twice.
        auto refuse = [&](TImportFault fault, std::string detail) {
            plan.Refused.push_back({item.Line, Excerpt(item.Text), fault, std::move(detail)});
        };
        // A task found again keeps what the table holds; only its status may change.
        auto matched = [&](int slot) {
            // Without a status in the file, item.Status is just a default and must not overwrite
            // the status the table holds.
            if (item.StatusGiven && item.Status != slots[slot].Status)
                plan.Updated.push_back({item.Line, slot, item.Status, Excerpt(item.Text)});
            else
                plan.Skipped.push_back({item.Line, Excerpt(item.Text)});
        };
        if (item.Fault != ifNone) {
            refuse(item.Fault, item.Detail);
            continue;
        }
        if (item.Text.empty()) {
            refuse(ifEmptyText, {});
            continue;
        }
        if (item.Text.find('\0') != std::string::npos || item.Program.find('\0') != std::string::npos) {
            refuse(ifControlChar, "NUL");
            continue;
        }
        // Comes before the program, character and length checks, so a task known by its UID is
        // matched even when the file has lost its program or its text was edited.
        if (const auto slot = table.TakeUid(item.Uid)) {
            matched(*slot);
            continue;
        }
        // Done before both the lookup and the length check, since the table holds CR LF: a text of
        // 250 characters that include 6 lone LFs becomes 256 long and is refused at a limit of
        // 255.
        const std::string textUtf8 = WithCrLf(item.Text);
        // Serves as lookup day and as stored date, so an undated task matches by key only a slot
        // dated today.
        const int day = item.Date.value_or(today);
        // A task of the table without a program (the window's add can make one) is still found by the
        // file's task without one; only a new task needs the program given.
        if (item.Program.empty() && !FirstCharOutsideCp1251(textUtf8))
            if (const auto slot = table.TakeKey({std::string(), Utf8ToCp1251(textUtf8), day})) {
                matched(*slot);
                continue;
            }
        // The file's own program wins over the one given by the caller. The conditional makes a
        // temporary string, which the const reference keeps alive to the end of the loop body.
        const std::string& programUtf8 = !item.Program.empty() ? item.Program : program.value_or("");
        if (programUtf8.empty()) {
            refuse(ifNoProgram, {});
            continue;
        }
        if (auto c = FirstCharOutsideCp1251(programUtf8)) {
            refuse(ifNotCp1251, *c);
            continue;
        }
        if (auto c = FirstCharOutsideCp1251(textUtf8)) {
            refuse(ifNotCp1251, *c);
            continue;
        }
        const std::string program1251 = Utf8ToCp1251(programUtf8), text = Utf8ToCp1251(textUtf8);
        // Measured after conversion, because the limit is in stored bytes: 60 Cyrillic letters are
        // 120 bytes in UTF-8 but 60 in code page 1251.
        if (program1251.size() > decltype(TTaskRecord::ProgramName)::Capacity) {
            refuse(ifProgramTooLong, std::to_string(program1251.size()));
            continue;
        }
        if (text.size() > decltype(TTaskRecord::Text)::Capacity) {
            refuse(ifTextTooLong, std::to_string(text.size()));
            continue;
        }
        // Now that the program is settled, a task that got its program from the caller in an
        // earlier import is found here when the same file comes again.
        if (const auto slot = table.TakeKey({program1251, text, day})) {
            matched(*slot);
            continue;
        }
        // The search only moves forward, because the table itself is not written while planning:
        // with slots 1 and 3 empty, the first new task gets 1 and the second 3. A slot must pass
        // both tests, free and not live.
        while (nextSlot < TTaskSlots::Count && !(IsFreeSlot(slots[nextSlot]) && !IsLiveSlot(slots[nextSlot])))
            ++nextSlot;
        // nextSlot stays at the end from here on, so later new tasks are refused too, while tasks
        // already in the table are still matched.
        if (nextSlot == TTaskSlots::Count) {
            refuse(ifNoRoom, {});
            continue;
        }
        TImportPlan::TAdded added;
        added.Line = item.Line;
        added.Slot = nextSlot++;
        added.Record.ProgramName.Assign(program1251);
        added.Record.Text.Assign(text);
        added.Record.Status = item.Status;
        added.Record.Date = day;
        // The new task is not entered in the index, so a second equal one from the same file gets
        // a slot of its own.
        plan.Added.push_back(added);
    }
    return plan;
}

TImportPlan PlanImport(const TTaskSlots& slots, const TTaskFile& file, int today,
                       const std::optional<std::string>& program) {
    TImportPlan plan = PlanImport(slots, file.Items, today, program);
    // file.Error is not looked at here; FileErrorText gives the words for it.
    plan.Notes = file.Notes;
    return plan;
}

void ApplyImportPlan(TTaskSlots& slots, const TImportPlan& plan) {
    // Writes the whole record, whereas an update below changes the status byte alone. The two
    // lists can't name the same slot: added ones were not live when planned, updated ones were.
    for (const TImportPlan::TAdded& added : plan.Added) slots[added.Slot] = added.Record;
    for (const TImportPlan::TUpdated& updated : plan.Updated) slots[updated.Slot].Status = updated.Status;
}

std::string RefusedText(const TImportPlan::TRefused& r) {
    return TaskMessages::ImportTaskLine(r.Line, r.Excerpt, RefusedReason(r));
}

std::string RefusedReason(const TImportPlan::TRefused& r) {
    std::string reason;
    switch (r.Fault) {
    case ifNone: break;
    case ifBadStatus: reason = TaskMessages::ImportBadStatus(r.Detail); break;
    case ifBadDate: reason = TaskMessages::ImportBadDate(r.Detail); break;
    case ifBadField: reason = TaskMessages::ImportBadField(r.Detail); break;
    case ifEmptyText: reason = TaskMessages::ImportEmptyText; break;
    case ifNotCp1251: reason = TaskMessages::ImportNotCp1251(r.Detail); break;
    case ifTextTooLong: reason = TaskMessages::ImportTextTooLong(r.Detail); break;
    case ifProgramTooLong: reason = TaskMessages::ImportProgramTooLong(r.Detail); break;
    case ifNoRoom: reason = TaskMessages::DatabaseFull; break;
    case ifNoProgram: reason = TaskMessages::ImportNoProgram; break;
    case ifControlChar: reason = TaskMessages::ImportControlChar(r.Detail); break;
    }
    return reason;
}

std::string SkippedText(const TImportPlan::TSkipped& s) {
    return TaskMessages::ImportTaskLine(s.Line, s.Excerpt, TaskMessages::ImportAlreadyThere);
}

std::string FileErrorText(const TTaskFile& file) {
    switch (file.Error) {
    case feNone: return {};
    case feNotUtf8: return TaskMessages::ImportNotUtf8;
    case feUnclosedQuote: return TaskMessages::ImportUnclosedQuote(file.ErrorLine);
    case feNoTextColumn: return TaskMessages::ImportNoTextColumn;
    case feJsonSyntax: return TaskMessages::ImportJsonSyntax(file.ErrorLine, file.ErrorDetail);
    case feJsonNotArray: return TaskMessages::ImportJsonNotArray;
    case feNoCalendar: return TaskMessages::ImportNoCalendar;
    case feCalendarSyntax: return TaskMessages::ImportCalendarSyntax(file.ErrorLine, file.ErrorDetail);
    case feNotText: return TaskMessages::ImportNotText;
    }
    return {};
}

std::string UpdatedText(const TImportPlan::TUpdated& u) {
    return TaskMessages::ImportTaskLine(u.Line, u.Excerpt, TaskMessages::ImportStatusChanged(StatusNameRu(u.Status)));
}

std::string ImportNotesText(const std::map<TImportNote, int>& notes) {
    std::string dropped, assumed;
    // Puts ", " before each part but the first, so the line needs no trimming at the end.
    auto add = [](std::string& line, const std::string& what) { line += (line.empty() ? "" : ", ") + what; };
    for (const auto& [note, n] : notes) {
        if (n == 0) continue;
        switch (note) {
        case inDue: add(dropped, TaskMessages::ImportDroppedDue(n)); break;
        case inRepeat: add(dropped, TaskMessages::ImportDroppedRepeat(n)); break;
        case inAlarm: add(dropped, TaskMessages::ImportDroppedAlarm(n)); break;
        case inLowPriority: add(dropped, TaskMessages::ImportDroppedLowPriority(n)); break;
        case inMoreCategories: add(dropped, TaskMessages::ImportDroppedCategories(n)); break;
        case inEvents: add(dropped, TaskMessages::ImportDroppedEvents(n)); break;
        case inJournals: add(dropped, TaskMessages::ImportDroppedJournals(n)); break;
        case inTwoDigitYear: add(assumed, TaskMessages::ImportTwoDigitYears(n)); break;
        case inNoCreated: add(assumed, TaskMessages::ImportNoCreated(n)); break;
        }
    }
    std::string out;
    if (!dropped.empty()) out = TaskMessages::ImportDroppedLead + dropped;
    // The line break is added only when a dropped line stands before it, so the result has no
    // empty first line.
    if (!assumed.empty()) out += (out.empty() ? "" : "\n") + std::string(TaskMessages::ImportAssumedLead) + assumed;
    return out;
}

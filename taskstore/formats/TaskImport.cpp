/*
 * Reads a file with the reader of its format, sorts its items into added, skipped and refused
 * against a slot table, and later copies the added ones in. Planning leaves the table untouched,
 * so the plan itself keeps track of which slots it has handed out and which existing tasks have
 * been matched. The remaining functions turn faults and skips into messages. The plan must be
 * applied to the table it was made from, unchanged in between.
 */
#include "taskstore/formats/TaskImport.h"

#include <climits>
#include <map>
#include <tuple>

#include "platform/Cp1251.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/formats/CsvFormat.h"
#include "taskstore/formats/ICalendarFormat.h"
#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/JsonFormat.h"
#include "taskstore/formats/TodoTxtFormat.h"
#include "taskstore/formats/Utf8Text.h"

using namespace taskformats;
using ordelin::platform::Utf8ToCp1251;

namespace {

using TTaskKey = std::tuple<std::string, std::string, int>;

// The day a stored date counts as for the duplicate test; a date with no calendar day matches no file.
int KeyDay(double date) { return WholeDayOf(date).value_or(INT_MIN); }

}  // namespace

TTaskFile ReadTaskFile(std::string_view data, TTaskFormat format) {
    switch (format) {
    case tfCsv: return ReadCsv(data);
    case tfJson: return ReadJson(data);
    case tfTodoTxt: return ReadTodoTxt(data);
    case tfICalendar: return ReadICalendar(data);
    }
    // Reached only with a value outside the enumeration; the result is then a default TTaskFile.
    return {};
}

TImportPlan PlanImport(const TTaskSlots& slots, const std::vector<TTaskItem>& items, int today) {
    TImportPlan plan;
    // Counts the table's tasks not yet matched, by program, text and day. Tasks added by this plan
    // are not entered, so they never cause a later item to be skipped.
    std::map<TTaskKey, int> present;
    for (const TTaskRecord& record : slots)
        if (IsLiveSlot(record))
            ++present[{std::string(record.ProgramName.View()), std::string(record.Text.View()), KeyDay(record.Date)}];
    int nextSlot = 0;
    for (const TTaskItem& item : items) {
        auto refuse = [&](TImportFault fault, std::string detail) {
            plan.Refused.push_back({item.Line, Excerpt(item.Text), fault, std::move(detail)});
        };
        // From here each item ends in exactly one list: the first test that fails pushes it and
        // continues, so a task with several faults is reported with one.
        if (item.Fault != ifNone) {
            refuse(item.Fault, item.Detail);
            continue;
        }
        if (item.Text.empty()) {
            refuse(ifEmptyText, {});
            continue;
        }
        // Tested before the conversion, because the lengths and the key below are taken from the
        // converted bytes, which must stand for the same text.
        if (auto c = FirstCharOutsideCp1251(item.Program)) {
            refuse(ifNotCp1251, *c);
            continue;
        }
        if (auto c = FirstCharOutsideCp1251(item.Text)) {
            refuse(ifNotCp1251, *c);
            continue;
        }
        const std::string program = Utf8ToCp1251(item.Program), text = Utf8ToCp1251(item.Text);
        // Counted in code page 1251 bytes, one for a character. In UTF-8 a Cyrillic letter takes
        // two, so 60 letters would wrongly measure 120.
        if (program.size() > decltype(TTaskRecord::ProgramName)::Capacity) {
            refuse(ifProgramTooLong, std::to_string(program.size()));
            continue;
        }
        if (text.size() > decltype(TTaskRecord::Text)::Capacity) {
            refuse(ifTextTooLong, std::to_string(text.size()));
            continue;
        }
        // The default day is set before the duplicate test, so an undated item equal to a task
        // dated today is skipped.
        const int day = item.Date.value_or(today);
        // With one such task in the table and two in the file, the first item takes the count from
        // 1 to 0 and is skipped; the second finds 0 and is added.
        if (auto it = present.find({program, text, day}); it != present.end() && it->second > 0) {
            --it->second;
            plan.Skipped.push_back({item.Line, Excerpt(item.Text)});
            continue;
        }
        // The search goes on from the last slot given out, so the table is walked once for the
        // whole file.
        while (nextSlot < TTaskSlots::Count && !(IsFreeSlot(slots[nextSlot]) && !IsLiveSlot(slots[nextSlot])))
            ++nextSlot;
        if (nextSlot == TTaskSlots::Count) {
            refuse(ifNoRoom, {});
            // Goes on instead of stopping, since a later item may still be a duplicate, which
            // needs no slot.
            continue;
        }
        TImportPlan::TAdded added;
        added.Line = item.Line;
        // Stepping past the slot is what reserves it: the table still shows it as empty while
        // planning.
        added.Slot = nextSlot++;
        added.Record.ProgramName.Assign(program);
        added.Record.Text.Assign(text);
        added.Record.Status = item.Status;
        added.Record.Date = day;
        plan.Added.push_back(added);
    }
    return plan;
}

void ApplyImportPlan(TTaskSlots& slots, const TImportPlan& plan) {
    // Writes without looking at what the slot holds now.
    for (const TImportPlan::TAdded& added : plan.Added) slots[added.Slot] = added.Record;
}

std::string RefusedText(const TImportPlan::TRefused& r) {
    return TaskMessages::ImportTaskLine(r.Line, r.Excerpt, RefusedReason(r));
}

std::string RefusedReason(const TImportPlan::TRefused& r) {
    std::string reason;
    switch (r.Fault) {
    // Leaves the reason empty.
    case ifNone: break;
    case ifBadStatus: reason = TaskMessages::ImportBadStatus(r.Detail); break;
    case ifBadDate: reason = TaskMessages::ImportBadDate(r.Detail); break;
    case ifBadField: reason = TaskMessages::ImportBadField(r.Detail); break;
    case ifEmptyText: reason = TaskMessages::ImportEmptyText; break;
    case ifNotCp1251: reason = TaskMessages::ImportNotCp1251(r.Detail); break;
    case ifTextTooLong: reason = TaskMessages::ImportTextTooLong(r.Detail); break;
    case ifProgramTooLong: reason = TaskMessages::ImportProgramTooLong(r.Detail); break;
    case ifNoRoom: reason = TaskMessages::DatabaseFull; break;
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
    }
    return {};
}

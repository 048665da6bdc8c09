// A change replayed on a newer table: each task found by program, text, date and order among equal ones.
#include "taskstore/TaskRebase.h"

#include <cstddef>
#include <map>

namespace {

bool SameDate(double a, double b) { return a == b || (a != a && b != b); }  // two NaN dates are one date

bool SameRecord(const TTaskRecord& a, const TTaskRecord& b) { return SameTaskIdentity(a, b) && a.Status == b.Status; }

// Which of the records with r's identity r is, counting those of table before index.
int OccurrenceIn(const std::vector<TTaskRecord>& table, std::size_t index) {
    int n = 0;
    for (std::size_t i = 0; i < index; ++i)
        if (SameTaskIdentity(table[i], table[index])) ++n;
    return n;
}

// Which of the live records with r's identity r is, counting those of the table's first slots.
int OccurrenceBefore(const std::vector<const TTaskRecord*>& table, int slots, const TTaskRecord& r) {
    int n = 0;
    for (int i = 0; i < slots; ++i) {
        const TTaskRecord& other = *table[static_cast<std::size_t>(i)];
        if (IsLiveSlot(other) && SameTaskIdentity(other, r)) ++n;
    }
    return n;
}

// The index in table of the occurrence-th record with task's identity, or -1.
int Find(const TTableImage& table, const TTaskRecord& task, int occurrence) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (SameTaskIdentity(table[i], task) && occurrence-- == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace

bool SameTaskIdentity(const TTaskRecord& a, const TTaskRecord& b) {
    return a.ProgramName.View() == b.ProgramName.View() && a.Text.View() == b.Text.View() && SameDate(a.Date, b.Date);
}

TTaskChange ChangeOfSlots(const TTaskSlots& now, const std::vector<std::pair<int, TTaskRecord>>& before) {
    // The table as the change found it, with each slot's first record back. Only the changed slots need
    // their place among equal records, so the table is looked at through pointers rather than copied.
    std::map<int, TTaskRecord> first;
    for (const auto& [slot, record] : before) first.emplace(slot, record);
    std::vector<const TTaskRecord*> original(TTaskSlots::Count);
    for (int i = 0; i < TTaskSlots::Count; ++i) original[static_cast<std::size_t>(i)] = &now[i];
    for (const auto& [slot, record] : first)
        if (slot >= 0 && slot < TTaskSlots::Count) original[static_cast<std::size_t>(slot)] = &record;
    TTaskChange change;
    for (const auto& [slot, record] : first) {
        TTaskEdit edit;
        if (IsLiveSlot(record)) {
            edit.From = record;
            edit.Occurrence = OccurrenceBefore(original, slot, record);
        }
        if (IsLiveSlot(now[slot])) edit.To = now[slot];
        if (!edit.From && !edit.To) continue;
        if (edit.From && edit.To && SameRecord(*edit.From, *edit.To)) continue;
        change.Edits.push_back(edit);
    }
    return change;
}

TTaskChange ChangeOfTables(const TTaskSlots& loaded, const TTaskSlots& now) {
    std::vector<std::pair<int, TTaskRecord>> before;
    for (int i = 0; i < TTaskSlots::Count; ++i)
        if (IsLiveSlot(loaded[i]) != IsLiveSlot(now[i]) || (IsLiveSlot(now[i]) && !SameRecord(loaded[i], now[i])))
            before.emplace_back(i, loaded[i]);
    return ChangeOfSlots(now, before);
}

TTaskChange ChangeBetween(const TTableImage& from, const TTableImage& to) {
    TTaskChange change;
    change.AllOrNothing = true;
    std::vector<bool> paired(to.size(), false);
    for (std::size_t i = 0; i < from.size(); ++i) {
        const int occurrence = OccurrenceIn(from, i);
        const int j = Find(to, from[i], occurrence);
        TTaskEdit edit;
        edit.From = from[i];
        edit.Occurrence = occurrence;
        if (j >= 0) {
            paired[static_cast<std::size_t>(j)] = true;
            if (SameRecord(from[i], to[static_cast<std::size_t>(j)])) continue;
            edit.To = to[static_cast<std::size_t>(j)];
        }
        change.Edits.push_back(edit);
    }
    for (std::size_t j = 0; j < to.size(); ++j)
        if (!paired[j]) change.Edits.push_back({std::nullopt, to[j], 0});
    return change;
}

TRebaseResult Rebase(const TTaskChange& change, const TTableImage& theirs) {
    TRebaseResult result;
    // Every task is looked up in their table as it stands, before any edit moves a record.
    std::vector<std::optional<TTaskRecord>> table(theirs.begin(), theirs.end());
    std::vector<TTaskRecord> added;
    for (const TTaskEdit& edit : change.Edits) {
        if (!edit.From) {
            if (edit.To) added.push_back(*edit.To);
            continue;
        }
        const int at = Find(theirs, *edit.From, edit.Occurrence);
        const bool editsCaption = edit.To && !SameTaskIdentity(*edit.From, *edit.To);
        // A new date or text was typed over the task as it was: over anything else it would be a guess.
        const bool found = at >= 0 && (!editsCaption || SameRecord(theirs[static_cast<std::size_t>(at)], *edit.From));
        if (!found) {
            if (change.AllOrNothing || editsCaption) return {};
            result.PassedOver.push_back(*edit.From);
            continue;
        }
        std::optional<TTaskRecord>& slot = table[static_cast<std::size_t>(at)];
        if (!slot) continue;  // dropped by an edit before (the same task twice)
        if (!edit.To)
            slot.reset();
        else if (editsCaption)
            slot = *edit.To;
        else
            slot->Status = edit.To->Status;
    }
    for (const std::optional<TTaskRecord>& record : table)
        if (record) result.Table.push_back(*record);
    result.Table.insert(result.Table.end(), added.begin(), added.end());
    if (result.Table.size() > static_cast<std::size_t>(TTaskSlots::Count)) return {};
    result.Applied = true;
    return result;
}

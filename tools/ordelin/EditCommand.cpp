#include "EditCommand.h"

#include <cstring>
#include <memory>

#include "TaskTextInput.h"
#include "platform/Cp1251.h"
#include "platform/LocalDate.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskRebase.h"
#include "taskstore/formats/TaskId.h"
#include "taskstore/formats/TaskImport.h"

using namespace ordelin::platform;

int EditTask(TToolDatabase& db, const TOrdelinOptions& o, std::ostream& out, std::ostream& err) {
    // Checks that need no database come first: a refused edit never loads (or makes) anything.
    std::optional<int> date;
    if (o.NewDate) {
        const std::string typed = Utf8ToCp1251(*o.NewDate);
        if (typed.size() < 6 || typed[2] != '.' || typed[5] != '.') {
            err << TaskMessages::DateExpected << '\n';
            return 1;
        }
        date = ParseShortDate(typed);
        if (!date) {
            err << "'" << *o.NewDate << "' is not a valid date" << '\n';
            return 1;
        }
    }
    std::optional<std::string> text;
    if (o.NewText) {
        text = WindowLineBreaks(*o.NewText);
        // An empty text would empty the slot: the task would be gone with the next save.
        if (text->empty()) {
            err << TaskMessages::EnterTaskText << '\n';
            return 1;
        }
    }
    if (!db.Load(false)) return 1;
    const TTaskId& id = o.Ids[0];
    if (!TaskIdMatches(id, db.Slots())) {
        err << TaskMessages::TaskNotFound << ": " << TaskIdText(id) << '\n';
        return 1;
    }
    TTaskRecord& record = db.Slots()[id.Slot];
    if (text) {
        TTaskItem item;
        item.Program = ProgramNameOf(record);
        item.Text = *text;
        item.Line = 1;
        item.Date = date ? *date : TodayDayCount();
        const auto empty = std::make_unique<TTaskSlots>();
        for (const auto& refused : PlanImport(*empty, {item}, *item.Date).Refused) {
            err << TaskMessages::CannotEdit(RefusedReason(refused)) << '\n';
            return 1;
        }
    }
    const TTaskRecord before = record;
    if (date) record.Date = *date;
    if (text) StoreText(record, *text);
    // An edit that changes nothing saves nothing, as in the window.
    const TTaskRecord edited = record;
    if (std::memcmp(&before, &record, sizeof record) != 0 && !db.Save()) return 1;
    int slot = id.Slot;
    // Applied to another program's newer file, the task may stand in another slot now.
    if (db.Rebased())
        for (int i = TTaskSlots::Count - 1; i >= 0; --i)
            if (IsLiveSlot(db.Slots()[i]) && SameTaskIdentity(db.Slots()[i], edited)) slot = i;
    out << TaskMessages::Changed << '\n' << TaskIdOf(slot, db.Slots()[slot]) << '\n';
    return 0;
}

// The five task handlers of the main window: open, add, apply, show, edit in place.
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Cp1251.h"
#include "platform/LocalDate.h"
#include "taskstore/EConvertError.h"
#include "taskstore/ITaskView.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskActions.h"
#include "taskstore/TaskCaption.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskRebase.h"
#include "taskstore/TaskSlots.h"

using namespace ordelin::platform;

int TTaskStore::SlotOfItem(int itemIndex, const std::string& programName1251) const {
    return FListed.SlotOf(itemIndex, CaptionTextPart(FView.TaskItemCaption(itemIndex)), programName1251, TaskSlots);
}

void TTaskStore::cmdConnectClick() {
    if (FView.NameBox().Text().empty()) {
        FView.ShowMessage(TaskMessages::EnterProgramName);
        return;
    }
    FView.SetStatusText(TaskMessages::Connecting);
    LoadDatabase(DatabasePath());
}

void TTaskStore::cmdAddClick() {
    const std::string text = FView.TaskText();
    if (text.empty()) {
        FView.ShowMessage(TaskMessages::EnterTaskText);
        return;
    }
    if (!CheckLoaded()) return;
    const int free = TaskSlots.FirstFree();
    if (free < 0) {
        FView.ShowMessage(TaskMessages::DatabaseFull);
        return;
    }
    const std::string program = FView.ToBox().Text();
    TTaskRecord& slot = TaskSlots[free];
    const TTaskRecord before = slot;
    StoreProgramName(slot, program);
    StoreText(slot, text);
    slot.Status = tsActive;
    slot.Date = TodayDayCount();
    const TTaskChange change = ChangeOfSlots(TaskSlots, {{free, before}});
    // The task is not in the database when the save fails, so it must not ride along with a later save.
    if (!SaveChange(
            DatabasePath(), TaskMessages::ChangeAdd, [&] { slot = before; }, &change))
        return;
    FView.NameBox().SetText(program);
    cmdConnectClick();
    FView.ShowMessage(TaskMessages::Added(program));
}

void TTaskStore::cmdDeleteClick() {
    const int index = FView.ActionIndex();
    if (index < 0 || index >= TaskActionCount) return;  // the action list always has an entry selected
    const TTaskAction& action = TaskActions[index];
    if (!CheckLoaded()) return;
    const std::string program1251 = Utf8ToCp1251(FView.NameBox().Text());
    // What the changed slots held, to take the change back when the save fails.
    std::vector<std::pair<int, TTaskRecord>> before;
    int changed = 0;
    for (int i = 0; i < FView.TaskItemCount(); ++i) {
        if (!FView.TaskItemChecked(i)) continue;
        const int slot = SlotOfItem(i, program1251);
        if (slot < 0) continue;
        before.emplace_back(slot, TaskSlots[slot]);
        ++changed;
        if (action.Deletes)
            EmptySlot(TaskSlots[slot]);
        else
            TaskSlots[slot].Status = action.Status;
    }
    const std::string path = DatabasePath();
    const auto rollBack = [&] {
        // Backwards: a slot changed twice gets what it held first.
        for (auto it = before.rbegin(); it != before.rend(); ++it) TaskSlots[it->first] = it->second;
    };
    const TTaskChange change = ChangeOfSlots(TaskSlots, before);
    if (!SaveChange(path, ActionChange(action, changed), rollBack, &change)) return;
    LoadDatabase(path);
    FView.ShowMessage(action.Confirmation);
}

void TTaskStore::lstTextDblClick() {
    try {
        const int selected = FView.SelectedTaskItem();
        if (selected < 0 || selected >= FView.TaskItemCount()) return;
        FView.ShowMessage(Cp1251ToUtf8(CaptionTextPart(FView.TaskItemCaption(selected))));
    } catch (const std::exception&) {
        // Showing a text is never worth an error box.
    }
}

void TTaskStore::lstTextEdited(int itemIndex, std::string& s) {
    // An edit that leaves the caption as it stands changes nothing, so nothing is saved or confirmed.
    if (itemIndex >= 0 && itemIndex < FView.TaskItemCount() && s == FView.TaskItemCaption(itemIndex)) return;
    if (!CheckLoaded()) return;
    const int slot = SlotOfItem(itemIndex, Utf8ToCp1251(FView.NameBox().Text()));
    if (slot < 0) {
        FView.ShowMessage(TaskMessages::TaskNotFound);
        return;
    }
    // Positions count stored characters, like the caption's prefix.
    const std::string typed = Utf8ToCp1251(s);
    if (typed.size() < 6 || typed[2] != '.' || typed[5] != '.') {
        FView.ShowMessage(TaskMessages::DateExpected);
        return;
    }
    const std::string dateText = typed.substr(0, 10);
    const std::optional<int> date = ParseShortDate(dateText);
    if (!date) throw EConvertError("'" + Cp1251ToUtf8(dateText) + "' is not a valid date");
    TTaskRecord& record = TaskSlots[slot];
    const TTaskRecord before = record;
    const std::string oldCaption = FView.TaskItemCaption(itemIndex);
    record.Date = *date;
    record.Text.Assign(typed.size() > CaptionPrefixLength ? std::string_view(typed).substr(CaptionPrefixLength)
                                                          : std::string_view());
    const TTaskChange change = ChangeOfSlots(TaskSlots, {{slot, before}});
    const std::string path = DatabasePath();
    // A change that was not saved leaves the slot and the line as they were, like the file.
    if (!SaveChange(
            path, TaskMessages::ChangeEdit,
            [&] {
                record = before;
                s = oldCaption;
            },
            &change)) {
        // A reload may have put another task on this line: the window writes s into it.
        if (itemIndex < FView.TaskItemCount()) s = FView.TaskItemCaption(itemIndex);
        return;
    }
    if (FRebased) {
        // The list was rebuilt from the other program's file: show the saved table, and leave the line
        // the window writes the caption into as the load made it.
        LoadDatabase(path);
        if (itemIndex < FView.TaskItemCount()) s = FView.TaskItemCaption(itemIndex);
    }
    FView.ShowMessage(TaskMessages::Changed);
}

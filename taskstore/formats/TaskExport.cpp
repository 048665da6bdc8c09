/*
 * Turns the live slots of a table into the text of one format, with notes on what that format
 * could not carry. ExportTasks collects the items through LiveTaskItems and passes them to
 * WriteTaskItems, which calls the writer found in the format table. No file is touched here: the
 * caller gets the data and decides where it goes.
 */
#include "taskstore/formats/TaskExport.h"

#include "platform/Cp1251.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/TaskId.h"
#include "taskstore/formats/Utf8Text.h"

using namespace taskformats;

TTaskItem TaskItemOf(int slot, const TTaskRecord& record) {
    TTaskItem item;
    item.Slot = slot;
    item.Id = TaskIdOf(slot, record);
    item.Program = ProgramNameOf(record);
    item.Text = TextOf(record);
    item.Status = record.Status;
    item.Date = WholeDayOf(record.Date);
    return item;
}

std::vector<TTaskItem> LiveTaskItems(const TTaskSlots& slots, const std::optional<std::string>& program) {
    std::optional<std::string> program1251;
    if (program) {
        // A name code page 1251 cannot hold is the name of no stored program.
        if (FirstCharOutsideCp1251(*program)) return {};
        // The slots hold names in code page 1251 and the filter arrives in UTF-8, so it is
        // converted once here and the loop compares stored bytes. Without a program, every live
        // slot passes.
        program1251 = ordelin::platform::Utf8ToCp1251(*program);
    }
    std::vector<TTaskItem> items;
    for (int i = 0; i < TTaskSlots::Count; ++i) {
        const TTaskRecord& record = slots[i];
        if (!IsLiveSlot(record)) continue;
        if (program1251 && record.ProgramName.View() != *program1251) continue;
        items.push_back(TaskItemOf(i, record));
    }
    return items;
}

std::string WriteTaskItems(const std::vector<TTaskItem>& items, const TExportOptions& options,
                           std::vector<TExportNote>* notes) {
    if (notes)
        for (const TTaskItem& item : items)
            if (!item.Date) notes->push_back({item.Slot, enNoDate, Excerpt(item.Text)});
    // The writer reports only slot numbers, which are matched back to the items below to get each
    // excerpt. Notes therefore list all missing dates first, then the changed texts, each group in
    // item order.
    std::vector<int> changed;
    std::string data = ExchangeFormatOf(options.Format).Write(items, options, &changed);
    if (notes)
        for (const TTaskItem& item : items)
            for (int slot : changed)
                if (slot == item.Slot) notes->push_back({item.Slot, enTextChanged, Excerpt(item.Text)});
    return data;
}

TExportResult ExportTasks(const TTaskSlots& slots, const TExportOptions& options) {
    TExportResult result;
    const std::vector<TTaskItem> items = LiveTaskItems(slots, options.Program);
    result.Count = static_cast<int>(items.size());
    result.Data = WriteTaskItems(items, options, &result.Notes);
    return result;
}

std::string ExportNoteText(const TExportNote& note) {
    switch (note.Kind) {
    case enNoDate: return TaskMessages::ExportedWithoutDate(note.Slot, note.Excerpt);
    case enTextChanged: return TaskMessages::ExportedTextChanged(note.Slot, note.Excerpt);
    }
    // Reached only by a Kind outside the enumeration.
    return {};
}

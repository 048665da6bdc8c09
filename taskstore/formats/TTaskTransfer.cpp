#include "taskstore/formats/TTaskTransfer.h"

#include <exception>
#include <vector>

#include "platform/LocalDate.h"
#include "taskstore/ITaskView.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskSlots.h"
#include "taskstore/formats/ImportSummary.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/TaskFiles.h"

void TTaskTransfer::Export(const std::string& path, TTaskFormat format, char separator) {
    if (!FStore.Loaded()) {
        FView.ShowMessage(TaskMessages::NotLoaded);
        return;
    }
    TExportOptions options;
    options.Format = format;
    options.Separator = separator;
    options.Today = ordelin::platform::TodayDayCount();
    const TExportResult result = ExportTasks(TaskSlots, options);
    try {
        WriteExportFile(path, result.Data, TTaskStore::DatabasePath());
    } catch (const EExportRefused& e) {
        FView.ShowMessage(e.what());
        return;
    } catch (const std::exception& e) {
        FView.ShowMessage(TaskMessages::CannotWrite(path, e.what()));
        return;
    }
    std::string text = TaskMessages::Exported(result.Count, path);
    for (std::size_t i = 0; i < result.Notes.size() && i < ImportSummaryLines; ++i) {
        text += '\n';
        text += ExportNoteText(result.Notes[i]);
    }
    if (result.Notes.size() > ImportSummaryLines) {
        text += '\n';
        text += TaskMessages::ImportMore(static_cast<int>(result.Notes.size() - ImportSummaryLines));
    }
    FView.ShowMessage(text);
}

std::optional<TImportPlan> TTaskTransfer::Plan(const std::string& path, TTaskFormat format,
                                               const std::optional<std::string>& program) {
    if (!FStore.Loaded()) {
        FView.ShowMessage(TaskMessages::NotLoaded);
        return std::nullopt;
    }
    std::string data;
    try {
        data = ReadImportFile(path);
    } catch (const std::exception& e) {
        FView.ShowMessage(TaskMessages::CannotRead(path, e.what()));
        return std::nullopt;
    }
    const TTaskFile file = ReadTaskFile(data, format);
    if (file.Error != feNone) {
        FView.ShowMessage(FileErrorText(file));
        return std::nullopt;
    }
    return PlanImport(TaskSlots, file, ordelin::platform::TodayDayCount(), program);
}

void TTaskTransfer::Import(const TImportPlan& plan) {
    if (plan.ChangesTable()) {
        std::vector<std::pair<int, TTaskRecord>> before;
        for (const auto& added : plan.Added) before.emplace_back(added.Slot, TaskSlots[added.Slot]);
        for (const auto& updated : plan.Updated) before.emplace_back(updated.Slot, TaskSlots[updated.Slot]);
        ApplyImportPlan(TaskSlots, plan);
        // Tasks the user was told were not saved must not ride along with a later save.
        if (!FStore.SaveTable([&] {
                for (const auto& [slot, record] : before) TaskSlots[slot] = record;
            }))
            return;
        FStore.LoadDatabase(TTaskStore::DatabasePath());
    }
    FView.ShowMessage(
        TaskMessages::ImportAdded(static_cast<int>(plan.Added.size()), static_cast<int>(plan.Skipped.size()),
                                  static_cast<int>(plan.Refused.size()), static_cast<int>(plan.Updated.size())));
}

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

void TTaskTransfer::Export(const std::string& path, TTaskFormat format) {
    if (!FStore.Loaded()) {
        FView.ShowMessage(TaskMessages::NotLoaded);
        return;
    }
    TExportOptions options;
    options.Format = format;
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

std::optional<TImportPlan> TTaskTransfer::Plan(const std::string& path, TTaskFormat format) {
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
    return PlanImport(TaskSlots, file.Items, ordelin::platform::TodayDayCount());
}

void TTaskTransfer::Import(const TImportPlan& plan) {
    if (!plan.Added.empty()) {
        std::vector<TTaskRecord> before;
        for (const auto& added : plan.Added) before.push_back(TaskSlots[added.Slot]);
        ApplyImportPlan(TaskSlots, plan);
        // Tasks the user was told were not saved must not ride along with a later save.
        if (!FStore.SaveTable([&] {
                for (std::size_t i = 0; i < plan.Added.size(); ++i) TaskSlots[plan.Added[i].Slot] = before[i];
            }))
            return;
        FStore.LoadDatabase(TTaskStore::DatabasePath());
    }
    FView.ShowMessage(TaskMessages::ImportAdded(static_cast<int>(plan.Added.size()),
                                                static_cast<int>(plan.Skipped.size()),
                                                static_cast<int>(plan.Refused.size())));
}

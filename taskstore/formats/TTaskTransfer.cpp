/*
 * Moves tasks between the window's slot table and files on disk. Export reads the table and writes
 * a file, Plan reads a file and only works out changes, and Import alone alters TaskSlots and
 * saves it. A plan names slots chosen against the table as it stood then, so the table must not
 * change between Plan and Import, and several plans must be imported in the order they were made.
 * Export and Plan stop early while the store is not loaded.
 */
#include "taskstore/formats/TTaskTransfer.h"

#include <exception>
#include <memory>
#include <vector>

#include "platform/FileSystem.h"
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
    // EExportRefused derives from std::exception, so its handler must come first: its text is
    // already meant for the user, while other errors are wrapped together with the path.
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
    // The notes beyond the limit shrink to one line with their number: ImportSummaryLines + 2
    // notes give that many lines and then a remainder of 2.
    if (result.Notes.size() > ImportSummaryLines) {
        text += '\n';
        text += TaskMessages::ImportMore(static_cast<int>(result.Notes.size() - ImportSummaryLines));
    }
    FView.ShowMessage(text);
}

std::optional<TImportPlan> TTaskTransfer::Plan(const std::string& path, TTaskFormat format,
                                               const std::optional<std::string>& program,
                                               const std::vector<TImportPlan>& earlier) {
    if (!FStore.Loaded()) {
        FView.ShowMessage(TaskMessages::NotLoaded);
        return std::nullopt;
    }
    TTaskFile file;
    // Starts equal to path and is overwritten only when a file inside a folder does not parse, so
    // a difference later means the message must name that inner file.
    std::string failedPath = path;
    try {
        if (ordelin::platform::DirectoryExists(path))
            file = ReadCalendarFolder(path, failedPath);
        else
            file = ReadTaskFile(ReadImportFile(path), format);
    } catch (const std::exception& e) {
        FView.ShowMessage(TaskMessages::CannotRead(path, e.what()));
        return std::nullopt;
    }
    if (file.Error != feNone) {
        // Among several files the message must say which one it is about.
        FView.ShowMessage(earlier.empty() && failedPath == path ? FileErrorText(file)
                                                                : failedPath + ": " + FileErrorText(file));
        return std::nullopt;
    }
    if (earlier.empty()) return PlanImport(TaskSlots, file, ordelin::platform::TodayDayCount(), program);
    // The earlier plans are applied to a copy, so planning leaves TaskSlots alone even if the user
    // then declines. If the first file's plan fills slot 5, this one finds slot 5 taken.
    auto table = std::make_unique<TTaskSlots>(TaskSlots);
    for (const TImportPlan& plan : earlier) ApplyImportPlan(*table, plan);
    return PlanImport(*table, file, ordelin::platform::TodayDayCount(), program);
}

void TTaskTransfer::Import(const TImportPlan& plan) { Import(std::vector<TImportPlan>{plan}); }

void TTaskTransfer::Import(const std::vector<TImportPlan>& plans) {
    int added = 0, skipped = 0, refused = 0, updated = 0;
    bool changes = false;
    for (const TImportPlan& plan : plans) {
        added += static_cast<int>(plan.Added.size());
        skipped += static_cast<int>(plan.Skipped.size());
        refused += static_cast<int>(plan.Refused.size());
        updated += static_cast<int>(plan.Updated.size());
        changes = changes || plan.ChangesTable();
    }
    // Plans that change nothing cause neither a save nor a reload, but their counts of skipped and
    // refused tasks are still shown.
    if (changes) {
        // Every slot as it stood before the first plan; a slot two plans touch keeps its first state.
        std::vector<std::pair<int, TTaskRecord>> before;
        // Each plan's slots are recorded just before that plan is applied. If plan 1 adds to slot
        // 7 and plan 2 updates it, the list holds slot 7 as it was and then slot 7 with the new
        // task; undoing from the back puts the task there first and the original record last.
        for (const TImportPlan& plan : plans) {
            for (const auto& a : plan.Added) before.emplace_back(a.Slot, TaskSlots[a.Slot]);
            for (const auto& u : plan.Updated) before.emplace_back(u.Slot, TaskSlots[u.Slot]);
            ApplyImportPlan(TaskSlots, plan);
        }
        // Tasks the user was told were not saved must not ride along with a later save; restored last to
        // first, so a slot's oldest state wins.
        if (!FStore.SaveTable([&] {
                for (auto it = before.rbegin(); it != before.rend(); ++it) TaskSlots[it->first] = it->second;
            }))
            return;
        FStore.LoadDatabase(TTaskStore::DatabasePath());
    }
    FView.ShowMessage(TaskMessages::ImportAdded(added, skipped, refused, updated));
}

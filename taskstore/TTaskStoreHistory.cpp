// Undo, redo and restoring a kept version: the task store's changes that put a whole table back.
#include <memory>

#include "taskstore/ITaskView.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskSlots.h"
#include "taskstore/VersionReader.h"

void TTaskStore::Undo() { StepHistory(true); }

void TTaskStore::Redo() { StepHistory(false); }

void TTaskStore::StepHistory(bool undo) {
    const TTaskHistory::TStep* step = undo ? FHistory.NextUndo() : FHistory.NextRedo();
    if (!step) return;
    if (!CheckLoaded()) return;
    // The step may only replace the very table it left (undo) or found (redo); after a load that
    // brought in someone else's change the steps before it are refused, those after it still work.
    const std::shared_ptr<const TTableImage> expected = undo ? step->After : step->Before;
    if (!FDiskImage || !SameImage(*FDiskImage, *expected)) {
        FView.ShowMessage(TaskMessages::ChangedOutside);
        return;
    }
    const std::shared_ptr<const TTableImage> target = undo ? step->Before : step->After;
    const std::string path = DatabasePath();
    PutImage(*target, TaskSlots);
    if (!SaveChange(path, {}, {})) {
        // The table goes back to what the disk holds, which the save has left as it was.
        LoadDatabase(path);
        return;
    }
    const std::string change = step->What;
    undo ? FHistory.Undone() : FHistory.Redone();
    HistoryChanged();
    LoadDatabase(path);
    // Said without a box, so that the focus stays where the user was.
    FView.SetStatusText(undo ? TaskMessages::Undone(change) : TaskMessages::Redone(change));
}

std::string TTaskStore::UndoCaption() const {
    const TTaskHistory::TStep* step = FHistory.NextUndo();
    return TaskMessages::WithChange(TaskMessages::Undo, step ? step->What : std::string());
}

std::string TTaskStore::RedoCaption() const {
    const TTaskHistory::TStep* step = FHistory.NextRedo();
    return TaskMessages::WithChange(TaskMessages::Redo, step ? step->What : std::string());
}

void TTaskStore::HistoryChanged() {
    if (OnHistoryChanged) OnHistoryChanged();
}

void TTaskStore::RestoreVersion(const std::string& name) {
    if (!CheckLoaded()) return;
    const std::string path = DatabasePath();
    std::optional<TVersionInfo> version;
    auto table = std::make_unique<TTaskSlots>();
    try {
        version = TVersionStore(path).Find(name);
        if (!version) {
            FView.ShowMessage(TaskMessages::VersionNotFound(name));
            return;
        }
        if (version->Damaged || !ReadVersionTable(version->Path, *table)) {
            FView.ShowMessage(TaskMessages::VersionCannotRestore(name));
            return;
        }
    } catch (const std::exception& error) {
        FView.ShowMessage(TaskMessages::CannotListVersions(error.what()));
        return;
    }
    // The normal save keeps the database it replaces as a version first.
    TaskSlots = *table;
    if (!SaveChange(path, TaskMessages::ChangeRestore(version->Stamp.DateText(), version->Stamp.TimeText()), {})) {
        LoadDatabase(path);
        return;
    }
    LoadDatabase(path);
    FView.ShowMessage(
        TaskMessages::Restored(version->Stamp.DateText(), version->Stamp.TimeText(), LiveTaskCount(TaskSlots)));
}

std::optional<std::vector<TVersionInfo>> TTaskStore::KeptVersions() {
    try {
        return TVersionStore(DatabasePath()).List();
    } catch (const std::exception& error) {
        FView.ShowMessage(TaskMessages::CannotListVersions(error.what()));
        return std::nullopt;
    }
}

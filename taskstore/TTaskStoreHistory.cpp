// Undo, redo and restoring a kept version: the task store's changes that put a whole table back.
#include <memory>

#include "taskstore/ITaskView.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskRebase.h"
#include "taskstore/TaskSlots.h"
#include "taskstore/VersionReader.h"
#include "taskstore/WholeDatabaseCopy.h"

void TTaskStore::Undo() { StepHistory(true); }

void TTaskStore::Redo() { StepHistory(false); }

void TTaskStore::StepHistory(bool undo) {
    const TTaskHistory::TStep* step = undo ? FHistory.NextUndo() : FHistory.NextRedo();
    if (!step) return;
    if (!CheckLoaded()) return;
    // The step replaces the very table it left (undo) or found (redo); after a load that brought in
    // someone else's change, it is applied to that table when every task it touches is still there.
    const std::shared_ptr<const TTableImage> expected = undo ? step->After : step->Before;
    const std::shared_ptr<const TTableImage> onDisk = FSession.DiskImage();
    const std::shared_ptr<const TTableImage> target = undo ? step->Before : step->After;
    if (!onDisk) {
        FView.ShowMessage(TaskMessages::ChangedOutside);
        return;
    }
    const TTaskChange change = ChangeBetween(*expected, *target);
    const bool overTheirs = !SameImage(*onDisk, *expected);
    if (overTheirs) {
        TRebaseResult rebased = Rebase(change, *onDisk);
        if (!rebased.Applied) {
            FView.ShowMessage(TaskMessages::ChangedOutside);
            return;
        }
        PutImage(rebased.Table, TaskSlots);
    } else {
        PutImage(*target, TaskSlots);
    }
    const std::string path = DatabasePath();
    if (!SaveChange(path, {}, {}, &change)) {
        // The table goes back to what the disk holds, which the save has left as it was.
        LoadDatabase(path);
        return;
    }
    // A save that met a newer file has said so already.
    if (overTheirs && !FRebased) FView.ShowMessage(TaskMessages::AppliedToNewContents);
    const std::string what = step->What;
    undo ? FHistory.Undone() : FHistory.Redone();
    HistoryChanged();
    LoadDatabase(path);
    // Said without a box, so that the focus stays where the user was.
    FView.SetStatusText(undo ? TaskMessages::Undone(what) : TaskMessages::Redone(what));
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
    TDatabaseSession& session = SessionAt(path);
    TVersionInfo version;
    auto table = std::make_unique<TTaskSlots>();
    const TRestoreResult read = session.ReadVersion(name, *table, &version);
    if (!read.Ok()) {
        Tell(TDatabaseSession::RestoreMessage(read, name, path, TMessageAudience::Window));
        return;
    }
    // A version of more than a table is kept whole beside the database before its first 1000 are saved.
    std::string keptAs;
    try {
        keptAs = session.KeepWholeVersion(version);
    } catch (const std::exception& error) {
        FView.ShowMessage(TaskMessages::CannotListVersions(error.what()));
        return;
    }
    // The normal save keeps the database it replaces as a version first. Over a file another program
    // changed meanwhile, the restore is what it changes in the table the user saw: the other program's
    // change, which the user never saw restored away, stays.
    const TTaskChange change = ChangeOfTables(TaskSlots, *table);
    TaskSlots = *table;
    if (!SaveChange(path, TaskMessages::ChangeRestore(version.Stamp.DateText(), version.Stamp.TimeText()), {},
                    &change)) {
        LoadDatabase(path);
        return;
    }
    LoadDatabase(path);
    if (!keptAs.empty()) FView.ShowMessage(TaskMessages::VersionWholeKept(keptAs, version.RecordsInFile));
    FView.ShowMessage(
        TaskMessages::Restored(version.Stamp.DateText(), version.Stamp.TimeText(), LiveTaskCount(TaskSlots)));
}

std::optional<std::vector<TVersionInfo>> TTaskStore::KeptVersions() {
    try {
        return SessionAt(DatabasePath()).Versions();
    } catch (const std::exception& error) {
        FView.ShowMessage(TaskMessages::CannotListVersions(error.what()));
        return std::nullopt;
    }
}

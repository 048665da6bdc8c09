#pragma once
// The task store seen from the main window: the five task handlers and the database load and save.
// The window forwards its events here; everything the store shows goes through ITaskView.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "taskstore/TDatabaseSession.h"
#include "taskstore/TListedSlots.h"
#include "taskstore/TTaskHistory.h"
#include "taskstore/TVersionStore.h"

class ITaskView;
class TZLBArchive;
struct TTaskChange;

class TTaskStore {
public:
    TTaskStore(ITaskView& view, TZLBArchive& archive);
    ~TTaskStore();

    void cmdConnectClick();
    void cmdAddClick();
    void cmdDeleteClick();
    void lstTextDblClick();
    // Runs while the item still shows its old caption; s is the new caption. Throws on an invalid date.
    void lstTextEdited(int itemIndex, std::string& s);

    void LoadDatabase(const std::string& path);
    void SaveDatabase(const std::string& path);
    void AddProgramName(const std::string& name);

    // The current directory, the platform's separator and "Ordelin.dat", taken anew on each call.
    static std::string DatabasePath();

    // Whether the table holds the whole database: only after a load that read it to the end.
    bool Loaded() const;
    // Whether another program has saved the database since the window's last load or save.
    bool ChangedOutside() const { return FSession.ChangedOutside(); }
    // Saves the table as it stands to the database of the current directory, for changes made beside the
    // five handlers (an import); false, after telling the user, when it failed or was refused. rollBack,
    // when given, takes the change back out of the table before anything else happens (a reload of a file
    // changed outside), so the table holds only what the disk holds. Over a file changed outside, what it
    // changed in the table as loaded is applied to the new contents (TaskRebase).
    bool SaveTable(const std::function<void()>& rollBack = {});

    // A sync's table, worked out from a copy of the table as it stood (from), saved as one change the user
    // can undo (a version kept as for every save), and listed. Refused with nothing said or changed when
    // the table or the file is no longer from (Moved: the sync may try again once the window has caught
    // up) or the database may not be saved now (NotWritable). A save that fails is told and leaves the
    // table as the disk has it (Failed). The sync leaves the server as it was unless Saved.
    enum class TSyncSave { Saved, Moved, NotWritable, Failed };
    TSyncSave SaveSyncedTable(const TTableImage& from, const TTaskSlots& synced);

    // Undo and redo of the changes above (add, apply, edit in place, import, restore) for the whole run.
    // Each saves a table through the normal save, then reloads the lists; a save that fails reloads the
    // table as the disk has it. An undo or redo is refused, like a save, when the database is no longer
    // the one the step left: history never writes an old table over someone else's change.
    void Undo();
    void Redo();
    bool CanUndo() const { return FHistory.NextUndo() != nullptr; }
    // Whether a change could be saved now: the last load found the folder writable and the file is
    // not one its owner made read-only. The window disables its changing controls while it is not.
    bool Writable() const;
    // Called while a load or save waits for another program (the status line already says so): the
    // window repaints and shows a busy cursor there.
    std::function<void()> OnWaiting;
    bool CanRedo() const { return FHistory.NextRedo() != nullptr; }
    // "Отменить: удаление 3 заданий", or "Отменить" when there is nothing to undo; the same for redo.
    std::string UndoCaption() const;
    std::string RedoCaption() const;
    // Called whenever what can be undone or redone has changed.
    std::function<void()> OnHistoryChanged;

    // Saves the kept version of that name (TVersionStore) as the database through the normal save, as
    // one more change that can be undone, and lists the result. Over a file changed outside, what it
    // changes in the table the user saw is applied to the new contents.
    void RestoreVersion(const std::string& name);
    // The kept versions of the database, newest first, read and checked; nullopt, after telling the user,
    // when their folder cannot be read.
    std::optional<std::vector<TVersionInfo>> KeptVersions();

    // Passed on to the session: how long a load or save waits for another program's (see TTaskDatabase).
    int LockTimeoutMs = 10000;
    // Passed on to the session: called just before a save replaces the file (see TTaskDatabase); the
    // window keeps versions through it (TVersionStore::KeepBeforeReplace).
    std::function<void(const std::string& path)> OnBeforeReplace;
    // Passed on to the session: runs before each load (see TDatabaseSession::BeforeLoad); the window
    // merges the copies a sync client left beside the database through it, and shows what it says.
    std::function<std::vector<std::string>(TDatabaseSession&)> BeforeLoad;
    // Passed on to the session: called once a save's new file is in place (see TTaskDatabase).
    std::function<void(const std::string& path)> OnAfterReplace;

private:
    class TWindowLoad;

    // The session pointed at path; another path than the last one drops the history of the old one.
    TDatabaseSession& SessionAt(const std::string& path);
    // Shows what the session has to say of an outcome; an error box's failure is thrown.
    void Tell(const TOutcomeMessage& message);
    // AddProgramName for a load, which has just emptied both lists: the names listed since then are
    // looked up in listed rather than in the window, so a load stays linear in the number of programs.
    void AddLoadedProgramName(const std::string& name, std::unordered_set<std::string>& listed);
    // The save; false when it failed or was refused, after rolling the change back (rollBack) and
    // telling the user. A file changed outside since the last load is loaded again and listed; then
    // rebase, when given, is applied to what it holds and saved (TaskRebase), and before becomes the
    // table that save replaced.
    bool Save(const std::string& path, const std::function<void()>& rollBack, const TTaskChange* rebase,
              std::shared_ptr<const TTableImage>& before);
    // Loads what the file holds now, applies rebase to it and saves, up to RebaseTries times.
    bool SaveRebased(const std::string& path, const std::function<void()>& rollBack, const TTaskChange& rebase,
                     std::shared_ptr<const TTableImage>& before);
    // The save of a change: when it succeeds, the change (named for the undo, or not a step when empty)
    // goes into the history, and the table saved is what the disk now holds.
    bool SaveChange(const std::string& path, const std::string& change, const std::function<void()>& rollBack,
                    const TTaskChange* rebase = nullptr);
    // Saves the step's table before (undo) or after (redo) it.
    void StepHistory(bool undo);
    void HistoryChanged();
    // Tells the user and returns false while the table does not hold the whole database, or while it
    // may not be saved (its folder refuses writes).
    bool CheckLoaded();
    // Tells the user once that a load could only read the database: its folder refuses writes.
    void TellReadOnly(const TLoadResult& result, const std::string& path);
    // The slot of list line itemIndex for the current program name, or -1.
    int SlotOfItem(int itemIndex, const std::string& programName1251) const;

    ITaskView& FView;
    TListedSlots FListed;
    // Every load and save of the window's commands, undo, redo, restore and import goes through it.
    TDatabaseSession FSession;
    TTaskHistory FHistory;
    bool FReadOnlyTold = false;  // the last load was read-only, and the user has been told
    bool FRebased = false;       // the last save applied its change to a file changed outside
};

#pragma once
// The task store seen from the main window: the five task handlers and the database load and save.
// The window forwards its events here; everything the store shows goes through ITaskView.
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "taskstore/TListedSlots.h"

class ITaskView;
class TTaskDatabase;
struct TLoadResult;
class TZLBArchive;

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
    // Saves the table as it stands to the database of the current directory, for changes made beside the
    // five handlers (an import); false, after telling the user, when it failed or was refused.
    bool SaveTable() { return Save(DatabasePath()); }

    // Passed on to the database: called just before a save replaces the file (see TTaskDatabase).
    std::function<void(const std::string& path)> OnBeforeReplace;

private:
    class TWindowLoad;

    // The database at path, made anew when the path differs from the last one used.
    TTaskDatabase& DatabaseAt(const std::string& path);
    // AddProgramName for a load, which has just emptied both lists: the names listed since then are
    // looked up in listed rather than in the window, so a load stays linear in the number of programs.
    void AddLoadedProgramName(const std::string& name, std::unordered_set<std::string>& listed);
    // The save; false when it failed or was refused, after telling the user.
    bool Save(const std::string& path);
    // Tells the user and returns false while the table does not hold the whole database, or while it
    // may not be saved (its folder refuses writes).
    bool CheckLoaded();
    // Tells the user once that a load could only read the database: its folder refuses writes.
    void TellReadOnly(const TLoadResult& result, const std::string& path);
    // The slot of list line itemIndex for the current program name, or -1.
    int SlotOfItem(int itemIndex, const std::string& programName1251) const;

    ITaskView& FView;
    TZLBArchive& FArchive;
    TListedSlots FListed;
    std::unique_ptr<TTaskDatabase> FDatabase;
    bool FReadOnlyTold = false;  // the last load was read-only, and the user has been told
};

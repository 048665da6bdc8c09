#pragma once
// The one way into the database for every program that writes it: the window's commands, undo and redo,
// restore, import, the ordelin tool, and whatever writer comes next. A writer asks the session to load and
// to save a table and to restore a kept version; the session brings the rest, so no writer has to remember
// it: the database path and the archive component, TTaskDatabase (with its lock and its check for a file
// changed outside), the kept versions (TVersionStore, hooked in before each replace), and the one mapping
// from what a load or a save came to onto the words the user reads.
//
// It also knows the table the file holds, as its last load read it or its last save wrote it, so a save
// of that same table writes nothing and keeps no version: a click that changes nothing must not push the
// day's real versions out of the versions folder.
//
// A writer's round:
//     TDatabaseSession session(path);  // or over the window's archive, then UsePath(path)
//     session.KeepVersions();
//     const TLoadResult loaded = session.Load(slots);
//     tell(TDatabaseSession::LoadMessage(loaded, path, audience));  // stop unless loaded.Ok()
//     ... change slots ...
//     tell(TDatabaseSession::SaveMessage(session.Save(slots), path, audience));
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "taskstore/TTaskDatabase.h"
#include "taskstore/TTaskHistory.h"
#include "taskstore/TVersionStore.h"

class TZLBArchive;

// Who reads a message: the window words some outcomes as it always has (its tests and its users rely
// on them); the tool, whose user sees no error box, gets the reason and what to do in every line.
enum class TMessageAudience { Window, Tool };

// What the user is told of one outcome.
struct TOutcomeMessage {
    std::string Text;  // empty: nothing to say
    // Set for the window only: this failure goes on, as it is, to the application's error box, which
    // shows its own words (Text holds them too).
    std::exception_ptr ErrorBox;
};

class TDatabaseSession {
public:
    // Over the window's archive component, which the session borrows for each load and save.
    explicit TDatabaseSession(TZLBArchive& archive);
    // With an archive component of its own, at path (a tool's session).
    explicit TDatabaseSession(std::string path);
    ~TDatabaseSession();
    TDatabaseSession(const TDatabaseSession&) = delete;
    TDatabaseSession& operator=(const TDatabaseSession&) = delete;

    // Points the session at the database at path. Another path than the last starts afresh (nothing
    // loaded, no table known); true then, so a caller drops what belonged to the old database.
    bool UsePath(const std::string& path);
    // Empty until a path is given.
    const std::string& Path() const { return FPath; }

    // Empties slots, then fills them from the database (made where none stands). See TTaskDatabase.
    TLoadResult Load(TTaskSlots& slots, ITaskDatabaseObserver* observer = nullptr);
    // Writes the live slots as the database's new contents. When they equal the table the file holds,
    // nothing is written and no version is kept, and the result is Saved all the same.
    TSaveResult Save(const TTaskSlots& slots);
    // Whether the last load read this database to its end (and no save has lost it since).
    bool Loaded() const;
    // Whether the last load could only read: the folder refuses writes, or the lock cannot be had.
    bool ReadOnly() const;
    // Why, while ReadOnly.
    TReadOnlyReason ReadOnlyReason() const;
    // Off for a command that only reads: a damaged file or one that is no archive is left as it is and
    // refused, never set aside, replaced or made (see TTaskDatabase::Repair).
    void Repair(bool repair);
    // Whether another program has put a file at the path since the last load or save (see TTaskDatabase).
    bool ChangedOutside() const;
    // The table the file holds, as the last load read it or the last save wrote it; null while the
    // session does not know it (not loaded, or a save left the file unknown).
    std::shared_ptr<const TTableImage> DiskImage() const;

    // Keeps the file a save replaces as a version first and logs each save (TVersionStore::KeepAndLog),
    // for this computer (ComputerId). clock: the tests' "now".
    void KeepVersions(TVersionStore::TClock clock = {});
    // The kept versions, newest first; throws the file layer's error as TVersionStore::List does.
    std::vector<TVersionInfo> Versions(bool withCounts = true) const;
    // Reads the version of that name into table (Restored), or says why not; nothing is written. found,
    // when given, gets the version (its stamp names it to the user).
    TRestoreResult ReadVersion(const std::string& name, TTaskSlots& table, TVersionInfo* found = nullptr) const;
    // A version of more than a table is copied whole beside the database before its first 1000 are saved,
    // as the first save after loading such a database keeps the whole file. The copy's path, or empty when
    // the version fits. Throws the file layer's error.
    std::string KeepWholeVersion(const TVersionInfo& version) const;
    // ReadVersion, KeepWholeVersion, then Save of its table; when saved, slots hold it. The database must
    // be loaded.
    TRestoreResult Restore(const std::string& name, TTaskSlots& slots, TVersionInfo* found = nullptr);

    // Runs at the start of each Load, before anything is read for the caller, and not again inside the
    // loads and saves it makes itself: the merge of the copies a sync client left beside the database
    // (taskstore/merge) plugs in here, so every program that loads merges them. What it returns is for
    // the user; the caller takes it with TakeNotes after the load. An exception it throws is passed over:
    // the load goes on as if it had found nothing.
    std::function<std::vector<std::string>(TDatabaseSession&)> BeforeLoad;
    // What BeforeLoad had to say since the last call, in order; emptied by the call.
    std::vector<std::string> TakeNotes();
    // The table the file held when BeforeLoad first read it and the table it saved over it, when it saved
    // (the window makes that one step of its undo); null images otherwise. Emptied by the call.
    std::pair<std::shared_ptr<const TTableImage>, std::shared_ptr<const TTableImage>> TakeBeforeLoadChange();

    // How long a load or save waits for another program's (see TTaskDatabase).
    int LockTimeoutMs = 10000;
    // Called just before a save replaces the file (see TTaskDatabase); KeepVersions sets it.
    std::function<void(const std::string& path)> OnBeforeReplace;
    // Called about every 50 ms while a load or save waits for another program's (see TTaskDatabase).
    std::function<void()> OnWaiting;
    // Called once a save's new file is in place (see TTaskDatabase); KeepVersions sets it to log the save.
    std::function<void(const std::string& path)> OnAfterReplace;

    // The one mapping from outcomes to words (TDatabaseSessionMessages.cpp). A load or save failure is
    // Russian, says what to do and may end with the file layer's own English detail in parentheses.
    static TOutcomeMessage LoadMessage(const TLoadResult& result, const std::string& path, TMessageAudience audience);
    static TOutcomeMessage SaveMessage(const TSaveResult& result, const std::string& path, TMessageAudience audience);
    // NotSaved goes to SaveMessage with result.Save.
    static TOutcomeMessage RestoreMessage(const TRestoreResult& result, const std::string& name,
                                          const std::string& path, TMessageAudience audience);

private:
    TTaskDatabase& Database();

    std::unique_ptr<TZLBArchive> FOwnArchive;
    TZLBArchive& FArchive;
    std::string FPath;
    std::unique_ptr<TTaskDatabase> FDatabase;
    std::shared_ptr<const TTableImage> FImage;
    // FImage is the file's whole member: it holds no record a save would leave out.
    bool FImageIsFile = false;
    // FImage is the table this session's last successful save wrote, and no load has run since.
    bool FImageSaved = false;
    bool FInBeforeLoad = false;
    std::vector<std::string> FNotes;
    std::shared_ptr<const TTableImage> FHookRead, FHookSaved;  // inside BeforeLoad: its first read, its last save
    std::pair<std::shared_ptr<const TTableImage>, std::shared_ptr<const TTableImage>> FHookChange;
};

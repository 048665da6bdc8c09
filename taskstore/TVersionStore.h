#pragma once
// Earlier versions of the database. Before a save puts its new file in the database's place, the old file
// is copied, byte for byte, into a folder beside it (Ordelin.versions for Ordelin.dat) under the date and
// time of that save; a version is thus a whole database file whose own CRC still tells whether it is
// sound. The load never looks into that folder: a version comes back only through a restore, which
// saves the version's table through the database's normal save, so that the file it replaces is kept as
// a version in its turn and the restore can itself be undone.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "taskstore/TTaskDatabase.h"
#include "taskstore/VersionStamp.h"

struct TVersionInfo {
    TVersionStamp Stamp;
    std::string Path;
    int TaskCount = 0;  // live records; 0 when damaged or not counted
    // Whole records of the version's work file, also those past the 1000 a table holds.
    std::int64_t RecordsInFile = 0;
    bool Damaged = false;  // fails its check or holds no readable table: never restored

    std::string Name() const { return Stamp.Name(); }
};

enum class TRestoreKind {
    Restored,
    NotFound,    // no version of that name
    Damaged,     // the version fails its check: nothing was written
    Unreadable,  // the version could not be read (no scratch folder for it): Error says why; nothing written
    NotSaved,    // the save refused or failed: Save says how
};

struct TRestoreResult {
    TRestoreKind Kind = TRestoreKind::Restored;
    TSaveResult Save;
    std::exception_ptr Error;  // Unreadable
    int TaskCount = 0;
    // The version held more than a table: it was copied whole beside the database first, to this name.
    std::string KeptAs;
    std::int64_t RecordsInVersion = 0;  // its records, also those past the table

    bool Ok() const { return Kind == TRestoreKind::Restored; }
};

class TVersionStore {
public:
    // The local time of "now"; the tests give their own.
    using TClock = std::function<std::time_t()>;
    // Bytes free on the disk of a folder (-1: unknown); the tests give their own.
    using TFreeSpace = std::function<std::int64_t(const std::string& folder)>;

    explicit TVersionStore(std::string databasePath, TClock clock = {});

    // How many of the most recent versions are always kept.
    static int KeptRecent();

    // The versions' folder of a database: its name without the extension, then ".versions".
    static std::string FolderFor(const std::string& databasePath);
    const std::string& Folder() const { return FFolder; }

    // Copies the database file as it stands into the folder as the newest version, after removing the
    // versions the rule will no longer keep once it is there (VersionRetention.h). Returns the new
    // version's path, or an empty one when no version was kept on purpose: the folder is not a writable
    // folder of its own (a file or a link in its place, another user's folder), or the disk has no room
    // for the version beside the save that follows; the user is then told once per run (TakeNotices).
    // Throws the file layer's error otherwise; a version half written never appears under a version's name.
    std::string Keep();
    // Whether the last Keep found the folder a writable folder of its own.
    bool LastKeepUsedFolder() const { return FFolderUsed; }
    // Removes the versions the rule no longer keeps; other files of the folder are left alone. A folder
    // that is a link, or no folder, is left alone too.
    void Prune();

    // What a keeping of versions had to tell the user since the last call, each kind once per run, in
    // the order raised. The window and the tools show them after a save.
    static std::vector<std::string> TakeNotices();
    // Starts a new run for the notices: each kind may be told once more, and nothing is pending.
    static void ForgetNotices();
    void SetFreeSpace(TFreeSpace freeSpace) { FFreeSpace = std::move(freeSpace); }

    // The id of the computer whose versions this store keeps and prunes (ComputerId.h); others' versions
    // are listed and restored, never pruned. The tests give their own.
    const std::string& Computer() const { return FComputer; }
    void SetComputer(std::string computer) { FComputer = std::move(computer); }
    // Whether this computer made the version: its id, or a name from before names carried one.
    bool MadeHere(const TVersionInfo& version) const;

    // For TTaskDatabase::OnBeforeReplace: keeps a version of the file about to be replaced. A version that
    // cannot be kept does not stop the save: the user's change matters more than its backup, and a
    // versions folder that cannot be written must not make every save fail.
    static std::function<void(const std::string& path)> KeepBeforeReplace(TClock clock = {});
    // The same for the computer of that id (the tests play two computers).
    static std::function<void(const std::string& path)> KeepBeforeReplaceAs(TClock clock, std::string computer);
    // The pair of hooks for a database's OnBeforeReplace and OnAfterReplace: a version is kept before
    // each save, and the save is written into this computer's save log (TVersionLog.h) once it is done.
    struct TSaveHooks {
        std::function<void(const std::string& path)> BeforeReplace;
        std::function<void(const std::string& path)> AfterReplace;
    };
    static TSaveHooks KeepAndLog(TClock clock, std::string computer);
    // Makes the database keep a version before each of its saves and log each save.
    void Attach(TTaskDatabase& database) const;

    // The versions, newest first. With counts, each is read to count its tasks and check it; then the
    // file layer's error is thrown when no scratch folder can be made to read them in.
    std::vector<TVersionInfo> List(bool withCounts = true) const;
    // The version of that name, read and checked; nullopt when there is none. Throws as List does.
    std::optional<TVersionInfo> Find(const std::string& name) const;

    // Saves the version's table as the database's contents through the database's own save (which keeps
    // the file it replaces as a version first) and, when saved, puts it into slots. The database must
    // have been loaded; a damaged current database was set aside by that load, so a restore works there.
    TRestoreResult Restore(const std::string& name, TTaskDatabase& database, TTaskSlots& slots) const;

private:
    std::time_t Now() const;
    std::vector<TVersionInfo> Stamps() const;
    // Whether versions may be written and pruned in the folder, making it when missing; tells the user
    // once when not.
    bool FolderIsUsable() const;
    // The versions the rule drops once a version stamped coming (when given) is added.
    std::vector<std::string> DoomedFor(const TVersionStamp* coming) const;
    // The same among versions as listed (newest first).
    std::vector<std::string> DoomedAmong(std::vector<TVersionInfo> versions, const TVersionStamp* coming) const;
    // Reads the version's table and fills in its counts and damage.
    static void Count(TVersionInfo& version, TTaskSlots& table);

    std::string FDatabase;
    std::string FFolder;
    TClock FClock;
    TFreeSpace FFreeSpace;
    std::string FComputer;
    mutable bool FFolderUsed = false;
};

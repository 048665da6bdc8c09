#pragma once
// Earlier versions of the database. Before a save puts its new file in the database's place, the old file
// is copied, byte for byte, into a folder beside it (Ordelin.versions for Ordelin.dat) under the date and
// time of that save; a version is thus a whole database file whose own CRC still tells whether it is
// sound. The load never looks into that folder: a version comes back only through a restore, which
// saves the version's table through the database's normal save, so that the file it replaces is kept as
// a version in its turn and the restore can itself be undone.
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
    int TaskCount = 0;     // live records; 0 when damaged or not counted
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

    bool Ok() const { return Kind == TRestoreKind::Restored; }
};

class TVersionStore {
public:
    // The local time of "now"; the tests give their own.
    using TClock = std::function<std::time_t()>;

    explicit TVersionStore(std::string databasePath, TClock clock = {});

    // How many of the most recent versions are always kept.
    static int KeptRecent();

    // The versions' folder of a database: its name without the extension, then ".versions".
    static std::string FolderFor(const std::string& databasePath);
    const std::string& Folder() const { return FFolder; }

    // Copies the database file as it stands into the folder as the newest version, then removes the
    // versions the rule no longer keeps (VersionRetention.h). Returns the new version's path. Throws the
    // file layer's error; a version half written never appears under a version's name.
    std::string Keep();
    // Removes the versions the rule no longer keeps; other files of the folder are left alone.
    void Prune();

    // For TTaskDatabase::OnBeforeReplace: keeps a version of the file about to be replaced. A version that
    // cannot be kept does not stop the save: the user's change matters more than its backup, and a
    // versions folder that cannot be written must not make every save fail.
    static std::function<void(const std::string& path)> KeepBeforeReplace(TClock clock = {});
    // Makes the database keep a version before each of its saves.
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

    std::string FDatabase;
    std::string FFolder;
    TClock FClock;
};

#pragma once
// The database file on its own, with no window: it opens the archive or makes a new one, reads the work
// file into a slot table, and writes a table back. Every outcome comes back as a kind with its details;
// nothing is shown from here, so the window, the command-line tools and the tests share one load and one save.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DatabaseLock.h"
#include "platform/File.h"
#include "taskstore/TDiskStamp.h"
#include "taskstore/TTaskHistory.h"
#include "taskstore/TaskSlots.h"

class TZLBArchive;
struct TExtractedWorkFile;

enum class TLoadKind {
    Loaded,           // the table holds the database (at most its first 1000 records)
    Created,          // nothing stood at the path: a new, empty database was made and loaded
    DamagedReplaced,  // a damaged file was set aside as KeptAs; a new, empty database was made and loaded
    DamagedNotMoved,  // a damaged file could not be set aside: nothing loaded, nothing made
    FolderInPlace,    // a folder stands at the path: left as it is
    Unreadable,       // no access, or an error of the system: the file is left as it is
    Busy,             // another program held the database for too long: nothing read
    DiskFull,         // the disk filled while the work file was written: the partial file is gone
    ReadFailed,       // the work file could not be read to its end: the table holds what was read
    Failed,           // making the database or extracting its work file failed: Error says how
    DanglingLink,     // the path is a link whose end is missing: nothing read, nothing made
    NotAFile,         // a FIFO, a device or a socket stands at the path: left as it is
    DamagedLeft,      // a damaged file this load may not repair (no lock, or a load that only reads): left as it is
    NotAnArchive,     // a file with no archive trailer at all (another program's file): left as it is
};

// Why a database can be read but not saved.
enum class TReadOnlyReason {
    None,
    Folder,             // its folder refuses writes
    LockFolderMissing,  // the lock's folder is not there, so no save could hold the lock
    LockRefused,        // Ordelin.lock cannot be opened for writing or locked (another user's file, a folder)
};

struct TLoadResult {
    TLoadKind Kind = TLoadKind::Loaded;
    std::string KeptAs;              // DamagedReplaced: where the damaged file went
    std::exception_ptr Error;        // ReadFailed, Failed, DiskFull: the failure itself
    std::int64_t RecordsInFile = 0;  // whole records in the work file, also those past the 1000 read
    bool ReadOnly = false;           // the folder may not be written: the table can be read, not saved
    TReadOnlyReason ReadOnlyReason = TReadOnlyReason::None;  // ReadOnly: why
    bool KeptVersion = false;  // the file is a kept version in a versions folder: read only
    // The file was still the one the last save wrote: the table came from the table that save wrote.
    bool FromWritten = false;

    // Whether the table now holds the database.
    bool Ok() const {
        return Kind == TLoadKind::Loaded || Kind == TLoadKind::Created || Kind == TLoadKind::DamagedReplaced;
    }
};

enum class TSaveKind {
    Saved,
    NotLoaded,       // no load of this database has succeeded: a save would write a table that is not it
    Failed,          // Error says how; the file keeps its old contents unless Replaced
    ChangedOutside,  // the file is no longer the one the last load read: nothing was written
    Busy,            // another program held the database for too long: nothing was written
    ReadOnly,        // the folder may not be written, or the lock cannot be taken: nothing was tried
    FileReadOnly,    // the user made the database file read-only: it was not replaced
};

struct TSaveResult {
    TSaveKind Kind = TSaveKind::Saved;
    std::exception_ptr Error;  // Failed
    // Failed after the new file had taken the old one's place (a later step such as the folder's flush
    // failed): the file holds the saved table.
    bool Replaced = false;
    std::string KeptAs;    // the whole file was kept here first, since the table held only part of it
    int TasksWritten = 0;  // Saved: the live records the new file holds
    // What keeping the replaced file as a version had to tell the user (TVersionStore::TakeNotices).
    std::vector<std::string> Notices;
    TReadOnlyReason ReadOnlyReason = TReadOnlyReason::None;  // ReadOnly: why
    // A file another program put in the database's place during the save could not be put back there and
    // was kept under this name instead: with ChangedOutside (the save's file is not in place), or with
    // Saved where the system cannot swap files back (the save's file is in place).
    std::string DisplacedKeptAs;

    bool Ok() const { return Kind == TSaveKind::Saved; }
};

// What a load reports while it runs, so a window can fill its lists as the records come. Every call is
// optional. An exception thrown from one ends the reading as a read failure.
class ITaskDatabaseObserver {
public:
    virtual ~ITaskDatabaseObserver() = default;
    // A damaged database has just been renamed aside; a new one is made next.
    virtual void SetAside(const std::string& keptAs) { (void)keptAs; }
    // The work file is about to be opened for reading.
    virtual void ReadStarting() {}
    // It is open; this many records will be read.
    virtual void ReadOpened(int records) { (void)records; }
    // Record index is read next: the place for a progress bar.
    virtual void ReadingRecord(int index) { (void)index; }
    virtual void RecordRead(int index, const TTaskRecord& slot) {
        (void)index;
        (void)slot;
    }
    // Every record is read; the work file is closed and removed next.
    virtual void ReadFinished(int records) { (void)records; }
};

class TTaskDatabase {
public:
    // path: the database file; its work file is path + ".unp", beside the file that path leads to through
    // links, as are the lock and the versions. The archive component is borrowed and
    // open only inside one load or save.
    TTaskDatabase(std::string path, TZLBArchive& archive);
    ~TTaskDatabase();
    TTaskDatabase(const TTaskDatabase&) = delete;
    TTaskDatabase& operator=(const TTaskDatabase&) = delete;

    const std::string& Path() const { return FPath; }
    const std::string& WorkFile() const { return FWorkFile; }
    const std::string& LockPath() const { return FLock->Path(); }
    // The file the path leads to (through any links): the lock, the work file and the versions are beside it.
    const std::string& FinalPath() const { return FReal; }

    // Empties the table, then fills it from the database, making a new database where none stands.
    // written: the table the last save wrote, when the caller still has it. A file that is still the one
    // that save put there (its size and trailer, whose CRC covers the rest) is then not read again: the
    // table comes from written, told to the observer record by record as a read would, and the save's
    // own check that the file inflates to that table stands for the read.
    TLoadResult Load(TTaskSlots& slots, ITaskDatabaseObserver* observer = nullptr,
                     const TTableImage* written = nullptr);
    // Writes the live slots of the table as the database's new contents. The table is not changed.
    TSaveResult Save(const TTaskSlots& slots);

    // Whether the last load of this database succeeded, so that a save writes the whole database.
    bool Loaded() const { return FLoaded; }

    // How long a load or save waits for another program's load or save of the same database before it
    // gives up as Busy. One lasts milliseconds; the wait covers a slow disk.
    int LockTimeoutMs = 10000;
    // Called about every 50 ms while a load or save waits for another program's: a window repaints and
    // says that it waits.
    std::function<void()> OnWaiting;

    // A file that fails its check is looked at twice this far apart before it counts as damaged, and is
    // waited for at most this long while it keeps changing (then the load gives up as Busy).
    int SettleLookMs = 100;
    int SettleTimeoutMs = 3000;

    // Called with the path just before a save puts its new file in the database's place, after every
    // check has passed: the last moment the old file is there to copy. An exception stops the save
    // before anything is written.
    std::function<void(const std::string& path)> OnBeforeReplace;
    // Called with the path once a save's new file stands in the database's place (the save's log of
    // which file it replaced and which it wrote). An exception from it is ignored: the save is done.
    std::function<void(const std::string& path)> OnAfterReplace;

    // Whether the file at the path is, as far as this database knows without looking again, the one its
    // last save wrote, in the usual form: with its registry compressed (the archive falls back to a plain
    // one when the compressed form cannot be written).
    bool SavedInUsualForm() const { return FStampOfSave && FSavedRegistryCompressed; }

    // Whether the last load read the database through a work file elsewhere: its folder refused writes,
    // or no lock could be taken.
    bool ReadOnly() const { return FReadOnly; }
    TReadOnlyReason ReadOnlyReason() const { return FReadOnlyReason; }

    // Whether a load may set a damaged file aside and make a new database in its place: the window's own
    // database may, a file that a reading command was given may not (it is reported and left as it is).
    bool Repair = true;

    // Whether a file stands at the path that is not the one the last load read or the last save wrote:
    // another program has saved. A file that cannot be looked at (or none) says nothing yet.
    bool ChangedOutside() const {
        try {
            const ordelin::platform::FileStamp now = TDiskStamp::Read(FPath);
            return now.Exists && !FStamp.Is(now);
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    TLoadResult LoadOnce(TTaskSlots& slots, ITaskDatabaseObserver& observer);
    // A file inside a versions folder: read only, through the version reader.
    TLoadResult LoadKeptVersion(TTaskSlots& slots, ITaskDatabaseObserver& observer);
    TSaveResult SaveLocked(const TTaskSlots& slots);
    void CreateDatabase(TTaskSlots& slots);
    // Whether the open archive holds the work file's member.
    bool HoldsWorkFile();
    // The load of a file that is still the one the last save wrote, from the table it wrote.
    TLoadResult LoadWritten(TTaskSlots& slots, ITaskDatabaseObserver& observer, const TTableImage& written,
                            const ordelin::platform::FileStamp& stamp);
    TLoadResult ReadWorkFile(TTaskSlots& slots, ITaskDatabaseObserver& observer, TLoadResult result,
                             TExtractedWorkFile& work);
    // Making or extracting failed: DiskFull for a full disk, Failed for anything else.
    TLoadResult LoadFailed(TLoadResult result, const std::exception& error);
    void MarkReadOnly(TLoadResult& result, TReadOnlyReason reason);
    // Forgets what the last load learned of the file: read-only, records past the table, a copy kept.
    void ForgetLoadedFile();
    // The first save after a load that left records unread copies the whole file aside first.
    void KeepWholeFileOnce();
    // Replaces the work file's member, or adds it when the archive has lost it.
    void PutWorkFileBack(ordelin::platform::File& work);

    // For the length of one replace: the archive asks whether the file it displaced is the one loaded.
    class TDisplacedCheck {
    public:
        explicit TDisplacedCheck(TTaskDatabase& database);
        ~TDisplacedCheck();
        TDisplacedCheck(const TDisplacedCheck&) = delete;
        TDisplacedCheck& operator=(const TDisplacedCheck&) = delete;

    private:
        TZLBArchive& FArchive;
    };

    // Whether the file at the path is still the one the last load read (or the last save wrote).
    bool StillTheFileLoaded() const;
    // Finds the file the path leads to now, and the lock and work file beside it.
    void FollowToTheFile();

    std::string FPath;
    std::string FReal;
    std::string FWorkFile;
    TZLBArchive& FArchive;
    bool FLoaded = false;
    bool FReadOnly = false;
    TReadOnlyReason FReadOnlyReason = TReadOnlyReason::None;
    // The running load holds the lock: it may make, set aside and write beside the database.
    bool FLocked = false;
    // The running attempt found the file half written and waited for it: the load starts over.
    bool FReadAgain = false;
    bool FHoldsMore = false;   // the loaded file had more records than the table holds
    std::string FWholeKeptAs;  // where the whole file was copied before a save that drops records
    // Loads and saves of every program that writes this database take turns through it.
    std::unique_ptr<ordelin::platform::DatabaseLock> FLock;
    // The file the last load read or the last save wrote.
    TDiskStamp FStamp;
    // FStamp is the file the last save wrote (and no load has run since).
    bool FStampOfSave = false;
    bool FSavedRegistryCompressed = false;  // the trailer the last save wrote says so
    // The trailer of the archive the running load extracts from.
    TZLBArchiveInfo FExtractedTrailer{};
};

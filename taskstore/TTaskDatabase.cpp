#include "taskstore/TTaskDatabase.h"

#include <algorithm>
#include <utility>

#include "archive/EZLBError.h"
#include "archive/TZLBArchive.h"
#include "platform/CurrentDirectory.h"
#include "platform/FileError.h"
#include "platform/FileFailure.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "taskstore/DamagedDatabase.h"
#include "taskstore/LeftoverTempFiles.h"
#include "taskstore/TWorkFileReader.h"
#include "taskstore/WholeDatabaseCopy.h"
#include "taskstore/WorkFile.h"
#include "taskstore/WorkFileExtraction.h"

using namespace ordelin::platform;

namespace {

// Stands in for a caller that wants no reports.
ITaskDatabaseObserver& Silent() {
    static ITaskDatabaseObserver none;
    return none;
}

}  // namespace

TTaskDatabase::TTaskDatabase(std::string path, TZLBArchive& archive)
    : FPath(std::move(path)),
      FWorkFile(WorkFilePath(FPath)),
      FArchive(archive),
      FLock(DatabaseLock::LockPathFor(FPath)) {}

TTaskDatabase::~TTaskDatabase() = default;

TLoadResult TTaskDatabase::Load(TTaskSlots& slots, ITaskDatabaseObserver* observer) {
    ITaskDatabaseObserver& report = observer ? *observer : Silent();
    // From here until the work file has been read to its end, the table is not the database.
    FLoaded = false;
    FStamp.Forget();
    slots.EmptyAll();
    // No other load or save of this database runs meanwhile, so the work file is ours; a folder where no
    // lock can be taken (read-only, or a disk without locks) is read without one.
    const OperationLockScope lock(FLock, LockTimeoutMs, OnWaiting);
    if (lock.Outcome() == LockOutcome::HeldByOther) {
        TLoadResult busy;
        busy.Kind = TLoadKind::Busy;
        return busy;
    }
    if (lock.Outcome() == LockOutcome::Taken) RemoveLeftoverTempFiles(ParentFolder(FPath));
    // A program that does not take the lock (a sync client) may put another file in the database's place
    // while the load runs. The file must be the same one before the archive is opened and after its work
    // file was extracted; otherwise the table could mix two files, and the load runs again on the new one.
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        FileStamp before;
        try {
            before = TDiskStamp::Read(FPath);
        } catch (const std::exception&) {
            // Not even looked at: the load tells why, and without a stamp no save trusts the file.
        }
        FExtractedTrailer = TZLBArchiveInfo{};
        TLoadResult result = LoadOnce(slots, report);
        FileStamp after;
        try {
            after = TDiskStamp::Read(FPath);
        } catch (const std::exception&) {
            return result;
        }
        const bool created = result.Kind == TLoadKind::Created || result.Kind == TLoadKind::DamagedReplaced;
        const bool unchanged =
            (created || before == after) && (!result.Ok() || TDiskStamp::HasTrailer(after, FExtractedTrailer));
        if (unchanged) {
            if (result.Ok()) FStamp.Remember(after);
            return result;
        }
        FLoaded = false;
        slots.EmptyAll();
        if (attempt == Attempts) {
            // It kept changing under the load: nothing of it is trusted.
            TLoadResult busy;
            busy.Kind = TLoadKind::Busy;
            return busy;
        }
    }
}

TLoadResult TTaskDatabase::LoadOnce(TTaskSlots& slots, ITaskDatabaseObserver& report) {
    ForgetLoadedFile();
    TLoadResult result;

    bool opened = false;
    TOpenFailure failure = TOpenFailure::Missing;
    try {
        FArchive.OpenArchive(FPath);
        opened = true;
    } catch (const std::exception& error) {
        failure = ClassifyOpenFailure(FPath, error);
    }
    if (opened && !HoldsWorkFile()) {
        opened = false;
        failure = TOpenFailure::Damaged;
    }
    if (!opened) {
        FArchive.CloseArchive();
        switch (failure) {
        case TOpenFailure::Missing: result.Kind = TLoadKind::Created; break;
        case TOpenFailure::Damaged: try { result.KeptAs = SetDamagedDatabaseAside(FPath);
            } catch (const std::exception&) {
                result.Kind = TLoadKind::DamagedNotMoved;
                result.Error = std::current_exception();
                return result;
            }
            result.Kind = TLoadKind::DamagedReplaced;
            report.SetAside(result.KeptAs);
            break;
        case TOpenFailure::Unreadable:
            // Left exactly as it is: it may be whole and only out of reach for now.
            result.Kind = DirectoryExists(FPath) ? TLoadKind::FolderInPlace : TLoadKind::Unreadable;
            return result;
        case TOpenFailure::DanglingLink: result.Kind = TLoadKind::DanglingLink; return result;
        case TOpenFailure::NotAFile: result.Kind = TLoadKind::NotAFile; return result;
        }
        try {
            CreateDatabase(slots);
        } catch (const std::exception& error) {
            return LoadFailed(std::move(result), error);
        }
    }

    TExtractedWorkFile work;
    try {
        FExtractedTrailer = FArchive.ArchiveInfo();
        work = ExtractWorkFile(FArchive, FArchive.FindFile(WorkFileMemberName(FPath)), FWorkFile);
        FArchive.CloseArchive();
    } catch (const std::exception& error) {
        return LoadFailed(std::move(result), error);
    }
    return ReadWorkFile(slots, report, std::move(result), work);
}

bool TTaskDatabase::HoldsWorkFile() {
    // An archive without the work file holds no database: an empty file, or the zeros that a power cut
    // leaves of an unsynced copy, open as an archive of no members. It counts as damaged.
    return FArchive.FindFile(WorkFileMemberName(FPath)) >= 0;
}

TLoadResult TTaskDatabase::LoadFailed(TLoadResult result, const std::exception& error) {
    const auto* fileError = dynamic_cast<const FileError*>(&error);
    if (fileError && IsDiskFull(*fileError)) {
        // Only what this load wrote stands there: a work file cut short by the full disk.
        TryRemoveFile(FWorkFile);
        result.Kind = TLoadKind::DiskFull;
    } else {
        result.Kind = TLoadKind::Failed;
    }
    result.Error = std::current_exception();
    return result;
}

void TTaskDatabase::ForgetLoadedFile() {
    FReadOnly = false;
    FHoldsMore = false;
    FWholeKeptAs.clear();
}

void TTaskDatabase::CreateDatabase(TTaskSlots& slots) {
    // One empty record: slot 0, which the load has just emptied.
    FArchive.CreateArchive(FPath);
    FArchive.SetCompressionLevel(fcMaximum);
    FArchive.SetFastDeflate(true);
    WriteSingleRecord(FWorkFile, slots[0]);
    FArchive.AddFile(FWorkFile);
    TryRemoveFile(FWorkFile);
}

TLoadResult TTaskDatabase::ReadWorkFile(TTaskSlots& slots, ITaskDatabaseObserver& report, TLoadResult result,
                                        const TExtractedWorkFile& work) {
    try {
        report.ReadStarting();
        TWorkFileReader reader(work.Path);
        result.RecordsInFile = reader.RecordCount();
        // The table has room for 1000; records behind them are left in the file unread.
        const int records = static_cast<int>(std::min<std::int64_t>(reader.RecordCount(), TTaskSlots::Count));
        report.ReadOpened(records);
        for (int i = 0; i < records; ++i) {
            report.ReadingRecord(i);
            reader.ReadNext(slots[i]);
            report.RecordRead(i, slots[i]);
        }
        report.ReadFinished(records);
        reader.Close();
        TryRemoveFile(work.Path);
    } catch (const std::exception&) {
        // A work file in the temporary folder is of no use to anyone afterwards.
        if (work.ReadOnly) TryRemoveFile(work.Path);
        result.Kind = TLoadKind::ReadFailed;
        result.Error = std::current_exception();
        return result;
    }
    FLoaded = true;
    FReadOnly = result.ReadOnly = work.ReadOnly;
    FHoldsMore = result.RecordsInFile > TTaskSlots::Count;
    return result;
}

TSaveResult TTaskDatabase::Save(const TTaskSlots& slots) {
    if (!FLoaded) {
        TSaveResult result;
        result.Kind = TSaveKind::NotLoaded;
        return result;
    }
    if (FReadOnly) {
        TSaveResult result;
        result.Kind = TSaveKind::ReadOnly;
        return result;
    }
    const OperationLockScope lock(FLock, LockTimeoutMs, OnWaiting);
    if (lock.Outcome() == LockOutcome::HeldByOther) {
        TSaveResult result;
        result.Kind = TSaveKind::Busy;
        return result;
    }
    if (lock.Outcome() == LockOutcome::Taken) RemoveLeftoverTempFiles(ParentFolder(FPath));
    return SaveLocked(slots);
}

TSaveResult TTaskDatabase::SaveLocked(const TTaskSlots& slots) {
    TSaveResult result;
    const auto changedOutside = [&] {
        // The table is older than the file: it is no longer the database, and nothing of it is written.
        FArchive.CloseArchive();
        FLoaded = false;
        FStamp.Forget();
        result.Kind = TSaveKind::ChangedOutside;
        return result;
    };
    // A file the user made read-only is left exactly as it is: no work file, no kept copy, no attempt.
    try {
        if (IsReadOnlyFile(ResolveLinks(FPath))) {
            result.Kind = TSaveKind::FileReadOnly;
            return result;
        }
    } catch (const std::exception&) {
        // A link that cannot be followed: the save's own steps report it.
    }
    try {
        // A file that is gone (or a folder in its place) is not made again by a save: the archive's open
        // below fails and says so.
        const FileStamp current = TDiskStamp::Read(FPath);
        if (current.Regular && !FStamp.Is(current)) return changedOutside();
        WriteLiveSlots(FWorkFile, slots);
        FArchive.OpenArchive(FPath);
        // The archive opened must be the file just compared, not one moved into its place since.
        if (!FStamp.HasTrailer(FArchive.ArchiveInfo())) {
            TryRemoveFile(FWorkFile);
            return changedOutside();
        }
        FArchive.SetCompressionLevel(fcMaximum);
        // The work file is at most 368,000 bytes: small enough to compress whole with the faster deflate.
        FArchive.SetFastDeflate(true);
        KeepWholeFileOnce();
        if (OnBeforeReplace) OnBeforeReplace(FPath);
        PutWorkFileBack();
        // Reopened on the new file: its trailer tells the new file from any other.
        const TZLBArchiveInfo written = FArchive.ArchiveInfo();
        FArchive.CloseArchive();
        TryRemoveFile(FWorkFile);
        const FileStamp now = TDiskStamp::Read(FPath);
        // Whatever stands there now, a next save compares against the file this one wrote.
        if (TDiskStamp::HasTrailer(now, written))
            FStamp.Remember(now);
        else
            FStamp.Forget();
    } catch (const std::exception& error) {
        result.Error = std::current_exception();
        // A file its owner made read-only is refused before anything is written.
        const auto* archiveError = dynamic_cast<const EZLBError*>(&error);
        if (archiveError != nullptr && archiveError->Kind() == TZLBErrorKind::ReadOnly) {
            result.Kind = TSaveKind::FileReadOnly;
            result.KeptAs = FWholeKeptAs;
            return result;
        }
        result.Kind = TSaveKind::Failed;
        // A step after the move failed (the folder's flush): the file is no longer the one the table was
        // loaded from. The table is then not trusted until a load has read the file again.
        bool replaced = false;
        try {
            const FileStamp now = TDiskStamp::Read(FPath);
            replaced = now.Regular && !FStamp.Is(now);
        } catch (const std::exception&) {
            // Out of reach now: the next save looks again.
        }
        if (replaced) {
            result.Replaced = true;
            FLoaded = false;
            FStamp.Forget();
        }
    }
    result.KeptAs = FWholeKeptAs;
    // The file now holds the table, records past the 1000 read included no more.
    if (result.Ok()) ForgetLoadedFile();
    return result;
}

void TTaskDatabase::KeepWholeFileOnce() {
    // Once per loaded file: a save that failed after the copy was made does not make a second one.
    if (FHoldsMore && FWholeKeptAs.empty()) FWholeKeptAs = KeepWholeDatabase(FPath);
}

void TTaskDatabase::PutWorkFileBack() {
    // The work file's member wherever it stands; the archive's other members stay as they are.
    const int member = FArchive.FindFile(WorkFileMemberName(FPath));
    if (member >= 0)
        FArchive.ReplaceFile(FWorkFile, member);
    else
        FArchive.AddFile(FWorkFile);
}

#include "taskstore/TTaskDatabase.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include "archive/EZLBError.h"
#include "archive/TZLBArchive.h"
#include "platform/CurrentDirectory.h"
#include "platform/FileError.h"
#include "platform/FileFailure.h"
#include "platform/FileSettle.h"
#include "platform/FileSystem.h"
#include "platform/FinalPath.h"
#include "platform/PathText.h"
#include "taskstore/DamagedDatabase.h"
#include "taskstore/LeftoverTempFiles.h"
#include "taskstore/TWorkFileReader.h"
#include "taskstore/VersionReader.h"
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

TReadOnlyReason ReasonOf(LockFailure failure) {
    switch (failure) {
    case LockFailure::FolderReadOnly: return TReadOnlyReason::Folder;
    case LockFailure::FolderMissing: return TReadOnlyReason::LockFolderMissing;
    case LockFailure::None:
    case LockFailure::Refused: break;
    }
    return TReadOnlyReason::LockRefused;
}

// What the load refuses at once, before the lock: nothing of it is touched, nothing made beside it.
std::optional<TLoadKind> RefusedPathKind(const std::string& path) {
    try {
        switch (QueryPath(path)) {
        case PathKind::Directory: return TLoadKind::FolderInPlace;
        case PathKind::Other: return TLoadKind::NotAFile;
        case PathKind::DanglingLink: return TLoadKind::DanglingLink;
        case PathKind::Missing:
        case PathKind::RegularFile: break;
        }
    } catch (const std::exception&) {
        // The system cannot say what stands there (a flaky network folder): left as it is, as the open would be.
        return TLoadKind::Unreadable;
    }
    return std::nullopt;
}

}  // namespace

TTaskDatabase::TTaskDatabase(std::string path, TZLBArchive& archive) : FPath(std::move(path)), FArchive(archive) {
    FollowToTheFile();
}

TTaskDatabase::~TTaskDatabase() = default;

void TTaskDatabase::FollowToTheFile() {
    // A link may have been pointed elsewhere since; the lock moves with it only between operations.
    std::string real = FinalFilePath(FPath);
    if (FLock && real == FReal) return;
    FReal = std::move(real);
    FWorkFile = WorkFilePath(FReal);
    FLock = std::make_unique<DatabaseLock>(DatabaseLock::LockPathFor(FReal));
}

TLoadResult TTaskDatabase::Load(TTaskSlots& slots, ITaskDatabaseObserver* observer, const TTableImage* written) {
    ITaskDatabaseObserver& report = observer ? *observer : Silent();
    // The file the last save wrote, while it is known to be that.
    TDiskStamp saved = FStamp;
    if (!FStampOfSave || written == nullptr) saved.Forget();
    FStampOfSave = false;
    // From here until the work file has been read to its end, the table is not the database.
    FLoaded = false;
    FStamp.Forget();
    slots.EmptyAll();
    FollowToTheFile();
    // What stands at the path is looked at before anything is made beside it (the lock file): a folder or a
    // device given as the database gets nothing written next to it.
    if (const std::optional<TLoadKind> refused = RefusedPathKind(FPath)) {
        TLoadResult result;
        result.Kind = *refused;
        return result;
    }
    // A kept version is read as it is, in a private scratch folder: nothing is made, locked or cleaned
    // in the versions folder, and nothing may be saved there.
    if (IsInVersionsFolder(FReal)) return LoadKeptVersion(slots, report);
    // No other load or save of this database runs meanwhile, so the work file is ours. Where no lock can be
    // taken (a read-only folder, another user's lock file, a disk without locks) the file is only read:
    // nothing is made, set aside or written beside it, and no save follows.
    const OperationLockScope lock(*FLock, LockTimeoutMs, OnWaiting);
    if (lock.Outcome() == LockOutcome::HeldByOther) {
        TLoadResult busy;
        busy.Kind = TLoadKind::Busy;
        return busy;
    }
    FLocked = lock.Outcome() == LockOutcome::Taken;
    // Right after this program's own save, which has just cleared them under the lock, there are none.
    if (FLocked && !saved.Known()) RemoveSaveLeftovers(FReal);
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
        FReadAgain = false;
        // Only with the lock: no other writer that takes it can have saved since, and one that does not
        // would have changed the file's size or trailer.
        TLoadResult result = FLocked && attempt == 1 && saved.Is(before) ? LoadWritten(slots, report, *written, before)
                                                                         : LoadOnce(slots, report);
        if (FReadAgain) {
            // Found half written: it has settled since, and is read again as it stands now.
            FLoaded = false;
            slots.EmptyAll();
            if (attempt < Attempts) continue;
            return result;
        }
        FileStamp after;
        try {
            after = TDiskStamp::Read(FPath);
        } catch (const std::exception&) {
            return result;
        }
        const bool created = result.Kind == TLoadKind::Created || result.Kind == TLoadKind::DamagedReplaced;
        // Nothing there before or after: a load without the lock read nothing and made nothing.
        const bool absent = !before.Exists && !after.Exists;
        const bool unchanged = absent || ((created || TDiskStamp::SameContents(before, after)) &&
                                          (!result.Ok() || TDiskStamp::HasTrailer(after, FExtractedTrailer)));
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

TLoadResult TTaskDatabase::LoadKeptVersion(TTaskSlots& slots, ITaskDatabaseObserver& report) {
    TLoadResult result;
    std::int64_t records = 0;
    try {
        if (QueryPath(FPath) != PathKind::RegularFile || !ReadVersionTable(FPath, slots, &records)) {
            result.Kind = TLoadKind::Unreadable;
            return result;
        }
    } catch (const std::exception&) {
        result.Kind = TLoadKind::Unreadable;
        result.Error = std::current_exception();
        return result;
    }
    const int read = static_cast<int>(std::min<std::int64_t>(records, TTaskSlots::Count));
    report.ReadStarting();
    report.ReadOpened(read);
    for (int i = 0; i < read; ++i) {
        report.ReadingRecord(i);
        report.RecordRead(i, slots[i]);
    }
    report.ReadFinished(read);
    result.RecordsInFile = records;
    FLoaded = true;
    FReadOnly = result.ReadOnly = result.KeptVersion = true;
    FHoldsMore = records > TTaskSlots::Count;
    return result;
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
        // Unreadable too: on Windows a program writing the file in place shuts the load out while it writes.
        if (failure == TOpenFailure::Damaged || failure == TOpenFailure::Unreadable) {
            // A file that a program is rewriting in place looks damaged until it is done: it is never set
            // aside (nor a new database made) while it is still changing.
            switch (WaitUntilSettled(FPath, SettleLookMs, SettleTimeoutMs)) {
            case Settle::Still: break;  // really damaged, or out of reach: told as ever
            case Settle::Settled: FReadAgain = true; [[fallthrough]];
            case Settle::Restless: result.Kind = TLoadKind::Busy; return result;
            }
        }
        if (!FLocked && failure == TOpenFailure::Missing) {
            // Nothing to read, and no database may be made without the lock: an empty table, read-only.
            FLoaded = true;
            MarkReadOnly(result, ReasonOf(FLock->Failure()));
            return result;
        }
        if ((!FLocked || !Repair) && failure == TOpenFailure::Damaged) {
            result.Kind = TLoadKind::DamagedLeft;
            // Another program's file given by mistake is not called a damaged database.
            try {
                if (!TDiskStamp::PlausibleTrailer(TDiskStamp::Read(FPath))) result.Kind = TLoadKind::NotAnArchive;
            } catch (const std::exception&) {
            }
            return result;
        }
        switch (failure) {
        case TOpenFailure::Missing: result.Kind = TLoadKind::Created; break;
        case TOpenFailure::Damaged: try { result.KeptAs = SetDamagedDatabaseAside(FReal);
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
        // Only what the table can hold is written out; the member's size still counts every record.
        const int member = FindWorkFileMember(FArchive, FReal);
        const std::int64_t bound = static_cast<std::int64_t>(TTaskSlots::Count) * TaskRecordSize;
        work = FLocked ? ExtractWorkFile(FArchive, member, FWorkFile, ModeNoWiderThan(FReal), bound)
                       : ExtractWorkFilePrivately(FArchive, member, bound);
        FArchive.CloseArchive();
    } catch (const std::exception& error) {
        return LoadFailed(std::move(result), error);
    }
    return ReadWorkFile(slots, report, std::move(result), work);
}

TLoadResult TTaskDatabase::LoadWritten(TTaskSlots& slots, ITaskDatabaseObserver& report, const TTableImage& written,
                                       const FileStamp& stamp) {
    ForgetLoadedFile();
    TLoadResult result;
    if (stamp.Tail.size() == sizeof FExtractedTrailer)
        std::memcpy(&FExtractedTrailer, stamp.Tail.data(), sizeof FExtractedTrailer);
    PutImage(written, slots);
    const int records = static_cast<int>(std::min<std::size_t>(written.size(), TTaskSlots::Count));
    try {
        report.ReadStarting();
        report.ReadOpened(records);
        for (int i = 0; i < records; ++i) {
            report.ReadingRecord(i);
            report.RecordRead(i, slots[i]);
        }
        report.ReadFinished(records);
    } catch (const std::exception&) {
        // As in a read of the file: an observer that fails ends the load as a read failure.
        result.Kind = TLoadKind::ReadFailed;
        result.Error = std::current_exception();
        return result;
    }
    result.RecordsInFile = static_cast<std::int64_t>(written.size());
    result.FromWritten = true;
    FLoaded = true;
    return result;
}

bool TTaskDatabase::HoldsWorkFile() {
    // An archive without the work file holds no database: an empty file, or the zeros that a power cut
    // leaves of an unsynced copy, open as an archive of no members. It counts as damaged.
    return FindWorkFileMember(FArchive, FReal) >= 0;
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

void TTaskDatabase::MarkReadOnly(TLoadResult& result, TReadOnlyReason reason) {
    FReadOnly = result.ReadOnly = true;
    FReadOnlyReason = result.ReadOnlyReason = reason;
}

void TTaskDatabase::ForgetLoadedFile() {
    FReadOnly = false;
    FReadOnlyReason = TReadOnlyReason::None;
    FHoldsMore = false;
    FWholeKeptAs.clear();
}

void TTaskDatabase::CreateDatabase(TTaskSlots& slots) {
    // One empty record: slot 0, which the load has just emptied.
    FArchive.CreateArchive(FReal);
    FArchive.SetCompressionLevel(fcMaximum);
    FArchive.SetFastDeflate(true);
    {
        File work = WriteSingleRecordOpen(FWorkFile, slots[0], ModeNoWiderThan(FReal));
        FArchive.AddFileFrom(work, FWorkFile);
        work.Close();
    }
    TryRemoveFile(FWorkFile);
}

TLoadResult TTaskDatabase::ReadWorkFile(TTaskSlots& slots, ITaskDatabaseObserver& report, TLoadResult result,
                                        TExtractedWorkFile& work) {
    try {
        report.ReadStarting();
        TWorkFileReader reader(std::move(work.Handle), work.Path);
        result.RecordsInFile =
            std::max(reader.RecordCount(), work.MemberBytes / static_cast<std::int64_t>(TaskRecordSize));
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
    if (!FLocked)
        MarkReadOnly(result, ReasonOf(FLock->Failure()));
    else if (work.ReadOnly)
        MarkReadOnly(result, TReadOnlyReason::Folder);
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
        result.ReadOnlyReason = FReadOnlyReason;
        return result;
    }
    const OperationLockScope lock(*FLock, LockTimeoutMs, OnWaiting);
    if (lock.Outcome() == LockOutcome::HeldByOther) {
        TSaveResult result;
        result.Kind = TSaveKind::Busy;
        return result;
    }
    if (lock.Outcome() == LockOutcome::Unavailable) {
        // Without the lock another writer could be between its check and its replace: nothing is written.
        TSaveResult result;
        result.Kind = TSaveKind::ReadOnly;
        result.ReadOnlyReason = ReasonOf(FLock->Failure());
        return result;
    }
    RemoveSaveLeftovers(FReal);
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
        if (IsReadOnlyFile(ResolveLinks(FReal))) {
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
        File work = WriteLiveSlotsOpen(FWorkFile, slots, ModeNoWiderThan(FReal));
        FArchive.OpenArchive(FPath);
        // The archive opened must be the file just compared, not one moved into its place since.
        if (!FStamp.HasTrailer(FArchive.ArchiveInfo())) {
            work.Close();
            TryRemoveFile(FWorkFile);
            return changedOutside();
        }
        FArchive.SetCompressionLevel(fcMaximum);
        // The work file is at most 368,000 bytes: small enough to compress whole with the faster deflate.
        FArchive.SetFastDeflate(true);
        KeepWholeFileOnce();
        if (OnBeforeReplace) OnBeforeReplace(FReal);
        // The check above and the replace are moments apart, and a sync client asks for no lock: the file
        // the new one displaces is looked at once it is out, and put back when it is not the one loaded.
        const TDisplacedCheck check(*this);
        PutWorkFileBack(work);
        // Saved; a file another program had put there just before could not be put back, and was kept.
        result.DisplacedKeptAs = FArchive.DisplacedKeptAs();
        // Reopened on the new file: its trailer tells the new file from any other.
        const TZLBArchiveInfo written = FArchive.ArchiveInfo();
        FArchive.CloseArchive();
        work.Close();
        TryRemoveFile(FWorkFile);
        const FileStamp now = TDiskStamp::Read(FPath);
        // Whatever stands there now, a next save compares against the file this one wrote.
        if (TDiskStamp::HasTrailer(now, written)) {
            FStamp.Remember(now);
            FStampOfSave = true;
            FSavedRegistryCompressed = written.RegistryCompressed == 1;
        } else {
            FStamp.Forget();
        }
        try {
            if (OnAfterReplace) OnAfterReplace(FReal);
        } catch (const std::exception&) {
            // The file is saved; what follows a save never makes it a failed one.
        }
    } catch (const std::exception& error) {
        result.Error = std::current_exception();
        // A file its owner made read-only is refused before anything is written.
        const auto* archiveError = dynamic_cast<const EZLBError*>(&error);
        // The archive refuses to rebuild from a file that no longer ends in the trailer it opened: another
        // program put a file there after the check above. Nothing was written.
        const bool movedInBeforeTheCopy =
            archiveError != nullptr && archiveError->Kind() == TZLBErrorKind::Corrupted && !StillTheFileLoaded();
        if (archiveError != nullptr &&
            (archiveError->Kind() == TZLBErrorKind::ChangedOutside || movedInBeforeTheCopy)) {
            TryRemoveFile(FWorkFile);
            result.Error = nullptr;
            result = changedOutside();
            result.DisplacedKeptAs = FArchive.DisplacedKeptAs();
            return result;
        }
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

TTaskDatabase::TDisplacedCheck::TDisplacedCheck(TTaskDatabase& database) : FArchive(database.FArchive) {
    FArchive.OnCheckDisplaced = [&database](const std::string& displaced) {
        try {
            return database.FStamp.Is(TDiskStamp::Read(displaced));
        } catch (const std::exception&) {
            return false;  // not even readable: certainly not the file loaded
        }
    };
    FArchive.OnKeepDisplaced = [&database](const std::string& displaced) {
        const std::string name = AsideName(database.FReal, "displaced", std::time(nullptr), NameTaken);
        RenameFile(displaced, name);
        return name;
    };
}

TTaskDatabase::TDisplacedCheck::~TDisplacedCheck() {
    FArchive.OnCheckDisplaced = nullptr;
    FArchive.OnKeepDisplaced = nullptr;
}

bool TTaskDatabase::StillTheFileLoaded() const {
    try {
        return FStamp.Is(TDiskStamp::Read(FPath));
    } catch (const std::exception&) {
        return false;
    }
}

void TTaskDatabase::KeepWholeFileOnce() {
    // Once per loaded file: a save that failed after the copy was made does not make a second one.
    if (FHoldsMore && FWholeKeptAs.empty()) FWholeKeptAs = KeepWholeDatabase(FReal);
}

void TTaskDatabase::PutWorkFileBack(File& work) {
    // The work file's member wherever it stands; the archive's other members stay as they are. Its bytes
    // come from the handle that wrote them, never from whatever stands at the work file's name now.
    const int member = FindWorkFileMember(FArchive, FReal);
    if (member >= 0)
        FArchive.ReplaceFileFrom(work, member);
    else
        FArchive.AddFileFrom(work, FWorkFile);
}

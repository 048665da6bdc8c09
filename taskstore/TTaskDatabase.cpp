#include "taskstore/TTaskDatabase.h"

#include <algorithm>
#include <utility>

#include "archive/TZLBArchive.h"
#include "platform/CurrentDirectory.h"
#include "platform/FileError.h"
#include "platform/FileFailure.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "taskstore/DamagedDatabase.h"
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
    : FPath(std::move(path)), FWorkFile(WorkFilePath(FPath)), FArchive(archive) {}

TTaskDatabase::~TTaskDatabase() = default;

TLoadResult TTaskDatabase::Load(TTaskSlots& slots, ITaskDatabaseObserver* observer) {
    ITaskDatabaseObserver& report = observer ? *observer : Silent();
    // From here until the work file has been read to its end, the table is not the database.
    FLoaded = false;
    ForgetLoadedFile();
    slots.EmptyAll();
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
        }
        try {
            CreateDatabase(slots);
        } catch (const std::exception& error) {
            return LoadFailed(std::move(result), error);
        }
    }

    TExtractedWorkFile work;
    try {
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
    TSaveResult result;
    if (!FLoaded) {
        result.Kind = TSaveKind::NotLoaded;
        return result;
    }
    if (FReadOnly) {
        result.Kind = TSaveKind::ReadOnly;
        return result;
    }
    try {
        WriteLiveSlots(FWorkFile, slots);
        FArchive.OpenArchive(FPath);
        FArchive.SetCompressionLevel(fcMaximum);
        // The work file is at most 368,000 bytes: small enough to compress whole with the faster deflate.
        FArchive.SetFastDeflate(true);
        KeepWholeFileOnce();
        if (OnBeforeReplace) OnBeforeReplace(FPath);
        PutWorkFileBack();
        FArchive.CloseArchive();
        TryRemoveFile(FWorkFile);
    } catch (const std::exception&) {
        result.Kind = TSaveKind::Failed;
        result.Error = std::current_exception();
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

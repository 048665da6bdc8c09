#include "taskstore/TTaskDatabase.h"

#include <algorithm>
#include <utility>

#include "archive/EZLBError.h"
#include "archive/TZLBArchive.h"
#include "platform/CurrentDirectory.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "taskstore/DamagedDatabase.h"
#include "taskstore/TWorkFileReader.h"
#include "taskstore/WorkFile.h"

using namespace ordelin::platform;

namespace {

// The database's folder with its trailing separator, as the extraction takes it.
std::string FolderOf(const std::string& path) {
    const std::string folder = FolderPartOf(path);
    return folder.empty() ? std::string(".") + PathSeparator : folder;
}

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
        } catch (const std::exception&) {
            result.Kind = TLoadKind::Failed;
            result.Error = std::current_exception();
            return result;
        }
    }

    try {
        // A work file left by an earlier failure must not pass for what this archive holds.
        TryRemoveFile(FWorkFile);
        FArchive.ExtractArchive(FolderOf(FPath));
        FArchive.CloseArchive();
    } catch (const std::exception&) {
        result.Kind = TLoadKind::Failed;
        result.Error = std::current_exception();
        return result;
    }
    return ReadWorkFile(slots, report, std::move(result));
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

TLoadResult TTaskDatabase::ReadWorkFile(TTaskSlots& slots, ITaskDatabaseObserver& report, TLoadResult result) {
    try {
        report.ReadStarting();
        TWorkFileReader reader(FWorkFile);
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
        TryRemoveFile(FWorkFile);
    } catch (const std::exception&) {
        result.Kind = TLoadKind::ReadFailed;
        result.Error = std::current_exception();
        return result;
    }
    FLoaded = true;
    return result;
}

TSaveResult TTaskDatabase::Save(const TTaskSlots& slots) {
    TSaveResult result;
    if (!FLoaded) {
        result.Kind = TSaveKind::NotLoaded;
        return result;
    }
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
        WriteLiveSlots(FWorkFile, slots);
        FArchive.OpenArchive(FPath);
        FArchive.SetCompressionLevel(fcMaximum);
        // The work file is at most 368,000 bytes: small enough to compress whole with the faster deflate.
        FArchive.SetFastDeflate(true);
        if (OnBeforeReplace) OnBeforeReplace(FPath);
        FArchive.ReplaceFile(FWorkFile, 0);
        FArchive.CloseArchive();
        TryRemoveFile(FWorkFile);
    } catch (const EZLBError& error) {
        result.Kind = error.Kind() == TZLBErrorKind::ReadOnly ? TSaveKind::FileReadOnly : TSaveKind::Failed;
        result.Error = std::current_exception();
    } catch (const std::exception&) {
        result.Kind = TSaveKind::Failed;
        result.Error = std::current_exception();
    }
    return result;
}

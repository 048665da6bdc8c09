// The database session: one path, one TTaskDatabase, the kept versions and the table the file holds.
#include "taskstore/TDatabaseSession.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "archive/TZLBArchive.h"
#include "platform/ComputerId.h"
#include "taskstore/VersionReader.h"
#include "taskstore/WholeDatabaseCopy.h"

TDatabaseSession::TDatabaseSession(TZLBArchive& archive) : FArchive(archive) {}

TDatabaseSession::TDatabaseSession(std::string path)
    : FOwnArchive(std::make_unique<TZLBArchive>()), FArchive(*FOwnArchive) {
    UsePath(path);
}

TDatabaseSession::~TDatabaseSession() = default;

bool TDatabaseSession::UsePath(const std::string& path) {
    if (FDatabase && FPath == path) return false;
    FPath = path;
    FDatabase = std::make_unique<TTaskDatabase>(FPath, FArchive);
    FImage.reset();
    FImageSaved = false;
    return true;
}

TTaskDatabase& TDatabaseSession::Database() {
    if (!FDatabase) throw std::logic_error("the database session has no path");
    // Taken at each use, so a caller may change them between operations.
    FDatabase->OnBeforeReplace = OnBeforeReplace;
    FDatabase->OnAfterReplace = OnAfterReplace;
    FDatabase->OnWaiting = OnWaiting;
    FDatabase->LockTimeoutMs = LockTimeoutMs;
    return *FDatabase;
}

bool TDatabaseSession::Loaded() const { return FDatabase && FDatabase->Loaded(); }

bool TDatabaseSession::ReadOnly() const { return FDatabase && FDatabase->ReadOnly(); }

TReadOnlyReason TDatabaseSession::ReadOnlyReason() const {
    return FDatabase ? FDatabase->ReadOnlyReason() : TReadOnlyReason::None;
}

void TDatabaseSession::Repair(bool repair) { Database().Repair = repair; }

bool TDatabaseSession::ChangedOutside() const {
    return FDatabase && FDatabase->Loaded() && FDatabase->ChangedOutside();
}

std::shared_ptr<const TTableImage> TDatabaseSession::DiskImage() const { return Loaded() ? FImage : nullptr; }

std::vector<std::string> TDatabaseSession::TakeNotes() { return std::exchange(FNotes, {}); }

std::pair<std::shared_ptr<const TTableImage>, std::shared_ptr<const TTableImage>>
TDatabaseSession::TakeBeforeLoadChange() {
    return std::exchange(FHookChange, {});
}

TLoadResult TDatabaseSession::Load(TTaskSlots& slots, ITaskDatabaseObserver* observer) {
    if (BeforeLoad && !FInBeforeLoad && FDatabase) {
        FInBeforeLoad = true;
        FHookRead.reset();
        FHookSaved.reset();
        try {
            for (std::string& note : BeforeLoad(*this)) FNotes.push_back(std::move(note));
        } catch (const std::exception&) {
            // Nothing of it was saved, or all of it was: the load below reads whichever the file holds.
        }
        FInBeforeLoad = false;
        if (FHookRead && FHookSaved) FHookChange = {std::move(FHookRead), std::move(FHookSaved)};
        FHookRead.reset();
        FHookSaved.reset();
    }
    // Right after a save, a file that is still the one it wrote is taken from the table it wrote.
    std::shared_ptr<const TTableImage> written = FImageSaved && FImageIsFile ? FImage : nullptr;
    FImageSaved = false;
    FImage.reset();  // until this load has read the database to its end
    FImageIsFile = false;
    TLoadResult result = Database().Load(slots, observer, written.get());
    if (Loaded()) {
        FImage = result.FromWritten ? std::move(written) : SharedImageOfTable(slots);
        // A file that also holds records a save leaves out (empty ones, those past the table) is not the
        // table's equal: its next save writes, even of the same tasks.
        FImageIsFile = result.RecordsInFile == static_cast<std::int64_t>(FImage->size());
        if (FInBeforeLoad && !FHookRead) FHookRead = FImage;
    }
    return result;
}

TSaveResult TDatabaseSession::Save(const TTaskSlots& slots) {
    TTaskDatabase& database = Database();
    auto image = SharedImageOfTable(slots);
    // The file already holds this table: writing it again would only replace the file with its equal
    // and push a real version out of the versions folder. A read-only database still says it refuses.
    if (database.Loaded() && !database.ReadOnly() && FImage && FImageIsFile && SameImage(*FImage, *image)) {
        TSaveResult same;
        same.TasksWritten = LiveTaskCount(slots);
        return same;
    }
    TSaveResult result = database.Save(slots);
    // What keeping the version had to say (a folder it could not use, a disk too full for it) goes with
    // the save's own words.
    result.Notices = TVersionStore::TakeNotices();
    if (result.Ok()) {
        result.TasksWritten = LiveTaskCount(slots);
        if (FInBeforeLoad) FHookSaved = image;
        FImage = std::move(image);
        // The save knows the file it wrote: the next save of the same table writes again only to put a
        // file in its other form back in its usual one.
        FImageIsFile = database.SavedInUsualForm();
        FImageSaved = true;
    } else if (!database.Loaded()) {
        FImageSaved = false;
        FImage.reset();  // the file is no longer known: changed outside, or replaced by a save that failed late
        FImageIsFile = false;
    }
    return result;
}

void TDatabaseSession::KeepVersions(TVersionStore::TClock clock) {
    TVersionStore::TSaveHooks hooks = TVersionStore::KeepAndLog(std::move(clock), ordelin::platform::ComputerId());
    OnBeforeReplace = std::move(hooks.BeforeReplace);
    OnAfterReplace = std::move(hooks.AfterReplace);
}

std::vector<TVersionInfo> TDatabaseSession::Versions(bool withCounts) const {
    return TVersionStore(FPath).List(withCounts);
}

TRestoreResult TDatabaseSession::ReadVersion(const std::string& name, TTaskSlots& table, TVersionInfo* found) const {
    TRestoreResult result;
    try {
        const std::optional<TVersionInfo> version = TVersionStore(FPath).Find(name);
        if (!version) {
            result.Kind = TRestoreKind::NotFound;
            return result;
        }
        if (version->Damaged || !ReadVersionTable(version->Path, table)) {
            result.Kind = TRestoreKind::Damaged;
            return result;
        }
        if (found) *found = *version;
    } catch (const std::exception&) {
        result.Kind = TRestoreKind::Unreadable;
        result.Error = std::current_exception();
        return result;
    }
    result.TaskCount = LiveTaskCount(table);
    return result;
}

std::string TDatabaseSession::KeepWholeVersion(const TVersionInfo& version) const {
    if (version.RecordsInFile <= TTaskSlots::Count) return {};
    return KeepWholeCopy(version.Path, FPath);
}

TRestoreResult TDatabaseSession::Restore(const std::string& name, TTaskSlots& slots, TVersionInfo* found) {
    auto table = std::make_unique<TTaskSlots>();
    TVersionInfo version;
    TRestoreResult result = ReadVersion(name, *table, &version);
    if (!result.Ok()) return result;
    if (found) *found = version;
    try {
        result.KeptAs = KeepWholeVersion(version);
    } catch (const std::exception&) {
        result.Kind = TRestoreKind::Unreadable;
        result.Error = std::current_exception();
        return result;
    }
    result.RecordsInVersion = version.RecordsInFile;
    // The normal save keeps the file it replaces as a version first, so the restore can be undone.
    result.Save = Save(*table);
    if (!result.Save.Ok()) {
        result.Kind = TRestoreKind::NotSaved;
        return result;
    }
    slots = *table;
    return result;
}

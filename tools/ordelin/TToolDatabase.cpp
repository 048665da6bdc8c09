#include "TToolDatabase.h"

#include "platform/FileSystem.h"
#include "taskstore/TaskMessages.h"

using namespace ordelin::platform;

namespace {

// A damaged database set aside is news, not a failure: the load goes on with the new, empty one.
class TSetAsideTeller : public ITaskDatabaseObserver {
public:
    explicit TSetAsideTeller(std::ostream& err) : FErr(err) {}
    void SetAside(const std::string& keptAs) override { FErr << TaskMessages::DamagedKept(keptAs) << '\n'; }

private:
    std::ostream& FErr;
};

std::string ErrorText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return std::string(": ") + e.what();
    } catch (...) {
        return {};
    }
}

std::string LoadFailure(const TLoadResult& result, const std::string& path) {
    switch (result.Kind) {
    case TLoadKind::DamagedNotMoved: return TaskMessages::DamagedNotMoved(path);
    case TLoadKind::FolderInPlace: return TaskMessages::FolderInPlace(path);
    case TLoadKind::Unreadable: return TaskMessages::Unreadable(path);
    case TLoadKind::DiskFull: return TaskMessages::DiskFullOnLoad(path);
    case TLoadKind::DanglingLink: return TaskMessages::DanglingLink(path);
    case TLoadKind::NotAFile: return TaskMessages::NotAFile(path);
    case TLoadKind::Busy: return TaskMessages::DatabaseBusyNotLoaded;
    default: return TaskMessages::CannotOpenDatabase + ErrorText(result.Error);
    }
}

std::string SaveFailure(const TSaveResult& result, const std::string& path) {
    switch (result.Kind) {
    case TSaveKind::ReadOnly: return TaskMessages::NotSavedReadOnly(ParentFolder(path));
    case TSaveKind::NotLoaded: return TaskMessages::NotLoaded;
    case TSaveKind::FileReadOnly: return TaskMessages::FileReadOnly(path);
    case TSaveKind::ChangedOutside: return TaskMessages::ChangedOutside;
    case TSaveKind::Busy: return TaskMessages::DatabaseBusy;
    default: return TaskMessages::CannotOpenFile + ErrorText(result.Error);
    }
}

}  // namespace

TToolDatabase::TToolDatabase(std::string path, std::ostream& err)
    : FPath(std::move(path)), FErr(err), FDatabase(FPath, FArchive), FSlots(std::make_unique<TTaskSlots>()) {
    // Every save of the tool keeps the file it replaces, as the window's saves do.
    TVersionStore(FPath).Attach(FDatabase);
}

bool TToolDatabase::Load(bool create) {
    if (!create) {
        // Only what the system says is not there is no database yet; a dangling link or a failed query goes
        // to the load, which reports it.
        PathKind kind = PathKind::RegularFile;
        try {
            kind = QueryPath(FPath);
        } catch (const std::exception&) {
        }
        if (kind == PathKind::Missing) {
            FSlots->Reset();  // no database yet: nothing to read, and nothing is made for a look
            return true;
        }
    }
    TSetAsideTeller teller(FErr);
    const TLoadResult result = FDatabase.Load(*FSlots, &teller);
    if (result.Ok()) {
        if (result.KeptVersion)
            FErr << TaskMessages::KeptVersionReadOnly(FPath) << '\n';
        else if (result.ReadOnly)
            FErr << TaskMessages::ReadOnlyFolder(ParentFolder(FPath)) << '\n';
        return true;
    }
    FErr << LoadFailure(result, FPath) << '\n';
    return false;
}

bool TToolDatabase::Save() { return Report(FDatabase.Save(*FSlots)); }

bool TToolDatabase::Report(const TSaveResult& result) {
    if (!result.KeptAs.empty() && result.Ok()) FErr << TaskMessages::WholeFileKept(result.KeptAs) << '\n';
    for (const std::string& notice : TVersionStore::TakeNotices()) FErr << notice << '\n';
    if (result.Ok()) return true;
    FErr << SaveFailure(result, FPath) << '\n';
    return false;
}

#include "TToolDatabase.h"

#include "platform/FileSystem.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/merge/TCopyMerge.h"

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

}  // namespace

TToolDatabase::TToolDatabase(std::string path, std::ostream& err)
    : FErr(err), FSession(std::move(path)), FSlots(std::make_unique<TTaskSlots>()) {
    // Every save of the tool keeps the file it replaces, as the window's saves do.
    FSession.KeepVersions();
    // Every load first merges the copies a sync client left beside the database; the command goes on.
    FSession.BeforeLoad = MergeCopiesBeforeLoad();
}

void TToolDatabase::Tell(const TOutcomeMessage& message) {
    if (!message.Text.empty()) FErr << message.Text << '\n';
}

bool TToolDatabase::Load(bool create) {
    if (!create) {
        // Only what the system says is not there is no database yet; a dangling link or a failed query goes
        // to the load, which reports it.
        PathKind kind = PathKind::RegularFile;
        try {
            kind = QueryPath(Path());
        } catch (const std::exception&) {
        }
        if (kind == PathKind::Missing) {
            FSlots->Reset();  // no database yet: nothing to read, and nothing is made for a look
            return true;
        }
    }
    TSetAsideTeller teller(FErr);
    const TLoadResult result = FSession.Load(*FSlots, &teller);
    for (const std::string& note : FSession.TakeNotes()) FErr << note << '\n';
    Tell(TDatabaseSession::LoadMessage(result, Path(), TMessageAudience::Tool));
    return result.Ok();
}

bool TToolDatabase::Save() {
    const TSaveResult result = FSession.Save(*FSlots);
    Tell(TDatabaseSession::SaveMessage(result, Path(), TMessageAudience::Tool));
    return result.Ok();
}

bool TToolDatabase::Restore(const std::string& name, TVersionInfo& found, int& taskCount) {
    const TRestoreResult result = FSession.Restore(name, *FSlots, &found);
    Tell(TDatabaseSession::RestoreMessage(result, name, Path(), TMessageAudience::Tool));
    taskCount = result.TaskCount;
    return result.Ok();
}

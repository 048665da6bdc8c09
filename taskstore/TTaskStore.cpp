// The database load and save of the task store.
#include "taskstore/TTaskStore.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <unordered_set>

#include "platform/Cp1251.h"
#include "platform/CurrentDirectory.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "taskstore/DamagedMessage.h"
#include "taskstore/ITaskView.h"
#include "taskstore/TaskCaption.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskRebase.h"
#include "taskstore/TaskSlots.h"
#include "taskstore/VersionReader.h"

using namespace ordelin::platform;

TTaskStore::TTaskStore(ITaskView& view, TZLBArchive& archive) : FView(view), FSession(archive) {}

TTaskStore::~TTaskStore() = default;

std::string TTaskStore::DatabasePath() {
    std::string folder = CurrentDirectory();
    if (folder.empty() || folder.back() != PathSeparator) folder += PathSeparator;  // a root already ends in one
    return folder + "Ordelin.dat";
}

void TTaskStore::AddProgramName(const std::string& name) {
    if (name.empty()) return;
    const IProgramBox& names = FView.NameBox();
    for (int i = 0; i < names.ItemCount(); ++i)
        if (names.Item(i) == name) return;
    // The second list is never searched: both are only ever cleared and filled together.
    FView.NameBox().AddItem(name);
    FView.ToBox().AddItem(name);
}

void TTaskStore::AddLoadedProgramName(const std::string& name, std::unordered_set<std::string>& listed) {
    if (name.empty() || listed.count(name) != 0) return;
    FView.NameBox().AddItem(name);
    listed.insert(name);
    FView.ToBox().AddItem(name);
}

// Fills the window's lists as the database's records come in.
class TTaskStore::TWindowLoad : public ITaskDatabaseObserver {
public:
    explicit TWindowLoad(TTaskStore& store) : FStore(store), FView(store.FView) {}

    void SetAside(const std::string& keptAs) override {
        FView.ShowMessage(DamagedKeptMessage(FStore.DatabasePath(), keptAs));
    }
    void ReadStarting() override {
        FView.NameBox().ClearItems();
        FView.ToBox().ClearItems();
        FListedNames.clear();
        FSeenNames.clear();
    }
    void ReadOpened(int) override {
        FView.ClearTaskItems();
        FStore.FListed.Clear();
        FName = FView.NameBox().Text();
        FName1251 = Utf8ToCp1251(FName);
    }
    void ReadingRecord(int index) override { FView.SetProgress(index); }
    void RecordRead(int index, const TTaskRecord& slot) override {
        // A program's name is converted and listed once, however many tasks it has. The names are views
        // of the table's records, which stay as read until the next read starts.
        if (FSeenNames.insert(slot.ProgramName.View()).second)
            FStore.AddLoadedProgramName(ProgramNameOf(slot), FListedNames);
        if (slot.ProgramName.View() == FName1251) {
            FView.AddTaskItem(TaskCaption(slot), slot.Status);
            FStore.FListed.Add(index);
            ++FCount;
        }
    }
    void ReadFinished(int) override { FView.SetStatusText(TaskMessages::StatusCount(FName, FCount)); }

private:
    TTaskStore& FStore;
    ITaskView& FView;
    std::unordered_set<std::string> FListedNames;
    std::unordered_set<std::string_view> FSeenNames;
    std::string FName;
    std::string FName1251;
    int FCount = 0;
};

TDatabaseSession& TTaskStore::SessionAt(const std::string& path) {
    if (FSession.UsePath(path)) {
        // The steps belong to the database they were saved to.
        FHistory.Clear();
        HistoryChanged();
    }
    FSession.OnBeforeReplace = OnBeforeReplace;
    FSession.OnAfterReplace = OnAfterReplace;
    FSession.BeforeLoad = BeforeLoad;
    FSession.LockTimeoutMs = LockTimeoutMs;
    FSession.OnWaiting = [this] {
        if (FView.StatusText() != TaskMessages::WaitingForOther) FView.SetStatusText(TaskMessages::WaitingForOther);
        if (OnWaiting) OnWaiting();
    };
    return FSession;
}

void TTaskStore::Tell(const TOutcomeMessage& message) {
    if (message.ErrorBox) std::rethrow_exception(message.ErrorBox);
    if (!message.Text.empty()) FView.ShowMessage(message.Text);
}

bool TTaskStore::Loaded() const { return FSession.Loaded(); }

void TTaskStore::LoadDatabase(const std::string& path) {
    FListed.Clear();
    TWindowLoad window(*this);
    const TLoadResult result = SessionAt(path).Load(TaskSlots, &window);
    // A merge of copies saved before this load: one step the user can undo.
    if (auto [before, after] = FSession.TakeBeforeLoadChange(); before && after) {
        FHistory.Record(TaskMessages::ChangeMerge, std::move(before), std::move(after));
        HistoryChanged();
    }
    for (const std::string& note : FSession.TakeNotes()) FView.ShowMessage(note);
    if (!result.Ok()) {
        // The status line said that the window waits: it says how the wait ended.
        if (result.Kind == TLoadKind::Busy) FView.SetStatusText(TaskMessages::DatabaseBusyNotLoaded);
        Tell(TDatabaseSession::LoadMessage(result, path, TMessageAudience::Window));
        // Only a read that failed part way goes on: the list shows as far as it got.
        if (result.Kind != TLoadKind::ReadFailed) return;
    }
    TellReadOnly(result, path);
    FView.SetProgress(0);
    FView.SetTaskColumnWidth(FView.TaskListWidth() - 25);
}

void TTaskStore::SaveDatabase(const std::string& path) { SaveChange(path, {}, {}); }

bool TTaskStore::Save(const std::string& path, const std::function<void()>& rollBack, const TTaskChange* rebase,
                      std::shared_ptr<const TTableImage>& before) {
    FRebased = false;
    const TSaveResult result = SessionAt(path).Save(TaskSlots);
    const TOutcomeMessage message = TDatabaseSession::SaveMessage(result, path, TMessageAudience::Window);
    if (result.Ok()) {
        Tell(message);
        return true;
    }
    if (result.Kind == TSaveKind::ChangedOutside && rebase) return SaveRebased(path, rollBack, *rebase, before);
    // The user is told the change failed: it must not stay in the table for a later save to write.
    if (rollBack && !result.Replaced) rollBack();
    if (result.Kind == TSaveKind::ChangedOutside) {
        // Show what the file holds now, then say why the change is not among it.
        try {
            LoadDatabase(path);
        } catch (...) {
            Tell(message);
            throw;
        }
    } else if (result.Kind == TSaveKind::Failed && result.Replaced) {
        // The file changed all the same: show what it holds, so the table and the list agree with it.
        LoadDatabase(path);
    } else if (result.Kind == TSaveKind::Busy) {
        // The status line said that the window waits: it says how the wait ended.
        FView.SetStatusText(TaskMessages::DatabaseBusy);
    }
    Tell(message);
    return false;
}

bool TTaskStore::SaveRebased(const std::string& path, const std::function<void()>& rollBack, const TTaskChange& rebase,
                             std::shared_ptr<const TTableImage>& before) {
    TSaveResult result;
    result.Kind = TSaveKind::ChangedOutside;
    std::vector<std::string> passedOver;
    bool refused = false;
    try {
        for (int attempt = 0; attempt < ::RebaseTries && result.Kind == TSaveKind::ChangedOutside; ++attempt) {
            // The table and the list become the file as it is now; the load tells of its own failures.
            LoadDatabase(path);
            const std::shared_ptr<const TTableImage> theirs = FSession.DiskImage();
            if (!FSession.Loaded() || !theirs) {
                if (rollBack) rollBack();
                return false;
            }
            TRebaseResult rebased = Rebase(rebase, *theirs);
            if (!rebased.Applied) {
                refused = true;
                break;
            }
            for (const TTaskRecord& gone : rebased.PassedOver) {
                const std::string text = TextOf(gone);
                if (std::find(passedOver.begin(), passedOver.end(), text) == passedOver.end())
                    passedOver.push_back(text);
            }
            PutImage(rebased.Table, TaskSlots);
            before = theirs;
            result = FSession.Save(TaskSlots);
        }
    } catch (...) {
        if (rollBack) rollBack();
        throw;
    }
    if (!refused && result.Ok()) {
        FRebased = true;
        Tell(TDatabaseSession::SaveMessage(result, path, TMessageAudience::Window));
        FView.ShowMessage(TaskMessages::AppliedPassingOver(passedOver));
        return true;
    }
    // Refused or failed: the table goes back to what the file holds, and the user is told why.
    if (rollBack) rollBack();
    LoadDatabase(path);
    if (refused) result.Kind = TSaveKind::ChangedOutside;
    Tell(TDatabaseSession::SaveMessage(result, path, TMessageAudience::Window));
    return false;
}

void TTaskStore::TellReadOnly(const TLoadResult& result, const std::string& path) {
    // Said once, when a database turns out to be read-only; every open reloads, and a box at each would
    // only repeat it. A save that is refused says it again.
    if (result.ReadOnly && !FReadOnlyTold) Tell(TDatabaseSession::LoadMessage(result, path, TMessageAudience::Window));
    FReadOnlyTold = result.ReadOnly;
}

bool TTaskStore::Writable() const {
    if (FReadOnlyTold) return false;
    try {
        return !IsReadOnlyFile(DatabasePath());
    } catch (const std::exception&) {
        return true;  // the save itself says what is wrong
    }
}

bool TTaskStore::SaveChange(const std::string& path, const std::string& change, const std::function<void()>& rollBack,
                            const TTaskChange* rebase) {
    std::shared_ptr<const TTableImage> before = SessionAt(path).DiskImage();
    if (!Save(path, rollBack, rebase, before)) return false;
    if (!change.empty()) FHistory.Record(change, before, FSession.DiskImage());
    HistoryChanged();
    return true;
}

bool TTaskStore::SaveTable(const std::function<void()>& rollBack) {
    // What the import did to the table as loaded, so a file changed meanwhile gets the same tasks added.
    const std::shared_ptr<const TTableImage> loaded = FSession.DiskImage();
    if (!loaded) return SaveChange(DatabasePath(), TaskMessages::ChangeImport, rollBack);
    auto before = std::make_unique<TTaskSlots>();
    PutImage(*loaded, *before);
    const TTaskChange change = ChangeOfTables(*before, TaskSlots);
    return SaveChange(DatabasePath(), TaskMessages::ChangeImport, rollBack, &change);
}

TTaskStore::TSyncSave TTaskStore::SaveSyncedTable(const TTableImage& from, const TTaskSlots& synced) {
    if (!Loaded() || FSession.ReadOnly() || !Writable()) return TSyncSave::NotWritable;
    const std::shared_ptr<const TTableImage> disk = FSession.DiskImage();
    if (FSession.ChangedOutside() || !disk || !SameImage(*disk, from) || !SameImage(ImageOfTable(TaskSlots), from))
        return TSyncSave::Moved;
    PutImage(ImageOfTable(synced), TaskSlots);
    // A change the user is told failed must not ride along with a later save.
    if (!SaveChange(DatabasePath(), TaskMessages::ChangeSync, [&from] { PutImage(from, TaskSlots); }))
        return TSyncSave::Failed;
    LoadDatabase(DatabasePath());
    return TSyncSave::Saved;
}

bool TTaskStore::CheckLoaded() {
    if (!Loaded()) {
        FView.ShowMessage(TaskMessages::NotLoaded);
        return false;
    }
    // Refused before the table changes, so that memory and the file never part.
    if (FSession.ReadOnly()) {
        TSaveResult refused;
        refused.Kind = TSaveKind::ReadOnly;
        refused.ReadOnlyReason = FSession.ReadOnlyReason();
        Tell(TDatabaseSession::SaveMessage(refused, FSession.Path(), TMessageAudience::Window));
        return false;
    }
    return true;
}

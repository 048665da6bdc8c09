// The database load and save of the task store.
#include "taskstore/TTaskStore.h"

#include <exception>

#include "platform/Cp1251.h"
#include "platform/CurrentDirectory.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "taskstore/DamagedMessage.h"
#include "taskstore/ITaskView.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TaskCaption.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskSlots.h"

using namespace ordelin::platform;

TTaskStore::TTaskStore(ITaskView& view, TZLBArchive& archive) : FView(view), FArchive(archive) {}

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
    }
    void ReadOpened(int) override {
        FView.ClearTaskItems();
        FStore.FListed.Clear();
        FName = FView.NameBox().Text();
        FName1251 = Utf8ToCp1251(FName);
    }
    void ReadingRecord(int index) override { FView.SetProgress(index); }
    void RecordRead(int index, const TTaskRecord& slot) override {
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
    std::string FName;
    std::string FName1251;
    int FCount = 0;
};

TTaskDatabase& TTaskStore::DatabaseAt(const std::string& path) {
    if (!FDatabase || FDatabase->Path() != path) {
        FDatabase = std::make_unique<TTaskDatabase>(path, FArchive);
        // The steps belong to the database they were saved to.
        FHistory.Clear();
        FDiskImage.reset();
        HistoryChanged();
    }
    FDatabase->OnBeforeReplace = OnBeforeReplace;
    FDatabase->LockTimeoutMs = LockTimeoutMs;
    FDatabase->OnWaiting = [this] {
        if (FView.StatusText() != TaskMessages::WaitingForOther) FView.SetStatusText(TaskMessages::WaitingForOther);
        if (OnWaiting) OnWaiting();
    };
    return *FDatabase;
}

bool TTaskStore::Loaded() const { return FDatabase && FDatabase->Loaded(); }

void TTaskStore::LoadDatabase(const std::string& path) {
    FListed.Clear();
    FDiskImage.reset();  // until this load has read the database to its end
    TWindowLoad window(*this);
    const TLoadResult result = DatabaseAt(path).Load(TaskSlots, &window);
    switch (result.Kind) {
    case TLoadKind::Loaded:
    case TLoadKind::Created:
    case TLoadKind::DamagedReplaced: break;
    case TLoadKind::DamagedNotMoved: FView.ShowMessage(TaskMessages::DamagedNotMoved(path)); return;
    case TLoadKind::FolderInPlace: FView.ShowMessage(TaskMessages::FolderInPlace(path)); return;
    case TLoadKind::Unreadable: FView.ShowMessage(TaskMessages::Unreadable(path)); return;
    case TLoadKind::DanglingLink: FView.ShowMessage(TaskMessages::DanglingLink(path)); return;
    case TLoadKind::NotAFile: FView.ShowMessage(TaskMessages::NotAFile(path)); return;
    case TLoadKind::Busy:
        // The status line says it too: it said that the window waits.
        FView.SetStatusText(TaskMessages::DatabaseBusyNotLoaded);
        FView.ShowMessage(TaskMessages::DatabaseBusyNotLoaded);
        return;
    case TLoadKind::DiskFull: FView.ShowMessage(TaskMessages::DiskFullOnLoad(path)); return;
    case TLoadKind::Failed: std::rethrow_exception(result.Error);
    case TLoadKind::ReadFailed: FView.ShowMessage(TaskMessages::CannotOpenDatabase); break;
    }
    TellReadOnly(result, path);
    if (Loaded())
        FDiskImage = std::make_shared<const TTableImage>(ImageOfTable(TaskSlots));
    else
        FDiskImage.reset();
    FView.SetProgress(0);
    FView.SetTaskColumnWidth(FView.TaskListWidth() - 25);
}

void TTaskStore::SaveDatabase(const std::string& path) { SaveChange(path, {}, {}); }

bool TTaskStore::Save(const std::string& path, const std::function<void()>& rollBack) {
    const TSaveResult result = DatabaseAt(path).Save(TaskSlots);
    if (result.Ok()) {
        if (!result.KeptAs.empty()) FView.ShowMessage(TaskMessages::WholeFileKept(result.KeptAs));
        return true;
    }
    // The user is told the change failed: it must not stay in the table for a later save to write.
    if (rollBack && !result.Replaced) rollBack();
    switch (result.Kind) {
    case TSaveKind::Saved: break;
    case TSaveKind::NotLoaded: FView.ShowMessage(TaskMessages::NotLoaded); break;
    case TSaveKind::FileReadOnly: FView.ShowMessage(TaskMessages::FileReadOnly(path)); break;
    case TSaveKind::ChangedOutside:
        // Show what the file holds now, then say why the change is not among it.
        try {
            LoadDatabase(path);
        } catch (...) {
            FView.ShowMessage(TaskMessages::ChangedOutside);
            throw;
        }
        FView.ShowMessage(TaskMessages::ChangedOutside);
        break;
    case TSaveKind::Busy:
        FView.SetStatusText(TaskMessages::DatabaseBusy);
        FView.ShowMessage(TaskMessages::DatabaseBusy);
        break;
    case TSaveKind::Failed:
        // The file changed all the same: show what it holds, so the table and the list agree with it.
        if (result.Replaced) LoadDatabase(path);
        FView.ShowMessage(TaskMessages::CannotOpenFile);
        break;
    case TSaveKind::ReadOnly: FView.ShowMessage(TaskMessages::NotSavedReadOnly(ParentFolder(path))); break;
    }
    return false;
}

void TTaskStore::TellReadOnly(const TLoadResult& result, const std::string& path) {
    // Said once, when a database turns out to be read-only; every open reloads, and a box at each would
    // only repeat it. A save that is refused says it again.
    if (result.ReadOnly && !FReadOnlyTold) FView.ShowMessage(TaskMessages::ReadOnlyFolder(ParentFolder(path)));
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

bool TTaskStore::SaveChange(const std::string& path, const std::string& change, const std::function<void()>& rollBack) {
    if (!Save(path, rollBack)) return false;
    auto saved = std::make_shared<const TTableImage>(ImageOfTable(TaskSlots));
    if (!change.empty()) FHistory.Record(change, FDiskImage, saved);
    FDiskImage = std::move(saved);
    HistoryChanged();
    return true;
}

bool TTaskStore::SaveTable(const std::function<void()>& rollBack) {
    return SaveChange(DatabasePath(), TaskMessages::ChangeImport, rollBack);
}

bool TTaskStore::CheckLoaded() {
    if (!Loaded()) {
        FView.ShowMessage(TaskMessages::NotLoaded);
        return false;
    }
    // Refused before the table changes, so that memory and the file never part.
    if (FDatabase->ReadOnly()) {
        FView.ShowMessage(TaskMessages::NotSavedReadOnly(ParentFolder(FDatabase->Path())));
        return false;
    }
    return true;
}

// The database load and save of the task store.
#include "taskstore/TTaskStore.h"

#include <algorithm>
#include <cstdint>

#include "archive/TZLBArchive.h"
#include "platform/Cp1251.h"
#include "platform/CurrentDirectory.h"
#include "platform/FileSystem.h"
#include "taskstore/DamagedDatabase.h"
#include "taskstore/ITaskView.h"
#include "taskstore/TWorkFileReader.h"
#include "taskstore/TaskCaption.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskSlots.h"
#include "taskstore/WorkFile.h"

using namespace ordelin::platform;

namespace {

// The database's folder with its trailing separator, as the extraction takes it.
std::string FolderOf(const std::string& path) {
    const std::string folder = FolderPartOf(path);
    return folder.empty() ? std::string(".") + PathSeparator : folder;
}

}  // namespace

TTaskStore::TTaskStore(ITaskView& view, TZLBArchive& archive) : FView(view), FArchive(archive) {}

std::string TTaskStore::DatabasePath() {
    std::string folder = CurrentDirectory();
    if (folder.empty() || folder.back() != PathSeparator) folder += PathSeparator;  // a root already ends in one
    return folder + "Ordelin.dat";
}

void TTaskStore::AddProgramName(const std::string& name) {
    if (name.empty()) return;
    for (int i = 0; i < FView.NameItemCount(); ++i)
        if (FView.NameItem(i) == name) return;
    // The second list is never searched: both are only ever cleared and filled together.
    FView.AddNameItem(name);
    FView.AddToItem(name);
}

void TTaskStore::AddLoadedProgramName(const std::string& name, std::unordered_set<std::string>& listed) {
    if (name.empty() || listed.count(name) != 0) return;
    FView.AddNameItem(name);
    listed.insert(name);
    FView.AddToItem(name);
}

void TTaskStore::LoadDatabase(const std::string& path) {
    // From here until the work file has been read to its end, the table is not the database.
    FLoaded = false;
    FListed.Clear();
    TaskSlots.EmptyAll();
    const std::string workFile = WorkFilePath(path);
    if (!OpenOrCreate(path, workFile)) return;
    // A work file left by an earlier failure must not pass for what this archive holds.
    TryRemoveFile(workFile);
    FArchive.ExtractArchive(FolderOf(path));
    FArchive.CloseArchive();
    const bool read = ReadWorkFile(workFile);
    FView.SetProgress(0);
    FView.SetTaskColumnWidth(FView.TaskListWidth() - 25);
    FLoaded = read;
}

bool TTaskStore::OpenOrCreate(const std::string& path, const std::string& workFile) {
    TOpenFailure failure;
    try {
        FArchive.OpenArchive(path);
        return true;
    } catch (const std::exception& error) {
        failure = ClassifyOpenFailure(path, error);
    }
    FArchive.CloseArchive();
    switch (failure) {
    case TOpenFailure::Missing: break;
    case TOpenFailure::Damaged: {
        std::string keptAs;
        try {
            keptAs = SetDamagedDatabaseAside(path);
        } catch (const std::exception&) {
            FView.ShowMessage(TaskMessages::DamagedNotMoved(path));
            return false;
        }
        FView.ShowMessage(TaskMessages::DamagedKept(keptAs));
        break;
    }
    case TOpenFailure::Unreadable:
        // Left exactly as it is: it may be whole and only out of reach for now.
        FView.ShowMessage(DirectoryExists(path) ? TaskMessages::FolderInPlace(path) : TaskMessages::Unreadable(path));
        return false;
    }
    CreateDatabase(path, workFile);
    return true;
}

void TTaskStore::CreateDatabase(const std::string& path, const std::string& workFile) {
    // One empty record: slot 0, which the load has just emptied.
    FArchive.CreateArchive(path);
    FArchive.SetCompressionLevel(fcMaximum);
    FArchive.SetFastDeflate(true);
    WriteSingleRecord(workFile, TaskSlots[0]);
    FArchive.AddFile(workFile);
    TryRemoveFile(workFile);
}

bool TTaskStore::ReadWorkFile(const std::string& workFile) {
    try {
        int count = 0;
        FView.ClearNameItems();
        FView.ClearToItems();
        std::unordered_set<std::string> listedNames;
        TWorkFileReader reader(workFile);
        FView.ClearTaskItems();
        FListed.Clear();
        const std::string name = FView.NameText();
        const std::string name1251 = Utf8ToCp1251(name);
        // The table has room for 1000; records behind them are left in the file unread.
        const int records = static_cast<int>(std::min<std::int64_t>(reader.RecordCount(), TTaskSlots::Count));
        for (int i = 0; i < records; ++i) {
            FView.SetProgress(i);
            TTaskRecord& slot = TaskSlots[i];
            reader.ReadNext(slot);
            AddLoadedProgramName(ProgramNameOf(slot), listedNames);
            if (slot.ProgramName.View() == name1251) {
                FView.AddTaskItem(TaskCaption(slot), slot.Status);
                FListed.Add(i);
                ++count;
            }
        }
        FView.SetStatusText(TaskMessages::StatusCount(name, count));
        reader.Close();
        TryRemoveFile(workFile);
        return true;
    } catch (const std::exception&) {
        FView.ShowMessage(TaskMessages::CannotOpenDatabase);
        return false;
    }
}

void TTaskStore::SaveDatabase(const std::string& path) { Save(path); }

bool TTaskStore::Save(const std::string& path) {
    if (!CheckLoaded()) return false;
    const std::string workFile = WorkFilePath(path);
    try {
        WriteLiveSlots(workFile, TaskSlots);
        FArchive.OpenArchive(path);
        FArchive.SetCompressionLevel(fcMaximum);
        // The work file is at most 368,000 bytes: small enough to compress whole with the faster deflate.
        FArchive.SetFastDeflate(true);
        FArchive.ReplaceFile(workFile, 0);
        FArchive.CloseArchive();
        TryRemoveFile(workFile);
        return true;
    } catch (const std::exception&) {
        FView.ShowMessage(TaskMessages::CannotOpenFile);
        return false;
    }
}

bool TTaskStore::CheckLoaded() {
    if (FLoaded) return true;
    FView.ShowMessage(TaskMessages::NotLoaded);
    return false;
}

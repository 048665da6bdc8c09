#pragma once
// A task store over a fake window and a real archive component, with its database in a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FakeTaskView.h"
#include "tests/support/ScratchFolder.h"
#include "TaskRecords.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskSlots.h"

namespace reliability {

class StoreHarness : public ::testing::Test {
protected:
    void SetUp() override {
        TaskSlots.Reset();
        std::filesystem::create_directories(Folder());
    }
    void TearDown() override { TaskSlots.Reset(); }

    std::string Folder() const { return Scratch.File("db"); }
    std::string Db() const { return Folder() + "/Ordelin.dat"; }
    std::string WorkFile() const { return Db() + ".unp"; }

    // The database's records read apart from the store, or nullopt when it does not open.
    std::optional<std::vector<TTaskRecord>> OnDisk() { return ReadDatabase(Db(), Scratch.File("probe")); }
    // Files in the database folder other than the database itself and its lock file, which holds no data
    // and stays.
    std::vector<std::string> OtherFiles() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(Folder()))
            if (e.path().filename() != "Ordelin.dat" && e.path().filename() != "Ordelin.lock")
                out.push_back(e.path().filename().string());
        return out;
    }
    // The tree as a load or save may leave it untouched: without the lock file, made by the first of them.
    testsupport::TreeSnapshot TreeWithoutLock() const {
        testsupport::TreeSnapshot tree = testsupport::SnapshotTree(Scratch.Path());
        tree.erase("db/Ordelin.lock");
        return tree;
    }
    // A fresh store on the same folder, as a restarted program would have.
    void Restart() {
        View = FakeTaskView();
        View.Name = "P";
        Store.reset();
        Archive.reset();
        Archive = std::make_unique<TZLBArchive>();
        Store = std::make_unique<TTaskStore>(View, *Archive);
    }

    testsupport::ScratchFolder Scratch;
    FakeTaskView View;
    std::unique_ptr<TZLBArchive> Archive = std::make_unique<TZLBArchive>();
    std::unique_ptr<TTaskStore> Store = std::make_unique<TTaskStore>(View, *Archive);
};

}  // namespace reliability

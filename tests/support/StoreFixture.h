#pragma once
// A task store over a fake window and a real archive component, run inside a fresh temporary folder
// that is the current directory, so the database path every handler builds points into it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/FakeTaskView.h"
#include "archive/TZLBArchive.h"
#include "platform/FaultInjection.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskSlots.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TaskRecordBytes.h"

inline TTaskRecord Task(const std::string& program, const std::string& text, int status = tsActive,
                        double date = 45352.0) {
    return testsupport::MakeRecord(program, text, status, date);
}

inline std::string ImageOf(const std::vector<TTaskRecord>& records) { return testsupport::RecordsImage(records); }

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TaskSlots.Reset();
        FOldDirectory = std::filesystem::current_path();
        std::filesystem::current_path(Folder.Path());
        View.ListWidth = 500;
    }
    void TearDown() override {
        std::filesystem::current_path(FOldDirectory);
        TaskSlots.Reset();
    }

    std::string Db() const { return TTaskStore::DatabasePath(); }
    std::string WorkFile() const { return Db() + ".unp"; }

    // Writes a database whose one member holds these bytes under the name memberName.
    void WriteDatabaseBytes(const std::string& bytes, const std::string& memberName = "Ordelin.dat.unp") {
        std::filesystem::create_directories(Folder.File("stage"));
        Folder.Write("stage/" + memberName, bytes);
        std::filesystem::remove(Db());
        TZLBArchive archive;
        archive.CreateArchive(Db());
        archive.SetCompressionLevel(fcMaximum);
        archive.AddFile(Folder.File("stage/" + memberName));
        archive.CloseArchive();
        std::filesystem::remove_all(Folder.File("stage"));
    }
    void WriteDatabase(const std::vector<TTaskRecord>& records) { WriteDatabaseBytes(ImageOf(records)); }

    // The database's member as it stands on disk, read apart from the store.
    std::string DatabaseBytes() {
        const std::string check = Folder.File("check") + "/";
        std::filesystem::remove_all(check);
        std::filesystem::create_directories(check);
        TZLBArchive archive;
        archive.OpenArchive(Db());
        EXPECT_EQ(archive.GetFileCount(), 1);
        archive.ExtractArchive(check);
        archive.CloseArchive();
        const std::string bytes = Folder.Read("check/Ordelin.dat.unp");
        std::filesystem::remove_all(check);
        return bytes;
    }
    std::vector<TTaskRecord> DatabaseRecords() {
        const std::string bytes = DatabaseBytes();
        std::vector<TTaskRecord> records(bytes.size() / 368);
        if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * 368);
        return records;
    }
    std::string FileBytes(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Which counted open a load of the database as it stands makes to read its work file: the last one of
    // the load, counted by a load apart from the store. Failing it fails the reading, and only that.
    std::uint64_t WorkFileReadOpen() {
        using namespace ordelin::platform;
        auto slots = std::make_unique<TTaskSlots>();
        TZLBArchive archive;
        TTaskDatabase database(Db(), archive);
        FaultScope count(0, 0, static_cast<unsigned>(FaultOp::Open));
        EXPECT_TRUE(database.Load(*slots).Ok());
        return FaultInjection::Count();
    }

    // Loads the database for a program as the open button does, and forgets what that showed.
    void Open(const std::string& program) {
        View.Name = program;
        Store.cmdConnectClick();
        View.Messages.clear();
        View.Log.clear();
        View.ProgressHistory.clear();
    }

    testsupport::ScratchFolder Folder;
    FakeTaskView View;
    TZLBArchive Archive;
    TTaskStore Store{View, Archive};

private:
    std::filesystem::path FOldDirectory;
};

// Field-by-field view of a record, for readable failures.
using testsupport::Describe;

// Loads in which the database cannot be read, by an injected file fault or by what stands at its path.
// Only a missing database may be replaced by a new one; any other failure leaves the file exactly as it
// was, tells the user, and a later load finds every task again.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "StoreHarness.h"
#include "platform/FaultInjection.h"
#include "tests/support/FaultKind.h"
#include "taskstore/TaskMessages.h"

using namespace reliability;
using namespace testsupport;
using ordelin::platform::FaultInjection;
using ordelin::platform::FaultOp;
using ordelin::platform::FaultScope;
namespace fs = std::filesystem;

namespace {

const std::vector<FaultKind> LoadFaultKinds = {
    {"OpenAccess", FaultOp::Open, EACCES},
    {"OpenIo", FaultOp::Open, EIO},
    {"OpenNoSpace", FaultOp::Open, ENOSPC},
    {"WriteNoSpace", FaultOp::Write, ENOSPC},
    {"WriteIo", FaultOp::Write, EIO},
    {"CloseIo", FaultOp::Close, EIO},
    {"TempFileNoSpace", FaultOp::TempFile, ENOSPC},
    {"MoveIo", FaultOp::Rename, EIO},
};

std::vector<TTaskRecord> Table() { return {MakeRecord("P", "не потерять"), MakeRecord("Q", "keep me too", tsDone)}; }

class LoadFaults : public StoreHarness, public ::testing::WithParamInterface<FaultKind> {
protected:
    // Runs a load, catching what it lets through as the window's error box would.
    std::string Load() {
        try {
            Store->LoadDatabase(Db());
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_P(LoadFaults, ExistingDatabaseIsLeftExactlyAsItWas) {
    const FaultKind kind = GetParam();
    const std::string bytes = DatabaseImage(RecordsImage(Table()));
    int injected = 0;
    for (std::uint64_t n = 1;; ++n) {
        SCOPED_TRACE(std::string(kind.Name) + ", operation " + std::to_string(n));
        WriteFileBytes(Db(), bytes);
        fs::remove(WorkFile());
        Restart();
        std::string thrown;
        bool fired = false;
        {
            FaultScope fault(n, kind.Error, static_cast<unsigned>(kind.Op));
            thrown = Load();
            fired = FaultInjection::Fired();
        }
        EXPECT_EQ(ReadFileBytes(Db()), bytes) << "the database was changed";
        for (const std::string& name : OtherFiles()) EXPECT_EQ(name, "Ordelin.dat.unp") << "stayed behind";
        if (Store->Loaded() && !View.Messages.empty()) {
            // The work file was refused in the folder: the database was read through the temporary
            // folder, and may not be saved.
            EXPECT_EQ(kind.Error, EACCES);
            EXPECT_EQ(View.Messages, std::vector<std::string>{TaskMessages::ReadOnlyFolder(Folder())});
            EXPECT_EQ(Describe(LiveSlots()), Describe(Table()));
            Store->SaveDatabase(Db());
            EXPECT_EQ(View.Messages.back(), TaskMessages::NotSavedReadOnly(Folder()));
            EXPECT_EQ(ReadFileBytes(Db()), bytes);
        } else if (Store->Loaded()) {
            EXPECT_EQ(Describe(LiveSlots()), Describe(Table()));
        } else {
            EXPECT_TRUE(fired);
            EXPECT_TRUE(!View.Messages.empty() || !thrown.empty()) << "the user was told nothing";
            // A save now must not write the table it did not fully read.
            Store->SaveDatabase(Db());
            EXPECT_EQ(ReadFileBytes(Db()), bytes);
        }
        if (!fired) break;
        ++injected;

        Restart();
        EXPECT_EQ(Load(), "");
        EXPECT_TRUE(Store->Loaded());
        EXPECT_EQ(Describe(LiveSlots()), Describe(Table()));
    }
    RecordProperty("faults", injected);
    std::cout << "[ faults   ] load, " << kind.Name << ": " << injected << " injected" << std::endl;
}

TEST_P(LoadFaults, MissingDatabaseIsCreatedWholeOrNotAtAll) {
    const FaultKind kind = GetParam();
    int injected = 0;
    for (std::uint64_t n = 1;; ++n) {
        SCOPED_TRACE(std::string(kind.Name) + ", operation " + std::to_string(n));
        for (const std::string& name : OtherFiles()) fs::remove(Folder() + "/" + name);
        fs::remove(Db());
        Restart();
        std::string thrown;
        bool fired = false;
        {
            FaultScope fault(n, kind.Error, static_cast<unsigned>(kind.Op));
            thrown = Load();
            fired = FaultInjection::Fired();
        }
        if (fs::exists(Db())) {
            const auto records = OnDisk();
            ASSERT_TRUE(records.has_value()) << "a database was left that does not open";
            EXPECT_EQ(records->size(), 1u);
        }
        for (const std::string& name : OtherFiles()) EXPECT_EQ(name, "Ordelin.dat.unp") << "stayed behind";
        if (!Store->Loaded()) {
            EXPECT_TRUE(!View.Messages.empty() || !thrown.empty()) << "the user was told nothing";
        }
        if (!fired) {
            EXPECT_TRUE(Store->Loaded());
            break;
        }
        ++injected;
        Restart();
        EXPECT_EQ(Load(), "");
        EXPECT_TRUE(Store->Loaded());
        EXPECT_TRUE(View.Messages.empty());
    }
    RecordProperty("faults", injected);
    std::cout << "[ faults   ] first load, " << kind.Name << ": " << injected << " injected" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Kinds, LoadFaults, ::testing::ValuesIn(LoadFaultKinds), FaultKindName());

// What stands at the database's path keeps it from being read: it is left alone, and nothing is made.
TEST_F(StoreHarness, UnreadablePathIsLeftAloneAndSaid) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string message;
    };
    const std::string db = Db();
    const std::vector<Case> cases = {
        {"a folder in its place", [](const std::string& p) { fs::create_directories(p + "/inside"); },
         TaskMessages::FolderInPlace(db)},
        {"access denied", [](const std::string& p) { WriteFileBytes(p, DatabaseImage(RecordsImage(Table()))); },
         TaskMessages::Unreadable(db)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(db);
        c.make(db);
        const TreeSnapshot before = TreeWithoutLock();
        Restart();
        {
            // Running as root, a mode of 000 keeps nobody out: the refusal is injected at the open.
            FaultScope denied(1, EACCES, static_cast<unsigned>(FaultOp::Open));
            Store->LoadDatabase(db);
        }
        EXPECT_FALSE(Store->Loaded());
        EXPECT_EQ(View.Messages, std::vector<std::string>{c.message});
        EXPECT_EQ(TreeWithoutLock(), before);
        Store->SaveDatabase(db);
        EXPECT_EQ(TreeWithoutLock(), before);
    }
}

// A disk that fills while a load writes (the work file, or a new database) is told as a full disk, never
// as a damaged database, and leaves no partial work file; the database stays as it was.
TEST_F(StoreHarness, FullDiskDuringALoadIsToldAsSuch) {
    const std::string bytes = DatabaseImage(RecordsImage(Table()));
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing database" : "first start");
        int injected = 0;
        for (std::uint64_t n = 1;; ++n) {
            SCOPED_TRACE("write " + std::to_string(n));
            for (const std::string& name : OtherFiles()) fs::remove(Folder() + "/" + name);
            fs::remove(Db());
            if (existing) WriteFileBytes(Db(), bytes);
            Restart();
            std::string thrown;
            bool fired = false;
            {
                FaultScope full(n, ENOSPC, static_cast<unsigned>(FaultOp::Write));
                try {
                    Store->LoadDatabase(Db());
                } catch (const std::exception& e) {
                    thrown = e.what();
                }
                fired = FaultInjection::Fired();
            }
            if (!fired) break;
            EXPECT_EQ(thrown, "");
            EXPECT_TRUE(OtherFiles().empty()) << OtherFiles().front() << " stayed behind";
            if (existing) {
                EXPECT_EQ(ReadFileBytes(Db()), bytes);
            }
            if (!existing && fs::exists(Db())) {
                // Made before the disk filled: whole, with its one empty record.
                const auto records = OnDisk();
                ASSERT_TRUE(records.has_value());
                EXPECT_EQ(records->size(), 1u);
            }
            if (Store->Loaded()) {
                // The registry's writer falls back to plain entries after a failed compressed write.
                EXPECT_TRUE(View.Messages.empty());
                continue;
            }
            ++injected;
            EXPECT_EQ(View.Messages, std::vector<std::string>{TaskMessages::DiskFullOnLoad(Db())});
        }
        EXPECT_GT(injected, 0);
    }
}

}  // namespace

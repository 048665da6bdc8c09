// Saves in which one file operation fails as a real disk makes it fail: for every N, the Nth counted
// operation of the save (temporary file, open, each write, flush, close, move, folder flush) fails.
// Whatever fails, the database on disk is byte for byte the old one or the new one, the user hears of
// a failed save, no temporary file stays, and the next save puts the change on disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "ArchiveImage.h"
#include "StoreHarness.h"
#include "platform/FaultInjection.h"
#include "tests/support/FaultKind.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"

using namespace reliability;
using namespace testsupport;
using ordelin::platform::FaultInjection;
using ordelin::platform::FaultOp;
using ordelin::platform::FaultScope;

namespace {

// Each operation with the errors a disk really gives it.
const std::vector<FaultKind> SaveFaultKinds = {
    {"TempFileNoSpace", FaultOp::TempFile, ENOSPC},
    {"TempFileAccess", FaultOp::TempFile, EACCES},
    {"OpenAccess", FaultOp::Open, EACCES},
    {"OpenIo", FaultOp::Open, EIO},
    {"OpenNoSpace", FaultOp::Open, ENOSPC},
    {"WriteNoSpace", FaultOp::Write, ENOSPC},
    {"WriteIo", FaultOp::Write, EIO},
    // A write that reports success with its bytes changed (a disk or a network folder that garbles).
    {"WriteGarbled", FaultOp::Write, FaultInjection::Corrupt},
    {"FlushIo", FaultOp::Flush, EIO},
    {"FlushNoSpace", FaultOp::Flush, ENOSPC},
    {"CloseIo", FaultOp::Close, EIO},
    {"CloseNoSpace", FaultOp::Close, ENOSPC},
    {"MoveCrossDevice", FaultOp::Rename, EXDEV},
    {"MoveAccess", FaultOp::Rename, EACCES},
    {"MoveIo", FaultOp::Rename, EIO},
    {"FolderFlushIo", FaultOp::SyncDir, EIO},
};

std::vector<TTaskRecord> OldTable() {
    return {MakeRecord("P", "купить хлеб"), MakeRecord("P", "second", tsImportant), MakeRecord("Q", "other")};
}

// The change the save carries: one task edited, one marked done, one added.
void ChangeTable() {
    StoreText(TaskSlots[0], "купить хлеб и молоко");
    TaskSlots[1].Status = tsDone;
    TaskSlots[3] = MakeRecord("P", "a new task, long enough to change the size: " + std::string(200, 'x'));
}

class SaveFaults : public StoreHarness, public ::testing::WithParamInterface<FaultKind> {
protected:
    // Puts the old database on disk and loads it into a fresh store, then changes the table.
    void Prepare(const std::string& oldBytes) {
        WriteFileBytes(Db(), oldBytes);
        std::filesystem::remove(WorkFile());
        Restart();
        Store->LoadDatabase(Db());
        ASSERT_TRUE(Store->Loaded());
        ASSERT_EQ(Describe(LiveSlots()), Describe(OldTable()));
        ChangeTable();
        View.Messages.clear();
    }
};

TEST_P(SaveFaults, DatabaseIsOldOrNewAndNothingIsLost) {
    const FaultKind kind = GetParam();
    const std::string oldBytes = DatabaseImage(RecordsImage(OldTable()));

    // The save as it goes without a fault: the new bytes, and how many operations of this kind it does.
    Prepare(oldBytes);
    const std::vector<TTaskRecord> newTable = LiveSlots();
    std::uint64_t operations = 0;
    {
        FaultScope count(0, 0, static_cast<unsigned>(kind.Op));
        Store->SaveDatabase(Db());
        operations = FaultInjection::Count();
    }
    ASSERT_TRUE(View.Messages.empty());
    const std::string newBytes = ReadFileBytes(Db());
    ASSERT_NE(newBytes, oldBytes);
    if (kind.Op == FaultOp::Open || kind.Op == FaultOp::Write || kind.Op == FaultOp::Close) {
        EXPECT_GE(operations, 2u) << "the save should do this more than once";
    }
    ASSERT_GE(operations, 1u);

    int injected = 0;
    for (std::uint64_t n = 1;; ++n) {
        SCOPED_TRACE(std::string(kind.Name) + ", operation " + std::to_string(n));
        Prepare(oldBytes);
        bool fired = false;
        {
            FaultScope fault(n, kind.Error, static_cast<unsigned>(kind.Op));
            Store->SaveDatabase(Db());
            fired = FaultInjection::Fired();
        }
        const std::string onDisk = ReadFileBytes(Db());
        const bool isOld = onDisk == oldBytes;
        // A registry whose compressed form could not be written is written plain: the same new
        // database in its other form.
        const bool newPlain = onDisk.size() >= ZLBTrailerSize && TrailerOf(onDisk).RegistryCompressed == 0 &&
                              TrailerOf(newBytes).RegistryCompressed == 1;
        EXPECT_TRUE(isOld || onDisk == newBytes || newPlain) << "the database is neither the old nor the new one";
        const auto records = OnDisk();
        ASSERT_TRUE(records.has_value()) << "the database does not open";
        EXPECT_EQ(Describe(*records), Describe(isOld ? OldTable() : newTable));
        for (const std::string& name : OtherFiles())
            EXPECT_TRUE(name == "Ordelin.dat.unp" && !View.Messages.empty()) << name << " stayed behind";

        if (!fired) {
            EXPECT_FALSE(isOld);
            EXPECT_TRUE(View.Messages.empty());
            EXPECT_EQ(n, operations + 1);
            break;
        }
        ++injected;
        if (isOld) {
            EXPECT_EQ(View.Messages, std::vector<std::string>{TaskMessages::CannotOpenFile});
        }

        // The table still holds the change; saving again once the disk is well puts it on disk.
        View.Messages.clear();
        Store->SaveDatabase(Db());
        EXPECT_TRUE(View.Messages.empty());
        EXPECT_EQ(ReadFileBytes(Db()), newBytes);
        EXPECT_TRUE(OtherFiles().empty());
    }
    EXPECT_EQ(static_cast<std::uint64_t>(injected), operations);
    RecordProperty("faults", injected);
    std::cout << "[ faults   ] save, " << kind.Name << ": " << injected << " injected" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveFaults, ::testing::ValuesIn(SaveFaultKinds), FaultKindName());

}  // namespace

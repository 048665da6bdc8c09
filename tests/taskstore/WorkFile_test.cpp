// The work file: written from the live slots, read back record by record.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "taskstore/TWorkFileReader.h"
#include "taskstore/TaskFields.h"
#include "taskstore/WorkFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TaskRecordBytes.h"

namespace {

TTaskRecord Task(const std::string& program, const std::string& text, int date) {
    return testsupport::MakeRecord(program, text, tsActive, date);
}

// The vector is sized from RecordCount before any read, so ReadNext runs once for each whole
// record, and an empty file gives an empty vector without a read.
std::vector<TTaskRecord> ReadAll(const std::string& path) {
    TWorkFileReader reader(path);
    std::vector<TTaskRecord> out(static_cast<std::size_t>(reader.RecordCount()));
    for (TTaskRecord& record : out) reader.ReadNext(record);
    reader.Close();
    return out;
}

}  // namespace

class WorkFileTest : public ::testing::Test {
protected:
    // TaskSlots is a global that outlives each test, so it is reset on both sides: slots left by
    // an earlier test would change the file sizes expected here, and ours must not reach later
    // tests.
    void SetUp() override { TaskSlots.Reset(); }
    void TearDown() override { TaskSlots.Reset(); }
    testsupport::ScratchFolder Folder;
};

TEST_F(WorkFileTest, PathIsTheDatabasePathWithUnp) {
    EXPECT_EQ(WorkFilePath("/data/Ordelin.dat"), "/data/Ordelin.dat.unp");
}

TEST_F(WorkFileTest, SaveWritesExactlyTheLiveSlotsWholeAndInOrder) {
    TaskSlots[3] = Task("P", "first", 3);
    TaskSlots[4] = Task("P", "", 4);         // a name and no text: not live
    TaskSlots[10] = Task("", "orphan", 10);  // a text and no name: live
    TaskSlots[999] = Task("Q", "last", 999);
    std::memset(TaskSlots[999].Alignment, 0xEE, 3);  // written as the slot holds it

    const std::string path = Folder.File("w.unp");
    WriteLiveSlots(path, TaskSlots);
    // Slots 3, 10 and 999 are live and slot 4 is not, so 3 records of 368 bytes give 1104 bytes
    // with nothing before, between or after them.
    EXPECT_EQ(std::filesystem::file_size(path), 3u * 368u);

    const std::vector<TTaskRecord> read = ReadAll(path);
    ASSERT_EQ(read.size(), 3u);
    const int expected[] = {3, 10, 999};
    // Comparing all 368 bytes covers the alignment bytes set to 0xEE above, which a comparison
    // field by field would miss.
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(std::memcmp(&read[i], &TaskSlots[expected[i]], 368), 0) << "record " << i;
}

TEST_F(WorkFileTest, NoLiveSlotMakesAnEmptyFileThatHoldsNoRecord) {
    const std::string path = Folder.File("w.unp");
    Folder.Write("w.unp", std::string(50, 'x'));  // an old file is truncated
    WriteLiveSlots(path, TaskSlots);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_TRUE(ReadAll(path).empty());
}

TEST_F(WorkFileTest, TrailingPieceShorterThanARecordIsNeverRead) {
    struct Case {
        std::size_t Bytes;
        std::int64_t Records;
    };
    // The count is the file size divided by 368, rounded down: 3 * 368 + 100 is 1204 bytes, which
    // gives 3 records and a piece of 100 bytes that is not counted. The last row shows that the
    // count does not stop at a thousand.
    const Case cases[] = {{0, 0}, {367, 0}, {368, 1}, {3 * 368 + 100, 3}, {1001 * 368, 1001}};
    for (const Case& c : cases) {
        Folder.Write("w.unp", std::string(c.Bytes, '\0'));
        TWorkFileReader reader(Folder.File("w.unp"));
        EXPECT_EQ(reader.RecordCount(), c.Records) << c.Bytes << " bytes";
    }
}

TEST_F(WorkFileTest, SingleRecordIsOneWholeImage) {
    // With no name and no text this record would not count as a live slot, yet WriteSingleRecord
    // must still write it in full.
    TTaskRecord record = Task("", "", 0);
    const std::string path = Folder.File("new.unp");
    WriteSingleRecord(path, record);
    const std::vector<TTaskRecord> read = ReadAll(path);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(std::memcmp(&read[0], &record, 368), 0);
}

TEST_F(WorkFileTest, MissingFileThrowsTheFileLayerError) {
    EXPECT_THROW(TWorkFileReader(Folder.File("none.unp")), std::runtime_error);
}

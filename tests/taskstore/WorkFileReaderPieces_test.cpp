// The work file read in pieces of many records: every record whole and in file order across the
// pieces, and a file that ends early yields the records before the cut, then fails where a direct
// read of each record would have failed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/ScratchFolder.h"
#include "taskstore/TWorkFileReader.h"

namespace {

// Record i: every byte (i * 7 + offset) mod 251, so no two records and no two offsets look alike.
std::string Records(int count) {
    std::string bytes(static_cast<std::size_t>(count) * TaskRecordSize, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>((k / TaskRecordSize * 7 + k % TaskRecordSize) % 251);
    return bytes;
}

bool IsRecord(const TTaskRecord& record, const std::string& bytes, int i) {
    return std::memcmp(&record, bytes.data() + static_cast<std::size_t>(i) * TaskRecordSize, TaskRecordSize) == 0;
}

}  // namespace

TEST(WorkFileReaderPieces, EveryRecordInOrderAndNothingBehindTheWholeRecords) {
    testsupport::ScratchFolder folder;
    const std::string bytes = Records(700);  // pieces of 256, 256 and 188 records
    folder.Write("w.unp", bytes + std::string(100, 'z'));
    TWorkFileReader reader(folder.File("w.unp"));
    ASSERT_EQ(reader.RecordCount(), 700);
    TTaskRecord record;
    for (int i = 0; i < 700; ++i) {
        reader.ReadNext(record);
        ASSERT_TRUE(IsRecord(record, bytes, i)) << "record " << i;
    }
    // One more record than there are: the 100 bytes behind them, and the error.
    std::memset(&record, 0xAB, sizeof record);
    EXPECT_THROW(reader.ReadNext(record), std::runtime_error);
    const auto* raw = reinterpret_cast<const unsigned char*>(&record);
    EXPECT_EQ(raw[0], 'z');
    EXPECT_EQ(raw[99], 'z');
    EXPECT_EQ(raw[100], 0xAB);
}

TEST(WorkFileReaderPieces, FileCutAfterOpeningEndsInsideTheRecordAtTheCut) {
#ifdef _WIN32
    GTEST_SKIP() << "the reader shuts writers out on Windows, so the file cannot be cut while it reads";
#endif
    testsupport::ScratchFolder folder;
    const std::string bytes = Records(700);
    folder.Write("w.unp", bytes);
    TWorkFileReader reader(folder.File("w.unp"));
    ASSERT_EQ(reader.RecordCount(), 700);
    // Cut into record 300, which lies in the second piece, before anything is read.
    std::filesystem::resize_file(folder.File("w.unp"), 300 * TaskRecordSize + 184);
    TTaskRecord record;
    for (int i = 0; i < 300; ++i) {
        reader.ReadNext(record);
        ASSERT_TRUE(IsRecord(record, bytes, i)) << "record " << i;
    }
    std::memset(&record, 0xAB, sizeof record);
    EXPECT_THROW(reader.ReadNext(record), std::runtime_error);
    const auto* raw = reinterpret_cast<const unsigned char*>(&record);
    EXPECT_EQ(std::memcmp(raw, bytes.data() + 300 * TaskRecordSize, 184), 0) << "the bytes before the cut";
    EXPECT_EQ(raw[184], 0xAB) << "and nothing after them";
    EXPECT_THROW(reader.ReadNext(record), std::runtime_error);
}

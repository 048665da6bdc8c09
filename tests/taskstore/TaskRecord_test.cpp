// The task record's stored image, its text fields and the slot table's tests.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "taskstore/TaskFields.h"
#include "taskstore/TaskSlots.h"

namespace {

// Copies the record's raw memory, so comparisons see every stored byte, those behind the text
// lengths too. The memcpy reads 368 bytes whatever the struct's size is, so a layout change has to
// be matched here and in the hand-made image.
std::array<unsigned char, 368> ImageOf(const TTaskRecord& record) {
    std::array<unsigned char, 368> image{};
    std::memcpy(image.data(), &record, image.size());
    return image;
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(TaskRecordImage, MatchesAHandMadeImageByteForByte) {
    // 1 March 2024 is day 45352, the double 0x40E6250000000000, stored little-endian.
    std::array<unsigned char, 368> expected{};
    // Each text field is one length byte followed by its characters. The name has its length at 0
    // and up to 99 characters at 1 to 99; the text has its length at 100 and up to 255 characters
    // at 101 to 355. That puts the status at 356, and the date fills 360 to 367.
    expected[0] = 3;
    expected[1] = 'A';
    expected[2] = 'b';
    expected[3] = 0xC0;  // "А", Cyrillic capital A, in code page 1251
    expected[100] = 2;
    expected[101] = '\r';
    expected[102] = '\n';
    expected[356] = 5;
    const unsigned char date[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x25, 0xE6, 0x40};
    std::memcpy(&expected[360], date, 8);

    TTaskRecord record{};
    // Four UTF-8 bytes go in, but the Cyrillic letter's two bytes become one stored byte, hence
    // the length 3 in the image.
    StoreProgramName(record, "Ab\xD0\x90");
    StoreText(record, "\r\n");
    record.Status = tsDone;
    record.Date = 45352.0;
    EXPECT_EQ(ImageOf(record), expected);

    // And the other way: the hand-made image reads back as the same fields.
    TTaskRecord read;
    // The record is left uninitialised on purpose: the copy must supply everything the four checks
    // below read.
    std::memcpy(&read, expected.data(), expected.size());
    EXPECT_EQ(ProgramNameOf(read), "Ab\xD0\x90");
    EXPECT_EQ(TextOf(read), "\r\n");
    EXPECT_EQ(read.Status, 5);
    EXPECT_EQ(read.Date, 45352.0);
}

// StoredLength counts characters of code page 1251, one byte each, not the bytes of the UTF-8
// input.
struct CutCase {
    const char* Label;
    std::string Utf8;
    std::size_t StoredLength;
};

// Two fixture classes, because each parameterised suite gets its own value list: the name is cut
// at 99, the text at 255.
class ProgramNameCut : public ::testing::TestWithParam<CutCase> {};
class TextCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(ProgramNameCut, KeepsTheFirst99StoredCharacters) {
    const CutCase& c = GetParam();
    TTaskRecord record{};
    // The fill also sets the length byte to 0x5A, which is 90, so even the empty name passes only
    // if the store writes its length.
    std::memset(&record, 0x5A, sizeof record);  // the bytes behind the length must not matter
    StoreProgramName(record, c.Utf8);
    EXPECT_EQ(record.ProgramName.Length, c.StoredLength);
    // What is kept is the start of the value, converted.
    const std::string kept = ProgramNameOf(record);
    // Compares only as many bytes as were kept. For 120 Cyrillic letters that is 99 letters or 198
    // bytes, which must equal the first 198 of the 240 given; a cut inside a letter would not
    // match.
    EXPECT_EQ(c.Utf8.compare(0, kept.size(), kept), 0);
}

TEST_P(TextCut, KeepsTheFirst255StoredCharacters) {
    const CutCase& c = GetParam();
    TTaskRecord record{};
    StoreText(record, c.Utf8);
    // 255 is also the largest count the single length byte can hold, so a longer text must be cut
    // before its length is stored.
    EXPECT_EQ(record.Text.Length, c.StoredLength);
    const std::string kept = TextOf(record);
    EXPECT_EQ(c.Utf8.compare(0, kept.size(), kept), 0);
}

// The values sit on both sides of the limit: 99 fits exactly, 120 is cut. The labels become test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, ProgramNameCut,
                         ::testing::Values(CutCase{"Empty", "", 0}, CutCase{"Latin99", std::string(99, 'n'), 99},
                                           CutCase{"Latin120", std::string(120, 'n'), 99},
                                           // 120 Cyrillic letters are 240 UTF-8 bytes but 120 stored characters.
                                           CutCase{"Cyrillic120", Repeat("\xD0\xAF", 120), 99},
                                           CutCase{"Cyrillic60", Repeat("\xD0\xAF", 60), 60}),
                         [](const auto& info) { return std::string(info.param.Label); });

INSTANTIATE_TEST_SUITE_P(Values, TextCut,
                         ::testing::Values(CutCase{"Latin255", std::string(255, 't'), 255},
                                           CutCase{"Latin300", std::string(300, 't'), 255},
                                           CutCase{"Cyrillic200", Repeat("\xD1\x8E", 200), 200},
                                           CutCase{"Cyrillic300", Repeat("\xD1\x8E", 300), 255},
                                           CutCase{"LineBreaks", "a\r\nb", 4}),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(TaskRecordFields, CharacterCodePage1251LacksIsStoredAsOneQuestionMark) {
    TTaskRecord record{};
    StoreText(record, "x\xE4\xB8\xADy\xE2\x82\xAC");  // a CJK character, then the euro sign it has
    // Eight UTF-8 bytes become four stored characters: x, the question mark, y and the euro sign.
    EXPECT_EQ(record.Text.Length, 4);
    EXPECT_EQ(TextOf(record), "x?y\xE2\x82\xAC");
    StoreProgramName(record, std::string(120, 'a') + "\xE4\xB8\xAD");
    EXPECT_EQ(record.ProgramName.Length, 99);
}

TEST(TaskSlotTests, FreeAndLiveAreIndependent) {
    struct Case {
        const char* Program;
        const char* Text;
        bool Free;
        bool Live;
    };
    // Free follows from an empty program name alone and live from a non-empty text alone, so all
    // four combinations occur, including a slot that is both.
    const Case cases[] = {
        {"", "", true, false},
        {"P", "", false, false},
        {"", "T", true, true},
        {"P", "T", false, true},
    };
    for (const Case& c : cases) {
        TTaskRecord record{};
        StoreProgramName(record, c.Program);
        StoreText(record, c.Text);
        EXPECT_EQ(IsFreeSlot(record), c.Free) << c.Program << "/" << c.Text;
        EXPECT_EQ(IsLiveSlot(record), c.Live) << c.Program << "/" << c.Text;
    }
}

TEST(TaskSlotTests, EmptyingKeepsTheDateAndTheInsignificantBytes) {
    TTaskRecord record;
    // A non-zero fill makes any byte that emptying wrongly clears show up in the comparison.
    std::memset(&record, 0x33, sizeof record);
    StoreProgramName(record, "P");
    StoreText(record, "T");
    record.Status = tsDone;
    record.Date = 45000.0;
    const auto before = ImageOf(record);

    EmptySlot(record);
    const auto after = ImageOf(record);
    EXPECT_EQ(after[0], 0);
    EXPECT_EQ(after[100], 0);
    EXPECT_EQ(after[356], tsActive);
    // Only the two lengths and the status may change. The old characters, such as the P at byte 1
    // and the T at byte 101, stay in place behind a zero length.
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i == 0 || i == 100 || i == 356) continue;
        EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
}

class SlotTableTest : public ::testing::Test {
protected:
    // The table is a global shared by the tests of this program, so it is cleared before and after
    // each one.
    void SetUp() override { TaskSlots.Reset(); }
    void TearDown() override { TaskSlots.Reset(); }
};

TEST_F(SlotTableTest, StartsAllZero) {
    // SetUp has already reset the table, so a slot is dirtied first to give this second reset
    // something to clear.
    TaskSlots[17].Date = 1.0;
    TaskSlots.Reset();
    const TTaskRecord zero{};
    for (const TTaskRecord& slot : TaskSlots) ASSERT_EQ(std::memcmp(&slot, &zero, sizeof zero), 0);
}

TEST_F(SlotTableTest, FirstFreeIsTheLowestSlotWithoutAProgramName) {
    EXPECT_EQ(TaskSlots.FirstFree(), 0);
    for (int i = 0; i < 5; ++i) StoreProgramName(TaskSlots[i], "P");
    StoreText(TaskSlots[7], "orphan text");  // live but free: the add may take it
    EXPECT_EQ(TaskSlots.FirstFree(), 5);
    StoreProgramName(TaskSlots[5], "P");
    StoreProgramName(TaskSlots[6], "P");
    EXPECT_EQ(TaskSlots.FirstFree(), 7);
    for (int i = 0; i < TTaskSlots::Count; ++i) StoreProgramName(TaskSlots[i], "P");
    // With every slot named there is no free one, and the answer is -1 rather than an index.
    EXPECT_EQ(TaskSlots.FirstFree(), -1);
}

TEST_F(SlotTableTest, EmptyAllEmptiesEverySlotAndKeepsDates) {
    for (int i = 0; i < TTaskSlots::Count; ++i) {
        StoreProgramName(TaskSlots[i], "P");
        StoreText(TaskSlots[i], "T");
        TaskSlots[i].Status = tsImportant;
        // Each slot gets its own number as its date, so a date cleared or moved to another slot is
        // noticed.
        TaskSlots[i].Date = i;
    }
    TaskSlots.EmptyAll();
    for (int i = 0; i < TTaskSlots::Count; ++i) {
        ASSERT_TRUE(IsFreeSlot(TaskSlots[i]));
        ASSERT_FALSE(IsLiveSlot(TaskSlots[i]));
        ASSERT_EQ(TaskSlots[i].Status, tsActive);
        ASSERT_EQ(TaskSlots[i].Date, i);
    }
}

TEST_F(SlotTableTest, IndexOutsideTheTableThrows) {
    EXPECT_THROW(TaskSlots[-1], std::out_of_range);
    EXPECT_THROW(TaskSlots[TTaskSlots::Count], std::out_of_range);
}

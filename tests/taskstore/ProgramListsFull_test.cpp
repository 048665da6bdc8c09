// The program lists of a load on a full table: every name once, in first-record order, however many
// programs the tasks name, and the same again on every later load.
#include "tests/support/StoreFixture.h"

class ProgramListsFullTest : public StoreFixture {};

TEST_F(ProgramListsFullTest, EveryDistinctNameOnceInFirstRecordOrderOnEveryLoad) {
    // 1000 records over 600 programs: the first 600 records name a new program each, the rest repeat
    // them in reverse; names that differ only in case or a trailing space are programs of their own.
    std::vector<TTaskRecord> records;
    std::vector<std::string> expected;
    for (int i = 0; i < TTaskSlots::Count; ++i) {
        std::string program;
        if (i < 598) {
            program = "Программа " + std::to_string(i);
            expected.push_back(program);
        } else if (i == 598) {
            program = "программа 0";
            expected.push_back(program);
        } else if (i == 599) {
            program = "Программа 0 ";
            expected.push_back(program);
        } else if (i % 50 == 0) {
            program = "";  // no program: loaded, never listed
        } else {
            program = "Программа " + std::to_string((TTaskSlots::Count - 1 - i) % 598);
        }
        records.push_back(Task(program, "задача " + std::to_string(i)));
    }
    WriteDatabase(records);
    View.Name = "Программа 7";
    for (int load = 0; load < 2; ++load) {
        Store.LoadDatabase(Db());
        ASSERT_TRUE(Store.Loaded()) << load;
        EXPECT_EQ(View.NameItems, expected) << load;
        EXPECT_EQ(View.ToItems, expected) << load;
        // Record 7 and its one repeat, record 992 ((999 - 992) % 598 == 7).
        EXPECT_EQ(View.Items.size(), 2u) << load;
        EXPECT_EQ(View.Status, "Для программы \"Программа 7\" 2 заданий") << load;
    }
}

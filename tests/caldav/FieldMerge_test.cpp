// The field merge, one row each: the last synced copy, Ordelin's task, the server's, and what both sides
// must hold afterwards.
#include <gtest/gtest.h>

#include <ostream>

#include "taskstore/caldav/FieldMerge.h"

namespace {

using caldav::TSyncFields;

// One merge of three versions of a task. In the rows below, ChangesLocal is true exactly where
// Merged differs from Local, and ChangesServer exactly where Merged differs from Server, so both
// can be true at once. Conflict is set only where both sides moved the same field to different
// values.
struct Row {
    const char* Name;
    TSyncFields Base, Local, Server;
    TSyncFields Merged;
    bool ChangesLocal, ChangesServer, Conflict;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Row; a
// failure then prints the row's name instead of its raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.Name; }

const TSyncFields B{"Работа", "Позвонить\r\nв среду", tsActive};

// Takes the fields by value, so B stays as it is for the other rows. A null pointer or a negative
// status keeps the field: With(B, nullptr, "Написать", -1) changes the text alone.
TSyncFields With(TSyncFields f, const char* program, const char* text, int status) {
    if (program) f.Program = program;
    if (text) f.Text = text;
    if (status >= 0) f.Status = static_cast<std::uint8_t>(status);
    return f;
}

class FieldMergeTest : public ::testing::TestWithParam<Row> {};

TEST_P(FieldMergeTest, TakesEachFieldFromTheSideThatChangedIt) {
    const Row& row = GetParam();
    // The order of arguments matters: in a conflict the local value wins. With local tsDone and
    // server tsCancelled the row expects tsDone, and swapping the two sides would give
    // tsCancelled.
    const caldav::TFieldMerge m = caldav::MergeFields(row.Base, row.Local, row.Server);
    EXPECT_EQ(m.Merged.Program, row.Merged.Program);
    EXPECT_EQ(m.Merged.Text, row.Merged.Text);
    EXPECT_EQ(m.Merged.Status, row.Merged.Status);
    EXPECT_EQ(m.ChangesLocal, row.ChangesLocal);
    EXPECT_EQ(m.ChangesServer, row.ChangesServer);
    EXPECT_EQ(m.Conflict, row.Conflict);
}

// In "both kept" the text differs from the base only on the server and the status only locally, so
// each is taken from its own side and both sides need a write. In the last row only the base
// differs, so neither side is written.
INSTANTIATE_TEST_SUITE_P(
    Rows, FieldMergeTest,
    ::testing::Values(Row{"nothing changed", B, B, B, B, false, false, false},
                      Row{"phone completed", B, B, With(B, nullptr, nullptr, tsDone), With(B, nullptr, nullptr, tsDone),
                          true, false, false},
                      Row{"Ordelin cancelled", B, With(B, nullptr, nullptr, tsCancelled), B,
                          With(B, nullptr, nullptr, tsCancelled), false, true, false},
                      Row{"phone text, Ordelin status: both kept", B, With(B, nullptr, nullptr, tsImportant),
                          With(B, nullptr, "Позвонить в четверг", -1),
                          With(B, nullptr, "Позвонить в четверг", tsImportant), true, true, false},
                      Row{"phone program, Ordelin text", B, With(B, nullptr, "Написать", -1),
                          With(B, "Дом", nullptr, -1), With(B, "Дом", "Написать", -1), true, true, false},
                      Row{"same change on both sides", B, With(B, nullptr, nullptr, tsDone),
                          With(B, nullptr, nullptr, tsDone), With(B, nullptr, nullptr, tsDone), false, false, false},
                      Row{"same field changed differently: Ordelin's value, named", B,
                          With(B, nullptr, nullptr, tsDone), With(B, nullptr, nullptr, tsCancelled),
                          With(B, nullptr, nullptr, tsDone), false, true, true},
                      Row{"conflict in one field, a clean change in another", B, With(B, nullptr, "А", tsDone),
                          With(B, nullptr, "Б", -1), With(B, nullptr, "А", tsDone), false, true, true},
                      Row{"phone changed back to what Ordelin holds", With(B, nullptr, nullptr, tsDone), B, B, B, false,
                          false, false}),
    [](const ::testing::TestParamInfo<Row>& info) {
        // gtest accepts only letters, digits and underscores in a parameter name, and no two may
        // be equal. Rows whose names differ only in punctuation would collide here.
        std::string name;
        for (const char* p = info.param.Name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

}  // namespace

// Export, then import into an empty table: the same tasks, byte for byte, in every format.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "AwkwardTasks.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/TaskImport.h"

namespace {

constexpr int Today = 45500;
// An import stores no task without a program: those the file gives none take the one named for it.
const std::string ImportProgram = "Импорт";

// One row of the format table. Separator goes into the export options only; the reader is never
// told it, so the semicolon and tab rows also prove that CSV reading finds the separator from the
// data.
struct TFormatCase {
    const char* Name;
    TTaskFormat Format;
    char Separator;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TFormatCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const TFormatCase& c, std::ostream* os) { *os << c.Name; }

class RoundTrip : public ::testing::TestWithParam<TFormatCase> {
protected:
    // Exports from, imports into a new empty table, and returns that table.
    std::unique_ptr<TTaskSlots> ExportImport(const TTaskSlots& from, TExportResult* exported = nullptr) {
        TExportOptions options;
        options.Format = GetParam().Format;
        options.Separator = GetParam().Separator;
        options.Today = Today;
        const TExportResult result = ExportTasks(from, options);
        if (exported) *exported = result;
        const TTaskFile file = ReadTaskFile(result.Data, GetParam().Format);
        EXPECT_EQ(file.Error, feNone) << FileErrorText(file);
        auto to = std::make_unique<TTaskSlots>();
        const TImportPlan plan = PlanImport(*to, file.Items, Today, ImportProgram);
        for (const auto& r : plan.Refused) ADD_FAILURE() << RefusedText(r);
        EXPECT_TRUE(plan.Skipped.empty());
        ApplyImportPlan(*to, plan);
        return to;
    }
};

TEST_P(RoundTrip, AwkwardTasksComeBackUnchanged) {
    const std::vector<TAwkwardTask> tasks = AwkwardTasks();
    auto from = std::make_unique<TTaskSlots>();
    FillSlots(*from, tasks);
    TExportResult exported;
    const auto to = ExportImport(*from, &exported);
    EXPECT_EQ(exported.Count, static_cast<int>(tasks.size()));
    EXPECT_TRUE(exported.Notes.empty());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        SCOPED_TRACE(tasks[i].Name);
        const TTaskRecord& a = (*from)[static_cast<int>(i)];
        const TTaskRecord& b = (*to)[static_cast<int>(i)];
        EXPECT_EQ(ProgramNameOf(b), tasks[i].Program.empty() ? ImportProgram : ProgramNameOf(a));
        EXPECT_EQ(b.Text.View(), a.Text.View());
        EXPECT_EQ(+b.Status, +a.Status);
        EXPECT_EQ(b.Date, a.Date);
    }
    EXPECT_FALSE(IsLiveSlot((*to)[static_cast<int>(tasks.size())]));
}

// A database from elsewhere may hold any status byte; every one of them comes back.
TEST_P(RoundTrip, EveryStatusByteComesBack) {
    auto from = std::make_unique<TTaskSlots>();
    // Slot s holds status s, so 0 to 255 fill the first 256 slots and the cast below never wraps.
    for (int s = 0; s < 256; ++s) {
        TTaskRecord& slot = (*from)[s];
        StoreProgramName(slot, "Склад");
        StoreText(slot, "состояние " + std::to_string(s));
        slot.Status = static_cast<std::uint8_t>(s);
        slot.Date = 45000;
    }
    const auto to = ExportImport(*from);
    for (int s = 0; s < 256; ++s) {
        EXPECT_EQ(+(*to)[s].Status, s);
        EXPECT_EQ((*to)[s].Text.View(), (*from)[s].Text.View());
    }
}

// Only live slots are tasks; the gaps between them close up, as after a save and a load.
TEST_P(RoundTrip, OnlyLiveSlotsTravelAndCloseUp) {
    auto from = std::make_unique<TTaskSlots>();
    StoreProgramName((*from)[3], "Склад");
    StoreText((*from)[3], "третий");
    (*from)[3].Date = 45000;
    StoreProgramName((*from)[5], "Склад");  // a name without a text is no task
    StoreText((*from)[999], "последний, без программы");
    (*from)[999].Date = 45001;
    const auto to = ExportImport(*from);
    EXPECT_EQ((*to)[0].Text.View(), (*from)[3].Text.View());
    EXPECT_EQ((*to)[1].Text.View(), (*from)[999].Text.View());
    EXPECT_EQ(ProgramNameOf((*to)[1]), ImportProgram);
    EXPECT_FALSE(IsLiveSlot((*to)[2]));
}

// A full table travels whole, and importing the same file again adds nothing.
TEST_P(RoundTrip, FullTableAndASecondImportAddsNothing) {
    auto from = std::make_unique<TTaskSlots>();
    for (int i = 0; i < TTaskSlots::Count; ++i) {
        // Seven program names repeat over the table, while the number in the text keeps the tasks
        // distinct. Otherwise the import would count some of them as duplicates.
        StoreProgramName((*from)[i], "Программа " + std::to_string(i % 7));
        StoreText((*from)[i], "задание номер " + std::to_string(i));
        (*from)[i].Status = static_cast<std::uint8_t>(i % 3 == 0 ? tsDone : tsActive);
        (*from)[i].Date = 44000 + i;
    }
    const auto to = ExportImport(*from);
    for (int i = 0; i < TTaskSlots::Count; ++i) {
        // Compares the bytes of the record that lie before Alignment, so leftovers in a text
        // buffer would count as a difference too. Alignment itself is left out, and Date is
        // checked on its own. ASSERT stops at the first bad slot instead of reporting up to a
        // thousand.
        ASSERT_EQ(std::memcmp(&(*to)[i], &(*from)[i], offsetof(TTaskRecord, Alignment)), 0) << i;
        ASSERT_EQ((*to)[i].Date, (*from)[i].Date) << i;
    }

    TExportOptions options;
    options.Format = GetParam().Format;
    options.Separator = GetParam().Separator;
    const TTaskFile again = ReadTaskFile(ExportTasks(*from, options).Data, GetParam().Format);
    // This time the plan is made against the table that already holds these tasks. It has no free
    // slot left, yet the items must come out as skipped duplicates and not as refused.
    const TImportPlan plan = PlanImport(*to, again.Items, Today);
    EXPECT_TRUE(plan.Added.empty());
    EXPECT_TRUE(plan.Refused.empty());
    EXPECT_EQ(plan.Skipped.size(), 1000u);
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Values(TFormatCase{"Csv", tfCsv, ','}, TFormatCase{"CsvSemicolon", tfCsv, ';'},
                                           TFormatCase{"CsvTab", tfCsv, '\t'}, TFormatCase{"Json", tfJson, ','},
                                           TFormatCase{"TodoTxt", tfTodoTxt, ','},
                                           TFormatCase{"ICalendar", tfICalendar, ','},
                                           TFormatCase{"Taskwarrior", tfTaskwarrior, ','}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Lone CR and LF, and other control characters, come from foreign files only. CSV, JSON and todo.txt
// carry them exactly; iCalendar cannot, and says so for each task it changes.
TEST(RoundTripControls, ExactWhereTheFormatAllowsReportedWhereNot) {
    auto from = std::make_unique<TTaskSlots>();
    // The text with a NUL needs its length spelled out, since a plain literal would end at the
    // NUL: 8 bytes of Cyrillic UTF-8, the NUL and 8 more bytes make 17.
    const std::string texts[] = {std::string("одинокий\nперевод"), std::string("одинокий\rвозврат"),
                                 std::string("ноль\0байт", 17), std::string("\x01\x1f\x7f конец")};
    for (int i = 0; i < 4; ++i) {
        // Slot 3 has control characters in both program and text, but the iCalendar branch below
        // still expects a single note for it.
        StoreProgramName((*from)[i], i == 3 ? "про\x02грамма" : "Склад");
        StoreText((*from)[i], texts[i]);
        (*from)[i].Date = 45000;
    }
    for (TTaskFormat format : {tfCsv, tfJson, tfTodoTxt, tfICalendar}) {
        SCOPED_TRACE(TaskFormatName(format));
        TExportOptions options;
        options.Format = format;
        const TExportResult result = ExportTasks(*from, options);
        const TTaskFile file = ReadTaskFile(result.Data, format);
        ASSERT_EQ(file.Error, feNone);
        // Fatal on purpose: the checks below index four items and would read past the end of a
        // shorter vector.
        ASSERT_EQ(file.Items.size(), 4u);
        if (format != tfICalendar) {
            EXPECT_TRUE(result.Notes.empty());
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(file.Items[static_cast<std::size_t>(i)].Text, TextOf((*from)[i]));
                EXPECT_EQ(file.Items[static_cast<std::size_t>(i)].Program, ProgramNameOf((*from)[i]));
            }
        } else {
            ASSERT_EQ(result.Notes.size(), 4u);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(result.Notes[static_cast<std::size_t>(i)].Slot, i);
                EXPECT_EQ(result.Notes[static_cast<std::size_t>(i)].Kind, enTextChanged);
            }
            // In iCalendar a lone LF or CR comes back as CR LF, and the other control characters
            // are dropped. The space after the dropped ones in the last text stays.
            EXPECT_EQ(file.Items[0].Text, "одинокий\r\nперевод");
            EXPECT_EQ(file.Items[1].Text, "одинокий\r\nвозврат");
            EXPECT_EQ(file.Items[2].Text, "нольбайт");
            EXPECT_EQ(file.Items[3].Text, " конец");
            EXPECT_EQ(file.Items[3].Program, "программа");
        }
    }
}

// A stored date with no calendar date is written without one (and said so); the import dates it today.
TEST(RoundTripDates, ADateOutsideTheCalendarIsReportedAndImportedAsToday) {
    auto from = std::make_unique<TTaskSlots>();
    StoreProgramName((*from)[0], "Склад");
    StoreText((*from)[0], "xylophone (1) 2024-01-01 дата потеряна");
    (*from)[0].Date = 1e300;
    StoreProgramName((*from)[1], "Склад");
    StoreText((*from)[1], "дата с временем");
    (*from)[1].Date = 45000.75;  // only whole days travel, as the window shows them
    for (TTaskFormat format : {tfCsv, tfJson, tfTodoTxt, tfICalendar}) {
        SCOPED_TRACE(TaskFormatName(format));
        TExportOptions options;
        options.Format = format;
        options.Today = Today;
        const TExportResult result = ExportTasks(*from, options);
        // One note for two tasks: losing the time of day from 45000.75 is not reported, while
        // 1e300 in slot 0 is.
        ASSERT_EQ(result.Notes.size(), 1u);
        EXPECT_EQ(result.Notes[0].Kind, enNoDate);
        EXPECT_EQ(result.Notes[0].Slot, 0);
        const TTaskFile file = ReadTaskFile(result.Data, format);
        ASSERT_EQ(file.Items.size(), 2u);
        EXPECT_EQ(file.Items[0].Text, TextOf((*from)[0]));
        auto to = std::make_unique<TTaskSlots>();
        const TImportPlan plan = PlanImport(*to, file.Items, Today);
        ASSERT_EQ(plan.Added.size(), 2u);
        // The undated item takes the Today given to the plan, 45500, and the second keeps its
        // whole day, 45000.
        EXPECT_EQ(plan.Added[0].Record.Date, Today);
        EXPECT_EQ(plan.Added[1].Record.Date, 45000);
    }
}

}  // namespace

// The server's VTODO as Ordelin reads and edits it: the status and the text both ways, and everything
// Ordelin does not store still there, unchanged, after an edit.
#include <gtest/gtest.h>

#include <string>

#include "taskstore/caldav/TVTodo.h"

namespace {

using caldav::TSyncFields;
using caldav::TVTodo;

// Wraps the given lines in the smallest calendar with one task. Each line passed in must end with
// its own "\r\n", since END:VTODO follows directly; an empty string gives a task with just a UID
// and a DTSTAMP.
std::string Calendar(const std::string& todoLines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VTODO\r\nUID:u-1\r\n"
           "DTSTAMP:20240301T100000Z\r\n" +
           todoLines + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

// What a phone leaves in a task once it has a due date, a weekly repeat, an alarm and two categories.
const std::string PhoneTask = Calendar(
    "SUMMARY:Позвонить\r\nDESCRIPTION:Позвонить\\nв среду\r\nCATEGORIES:Работа,Звонки\r\nSTATUS:NEEDS-ACTION\r\n"
    "PRIORITY:7\r\nDUE;VALUE=DATE:20240308\r\nRRULE:FREQ=WEEKLY;BYDAY=FR\r\nX-APPLE-SORT-ORDER:12\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Напомнить\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n");

// Every line of the serialized calendar that is not one Ordelin may set.
std::vector<std::string> ForeignLines(const std::string& ics) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    bool inAlarm = false;
    while (pos < ics.size()) {
        std::size_t end = ics.find("\r\n", pos);
        // A last line without a line break runs to the end of the text; pos then lands past the
        // end and the loop stops.
        if (end == std::string::npos) end = ics.size();
        const std::string line = ics.substr(pos, end - pos);
        pos = end + 2;
        // Inside an alarm nothing belongs to Ordelin: the alarm's DESCRIPTION is kept in the
        // result, while the task's own is left out.
        if (line == "BEGIN:VALARM") inAlarm = true;
        if (line == "END:VALARM") inAlarm = false;
        static const char* ours[] = {"SUMMARY",       "DESCRIPTION", "STATUS",  "DTSTAMP",
                                     "LAST-MODIFIED", "COMPLETED",   "PRIORITY"};
        bool own = false;
        // The name must be followed by a colon or by a semicolon, which starts parameters, so a
        // longer property name that merely begins the same way stays foreign.
        for (const char* p : ours)
            if (!inAlarm && (line.starts_with(std::string(p) + ":") || line.starts_with(std::string(p) + ";")))
                own = true;
        // The first category is Ordelin's; the line is compared by what follows it.
        if (!own) out.push_back(line);
    }
    return out;
}

// The program is the first of the two categories. The description already begins with the summary,
// so the summary is not put in front a second time, and the alarm's own description does not leak
// into the text.
TEST(VTodo, ReadsThePhonesTask) {
    const auto todo = TVTodo::Parse(PhoneTask);
    ASSERT_TRUE(todo);
    EXPECT_EQ(todo->Uid(), "u-1");
    const TSyncFields f = todo->Fields();
    EXPECT_EQ(f.Program, "Работа");
    EXPECT_EQ(f.Text, "Позвонить\r\nв среду");
    EXPECT_EQ(f.Status, tsActive) << "priority 7 is not important";
}

TEST(VTodo, AnEditKeepsEverythingOrdelinDoesNotStore) {
    // The text to compare with goes through the parser and the writer too, so whatever the writer
    // does to layout or order is the same on both sides and only the edit can make a difference.
    const std::string before = TVTodo::Parse(PhoneTask)->Text();
    for (const int status : {tsDone, tsCancelled, tsImportant, tsActive}) {
        SCOPED_TRACE(status);
        // Parsed afresh for each status, so no edit builds on the one before.
        auto todo = TVTodo::Parse(PhoneTask);
        TSyncFields f = todo->Fields();
        f.Status = static_cast<std::uint8_t>(status);
        f.Text = "Позвонить Ивану\r\nв пятницу";
        todo->Apply(f);
        const std::string after = todo->Text();
        EXPECT_EQ(ForeignLines(after), ForeignLines(before)) << after;
        const auto again = TVTodo::Parse(after);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Fields(), f);
        // The comparison above can't see a line that Parse itself drops, since it would be missing
        // from both sides. These checks look for the phone's values directly.
        EXPECT_NE(after.find("DUE;VALUE=DATE:20240308"), std::string::npos);
        EXPECT_NE(after.find("RRULE:FREQ=WEEKLY;BYDAY=FR"), std::string::npos);
        EXPECT_NE(after.find("TRIGGER:-PT15M"), std::string::npos);
        EXPECT_NE(after.find("Звонки"), std::string::npos);
        // The phone's own priority stays unless importance needs 1 to 4.
        EXPECT_EQ(after.find("PRIORITY:7") != std::string::npos, status != tsImportant);
    }
}

// Each row is read, given a new status and written out; Expect must then be in the text and Absent
// must not, and a second parse has to give the status that was set.
TEST(VTodo, StatusBothWays) {
    struct Case {
        const char* Name;
        const char* Lines;
        int Read;
        int Write;  // the status Ordelin sets
        const char* Expect;
        const char* Absent;
    };
    // Priorities 1 to 4 read as important. Setting important keeps a 4, which is already in that
    // range, but turns a 5 into 1; setting active removes a 1. "COMPLETED:" with its colon matches
    // the completion time and not "STATUS:COMPLETED", so the last row proves that a time was
    // written and the reopened row that it was removed.
    const Case cases[] = {
        {"needs action", "STATUS:NEEDS-ACTION\r\n", tsActive, tsDone, "STATUS:COMPLETED", "STATUS:NEEDS-ACTION"},
        {"in process stays in process", "STATUS:IN-PROCESS\r\n", tsActive, tsImportant, "STATUS:IN-PROCESS",
         "STATUS:NEEDS"},
        {"no status at all", "", tsActive, tsCancelled, "STATUS:CANCELLED", "COMPLETED:"},
        {"priority 1 important", "PRIORITY:1\r\n", tsImportant, tsActive, "STATUS:NEEDS-ACTION", "PRIORITY:1"},
        {"priority 4 important, kept", "PRIORITY:4\r\n", tsImportant, tsImportant, "PRIORITY:4", "PRIORITY:1"},
        {"priority 5 not important", "PRIORITY:5\r\n", tsActive, tsImportant, "PRIORITY:1", "PRIORITY:5"},
        {"completed reopened", "STATUS:COMPLETED\r\nCOMPLETED:20240302T100000Z\r\n", tsDone, tsActive,
         "STATUS:NEEDS-ACTION", "COMPLETED:"},
        {"cancelled", "STATUS:CANCELLED\r\n", tsCancelled, tsDone, "COMPLETED:", "CANCELLED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto todo = TVTodo::Parse(Calendar(std::string("SUMMARY:x\r\n") + c.Lines));
        ASSERT_TRUE(todo);
        TSyncFields f = todo->Fields();
        EXPECT_EQ(f.Status, c.Read);
        f.Status = static_cast<std::uint8_t>(c.Write);
        todo->Apply(f);
        const std::string text = todo->Text();
        EXPECT_NE(text.find(c.Expect), std::string::npos) << text;
        EXPECT_EQ(text.find(c.Absent), std::string::npos) << text;
        EXPECT_EQ(TVTodo::Parse(text)->Fields().Status, c.Write);
    }
}

TEST(VTodo, TextFromSummaryAndDescription) {
    struct Case {
        const char* Name;
        const char* Lines;
        const char* Text;
    };
    // The description is the whole text when its first line equals the summary. When they differ,
    // the summary goes in front, so "new" over "old, more" reads as three lines and neither side's
    // wording is lost. Escapes are undone as well: "\\n" becomes a line break and "\\," a comma.
    const Case cases[] = {
        {"summary only (a phone's new task)", "SUMMARY:Купить хлеб\r\n", "Купить хлеб"},
        {"description holds the whole text", "SUMMARY:a\r\nDESCRIPTION:a\\nb\\, c\r\n", "a\r\nb, c"},
        {"summary changed on the phone: both kept", "SUMMARY:new\r\nDESCRIPTION:old\\nmore\r\n", "new\r\nold\r\nmore"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TVTodo::Parse(Calendar(c.Lines))->Fields().Text, c.Text);
    }
}

// The summary gets just the first line of the text, hence the line break in the last check, yet
// the second line must survive the round trip.
TEST(VTodo, ANewTaskReadsBackAsItWasMade) {
    const TSyncFields f{"Дом", "Полить цветы\r\nв субботу", tsImportant};
    const TVTodo todo = TVTodo::Create("ordelin-1@ordelin", f);
    const auto again = TVTodo::Parse(todo.Text());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Uid(), "ordelin-1@ordelin");
    EXPECT_EQ(again->Fields(), f);
    EXPECT_NE(todo.Text().find("SUMMARY:Полить цветы\r\n"), std::string::npos);
}

// A well-formed calendar with only an event holds no task, and a VTODO without a VCALENDAR around
// it is refused too.
TEST(VTodo, RefusesWhatHoldsNoTask) {
    for (const char* text :
         {"", "garbage", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
          "BEGIN:VTODO\r\nUID:x\r\nEND:VTODO\r\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TVTodo::Parse(text));
    }
}

}  // namespace

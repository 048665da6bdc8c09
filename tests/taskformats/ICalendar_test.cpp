// iCalendar as written (folding, escapes, UIDs) and calendars from elsewhere.
#include <gtest/gtest.h>

#include "taskstore/formats/ICalendarFormat.h"
#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/TaskSummary.h"

using namespace taskformats;

namespace {

// A day number as TTaskItem::Date holds it, so March1 + 1 is the next day. The dereference relies
// on the literal parsing, and it runs before the first test starts.
const int March1 = *ParseIsoDate("2024-03-01");

TTaskItem Item(std::string program, std::string text, std::uint8_t status, std::optional<int> date) {
    TTaskItem item;
    item.Program = std::move(program);
    item.Text = std::move(text);
    item.Status = status;
    item.Date = date;
    return item;
}

// Splits the output without unfolding it, so a continuation line keeps its leading space and the
// caller can measure each line as written.
std::vector<std::string> PhysicalLines(const std::string& data) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::size_t end = data.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "every line ends in CRLF";
        // Without this break npos + 2 would wrap round to 1 and the loop would start over from
        // there. ASSERT_NE cannot stand in for it, because it needs a function that returns void.
        if (end == std::string::npos) break;
        lines.push_back(data.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

TEST(ICalendar, WritesOneTaskWithEveryProperty) {
    const std::string data =
        WriteICalendar({Item("Склад, Москва", "первая; строка\r\nвторая \\", tsImportant, March1)}, 0, nullptr);
    const std::string uid = TaskUid(Item("Склад, Москва", "первая; строка\r\nвторая \\", tsImportant, March1), 0);
    // SUMMARY takes the first line of the text and DESCRIPTION all of it, with the CRLF turned
    // into a backslash and n. tsImportant has no STATUS word of its own: it is NEEDS-ACTION plus
    // PRIORITY:1. Both time stamps are midnight of the task's date, so the expected text does not
    // depend on the clock.
    EXPECT_EQ(data,
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Morlenk Soft//Ordelin//RU\r\nCALSCALE:GREGORIAN\r\n"
              "BEGIN:VTODO\r\nUID:" +
                  uid +
                  "\r\nDTSTAMP:20240301T000000Z\r\nCREATED:20240301T000000Z\r\n"
                  "SUMMARY:первая\\; строка\r\nDESCRIPTION:первая\\; строка\\nвторая \\\\\r\n"
                  "CATEGORIES:Склад\\, Москва\r\nSTATUS:NEEDS-ACTION\r\nPRIORITY:1\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
}

// Long Cyrillic lines fold at 75 octets without cutting a two-byte letter, and unfold to what they were.
TEST(ICalendar, FoldsAt75OctetsBetweenCharacters) {
    std::string text;
    // Each "a" is one byte among two-byte letters and shifts the letters after it between odd and
    // even offsets. The 120 characters are 228 bytes, 240 with "DESCRIPTION:", which takes at
    // least four lines: 75 bytes, then 74 after each leading space.
    for (int i = 0; i < 120; ++i) text += i % 10 == 9 ? "a" : "ж";
    const std::string data = WriteICalendar({Item("", text, tsActive, March1)}, 0, nullptr);
    std::string unfolded;
    for (const std::string& line : PhysicalLines(data)) {
        EXPECT_LE(line.size(), 75u) << line;
        // In UTF-8 the top two bits are 11 only in the first byte of a longer character, so a line
        // ending in one has been cut inside a letter.
        EXPECT_NE(static_cast<unsigned char>(line.back()) & 0xC0, 0xC0u) << "a lead byte ends the line";
        if (line[0] == ' ') {
            ASSERT_FALSE(unfolded.empty());
            // Exactly one space belongs to the fold; a further one would be part of the text.
            unfolded += line.substr(1);
        } else {
            // The newline in front of each unfolded line lets the search below anchor the property
            // at both ends, so neither a missing tail nor extra text after it can match.
            unfolded += "\n" + line;
        }
    }
    EXPECT_NE(unfolded.find("\nDESCRIPTION:" + text + "\n"), std::string::npos);
    const TTaskFile back = ReadICalendar(data);
    ASSERT_EQ(back.Items.size(), 1u);
    EXPECT_EQ(back.Items[0].Text, text);
}

// The UID follows from program, text, date and an occurrence number, but not from the status, so a
// task marked done keeps its identity in a calendar that has already taken it in.
TEST(ICalendar, UidIsStableAndTellsEqualTasksApart) {
    const TTaskItem a = Item("Склад", "одно", tsActive, March1);
    TTaskItem marked = a;
    marked.Status = tsDone;
    const std::string first = WriteICalendar({a, Item("Склад", "другое", tsActive, March1)}, 0, nullptr);
    const std::string again = WriteICalendar({marked}, 0, nullptr);
    EXPECT_NE(first.find("UID:" + TaskUid(a, 0) + "\r\n"), std::string::npos);
    EXPECT_NE(again.find("UID:" + TaskUid(a, 0) + "\r\n"), std::string::npos) << "marking keeps the UID";
    EXPECT_NE(TaskUid(a, 0), TaskUid(Item("Склад", "другое", tsActive, March1), 0));
    EXPECT_NE(TaskUid(a, 0), TaskUid(Item("Склад", "одно", tsActive, March1 + 1), 0));
    EXPECT_NE(TaskUid(a, 0), TaskUid(Item("Склада", "одно", tsActive, March1), 0));
    // Equal tasks are numbered in the order they are written, 0 and then 1. With one number for
    // both they would share a UID, and a calendar would take them for a single task.
    const std::string twice = WriteICalendar({a, a}, 0, nullptr);
    EXPECT_NE(twice.find("UID:" + TaskUid(a, 0) + "\r\n"), std::string::npos);
    EXPECT_NE(twice.find("UID:" + TaskUid(a, 1) + "\r\n"), std::string::npos);
    EXPECT_NE(TaskUid(a, 0), TaskUid(a, 1));
}

TEST(ICalendar, ReadsCalendarsFromElsewhere) {
    const std::string data =
        "BEGIN:VCALENDAR\n"
        "VERSION:2.0\n"
        "BEGIN:VEVENT\nSUMMARY:встреча, не задание\nEND:VEVENT\n"
        "BEGIN:VTODO\n"
        "SUMMARY:Только заголовок\n"
        "CATEGORIES:Работа,Дом\n"
        "DTSTAMP:20240305T101500Z\n"
        "PRIORITY:3\n"
        "BEGIN:VALARM\nDESCRIPTION:напоминание\nEND:VALARM\n"
        "END:VTODO\n"
        "BEGIN:VTODO\n"
        "DESCRIPTION;LANGUAGE=ru:дли\n\tнная\\,\n  сложенная\\Nстрока\n"
        "SUMMARY:другое\n"
        "CREATED;VALUE=DATE:20240301\n"
        "STATUS:IN-PROCESS\n"
        "X-PARAM;X-Q=\"a:b\":ignored\n"
        "END:VTODO\n"
        "BEGIN:VTODO\nSUMMARY:выполнено\nSTATUS:completed\nPRIORITY:1\nEND:VTODO\n"
        "BEGIN:VTODO\nSUMMARY:своё\nSTATUS:NEEDS-ACTION\nX-ORDELIN-STATUS:7\nEND:VTODO\n"
        "BEGIN:VTODO\nSUMMARY:плохо\nSTATUS:SOMEDAY\nEND:VTODO\n"
        "BEGIN:VTODO\nSUMMARY:плохая дата\nCREATED:2024-03-01\nEND:VTODO\n"
        "END:VCALENDAR\n";
    const TTaskFile file = ReadICalendar(data);
    ASSERT_EQ(file.Error, feNone);
    // The VEVENT is only counted in Notes. The last two tasks are faulty but still come back as
    // items, each with its Fault set, and do not stop the file.
    ASSERT_EQ(file.Items.size(), 6u);
    EXPECT_EQ(file.Items[0].Text, "Только заголовок");
    // A task has one program, so the first category is taken and "Дом" is counted under
    // inMoreCategories.
    EXPECT_EQ(file.Items[0].Program, "Работа");
    EXPECT_FALSE(file.Items[0].Date) << "DTSTAMP is the other tool's time of writing";
    EXPECT_EQ(file.Items[0].Status, tsImportant);
    // The line of the task's BEGIN:VTODO, counted from 1: two header lines and three of the event
    // come before it.
    EXPECT_EQ(file.Items[0].Line, 6);
    // Unfolding drops the tab, and one of the two spaces, so the other remains after the comma.
    // The escape with a capital N is a line break too and becomes CRLF. As the description does
    // not begin with the title, the title is put in front.
    EXPECT_EQ(file.Items[1].Text, "другое\r\nдлинная, сложенная\r\nстрока");
    EXPECT_EQ(file.Items[1].Date, March1);
    EXPECT_EQ(file.Items[1].Status, tsActive);
    // STATUS is matched whatever its case, and being completed outweighs PRIORITY:1.
    EXPECT_EQ(file.Items[2].Status, tsDone);
    // X-ORDELIN-STATUS wins over STATUS, which is how a status byte without a calendar word
    // survives the trip.
    EXPECT_EQ(file.Items[3].Status, 7);
    EXPECT_EQ(file.Items[4].Fault, ifBadStatus);
    EXPECT_EQ(file.Items[4].Detail, "SOMEDAY");
    EXPECT_EQ(file.Items[5].Fault, ifBadDate);
    // inNoCreated counts items 0, 2, 3 and 4. Item 1 has a usable date, and the unreadable one of
    // item 5 is a fault rather than a missing date.
    EXPECT_EQ(file.Notes,
              (std::map<TImportNote, int>{{inAlarm, 1}, {inMoreCategories, 1}, {inEvents, 1}, {inNoCreated, 4}}));
}

// Name becomes part of the test's name, so it must be unique and made of letters and digits. Line
// counts from 1, with 0 for a fault that is not tied to a line.
struct TCalendarFault {
    const char* Name;
    std::string Data;
    TFileError Error;
    int Line;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type.
void PrintTo(const TCalendarFault& c, std::ostream* os) { *os << c.Name; }

class ICalendarFaults : public ::testing::TestWithParam<TCalendarFault> {};

// Unlike a bad task, a fault in the file's structure discards everything: the "Unfinished" row
// holds one complete task before the fault, and Items must still be empty.
TEST_P(ICalendarFaults, StopTheWholeFile) {
    const TTaskFile file = ReadICalendar(GetParam().Data);
    EXPECT_EQ(file.Error, GetParam().Error);
    EXPECT_EQ(file.ErrorLine, GetParam().Line);
    EXPECT_TRUE(file.Items.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ICalendarFaults,
    ::testing::Values(
        TCalendarFault{"Empty", "", feNoCalendar, 0},
        TCalendarFault{"NotACalendar", "BEGIN:VCARD\r\nEND:VCARD\r\n", feNoCalendar, 1},
        TCalendarFault{"NoColon", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
                       feCalendarSyntax, 3},
        TCalendarFault{"EndDoesNotPair", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                       feCalendarSyntax, 3},
        TCalendarFault{"Unfinished", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY:a\r\nEND:VTODO\r\n", feCalendarSyntax,
                       4},
        TCalendarFault{"NotUtf8", "BEGIN:VCALENDAR\r\nSUMMARY:\xFF\r\nEND:VCALENDAR\r\n", feNotUtf8, 0},
        TCalendarFault{"SecondTopLevelComponent", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\nBEGIN:VTODO\r\nEND:VTODO\r\n",
                       feCalendarSyntax, 3}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

// The SUMMARY written for a text and the text read back from SUMMARY and DESCRIPTION, shared by the
// exported files and the CalDAV sync: what one writes the other must read as the same text.
TEST(TaskSummary, SummaryIsTheFirstLineWithMoreThanBlanksAndReadsBack) {
    struct Row {
        const char* Name;
        std::string Text, Summary;
    } rows[] = {
        {"one line", "Купить хлеб", "Купить хлеб"},
        {"CRLF lines", "Отчёт\r\nдо пятницы", "Отчёт"},
        {"blank first line", " \t\r\nВторая", "Вторая"},
        {"lone LF", "a\nb", "a"},
        {"all blank", "  \r\n ", "  "},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // When no line has more than blanks the first line is used as it is, hence the two spaces
        // in the "all blank" row.
        EXPECT_EQ(SummaryOf(row.Text), row.Summary);
        // Ordelin's own writing: DESCRIPTION is the whole text, so it comes back alone.
        if (!row.Text.empty()) {
            // The description must be recognised as the whole text even where the summary is not
            // its first line, as in the "blank first line" row; otherwise "Вторая" would come back
            // twice.
            EXPECT_EQ(TextOfSummary(row.Summary, row.Text), row.Text);
        }
    }
    // Another tool's note after its title: both, title first.
    EXPECT_EQ(TextOfSummary("Title", "note"), "Title\r\nnote");
    // With either part empty the other comes back alone, without a CRLF to join them.
    EXPECT_EQ(TextOfSummary("", "note"), "note");
    EXPECT_EQ(TextOfSummary("Title", ""), "Title");
}

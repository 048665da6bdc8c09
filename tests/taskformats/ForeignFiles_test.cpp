// Files made by other tools, and changes made in them: nothing hidden, nothing mangled, changes come back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "AwkwardTasks.h"
#include "platform/Cp1251.h"
#include "taskstore/TaskFields.h"
#include "taskstore/formats/ICalendarFormat.h"
#include "taskstore/formats/ImportSummary.h"
#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/TaskImport.h"

using namespace taskformats;

namespace {

// A fixed day in place of the clock's keeps the results repeatable, and as it differs from Jan3 a
// date filled in by the import cannot pass for one read from the file.
constexpr int Today = 45500;
const int Jan3 = *ordelin::platform::DayCountFromCivil(2027, 1, 3);

// Reads the data and plans its import against the slots, which stay unchanged until
// ApplyImportPlan is called. The check is an EXPECT because GoogleTest's ASSERT macros cannot be
// used in a function that returns a value.
TImportPlan PlanFile(const TTaskSlots& slots, std::string_view data, TTaskFormat format,
                     const std::optional<std::string>& program = std::nullopt) {
    const TTaskFile file = ReadTaskFile(data, format);
    EXPECT_EQ(file.Error, feNone) << FileErrorText(file);
    return PlanImport(slots, file, Today, program);
}

// The date is a day count, and the strings go through the store's field writers like those of an
// imported task, so a plan can find the task again.
void Put(TTaskSlots& slots, int i, const std::string& program, const std::string& text, std::uint8_t status, int date) {
    StoreProgramName(slots[i], program);
    StoreText(slots[i], text);
    slots[i].Status = status;
    slots[i].Date = date;
}

// A task of a file without a program would be hidden from every list and overwritten by the next add.
TEST(ForeignFiles, ATaskWithoutAProgramTakesTheOneGivenOrIsRefused) {
    auto slots = std::make_unique<TTaskSlots>();
    const std::string data = "купить хлеб\nпозвонить +Дом\n";
    const TImportPlan without = PlanFile(*slots, data, tfTodoTxt);
    // One refused task does not stop the file: the first line has no +program and is reported by
    // its line number, while the second is still added.
    ASSERT_EQ(without.Refused.size(), 1u);
    EXPECT_EQ(without.Refused[0].Fault, ifNoProgram);
    EXPECT_EQ(without.Refused[0].Line, 1);
    ASSERT_EQ(without.Added.size(), 1u);
    EXPECT_EQ(ProgramNameOf(without.Added[0].Record), "Дом");

    // The program given fills in for the first line alone.
    const TImportPlan with = PlanFile(*slots, data, tfTodoTxt, "входящие");
    EXPECT_TRUE(with.Refused.empty());
    ASSERT_EQ(with.Added.size(), 2u);
    EXPECT_EQ(ProgramNameOf(with.Added[0].Record), "входящие");
    EXPECT_EQ(ProgramNameOf(with.Added[1].Record), "Дом") << "the file's own program wins";
}

struct TTextCase {
    const char* Name;
    std::string Properties;  // content lines of one VTODO
    std::string Text;
};

void PrintTo(const TTextCase& c, std::ostream* os) { *os << c.Name; }

class ICalendarText : public ::testing::TestWithParam<TTextCase> {};

TEST_P(ICalendarText, IsTheSummaryThenWhatTheDescriptionAdds) {
    // The properties are wrapped into the smallest calendar with one task, so each row of the
    // table holds just the lines it is about.
    const TTaskFile file =
        ReadICalendar("BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\n" + GetParam().Properties + "END:VTODO\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(file.Error, feNone);
    ASSERT_EQ(file.Items.size(), 1u);
    EXPECT_EQ(file.Items[0].Text, GetParam().Text);
}

// The summary comes first whichever property the file gives first, and the description follows on
// a new line. In OrdelinsOwn the summary is already the first line of the description that is not
// blank, so the description is the whole text and вторая is not repeated. In FoldedInsideALetter
// the fold falls between the two bytes of one letter: lines have to be joined as bytes before they
// are read as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, ICalendarText,
    ::testing::Values(TTextCase{"SummaryAndNote", "SUMMARY:Заказать бумагу\r\nDESCRIPTION:A4\\, 10 пачек\r\n",
                                "Заказать бумагу\r\nA4, 10 пачек"},
                      TTextCase{"NoteFirst", "DESCRIPTION:A4\r\nSUMMARY:Заказать бумагу\r\n", "Заказать бумагу\r\nA4"},
                      TTextCase{"EmptyDescription", "SUMMARY:Заказать бумагу\r\nDESCRIPTION:\r\n", "Заказать бумагу"},
                      TTextCase{"DescriptionAlone", "DESCRIPTION:только описание\r\n", "только описание"},
                      TTextCase{"OrdelinsOwn", "SUMMARY:вторая\r\nDESCRIPTION:\\n  \\nвторая\\nтретья\r\n",
                                "\r\n  \r\nвторая\r\nтретья"},
                      TTextCase{"FoldedInsideALetter", "SUMMARY:\xD0\r\n \x96\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB8\r\n",
                                "Жёлки"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TDateCase {
    const char* Name;
    std::string Date;
    std::optional<int> Day;  // nothing: refused
    bool TwoDigitYear;
};

void PrintTo(const TDateCase& c, std::ostream* os) { *os << c.Name; }

class SpreadsheetDates : public ::testing::TestWithParam<TDateCase> {};

// A spreadsheet set to Russian saves DD.MM.YY; no year below 100 may come in unnoticed.
TEST_P(SpreadsheetDates, ReadInTheSpreadsheetWindowAndSaidSo) {
    const TDateCase& c = GetParam();
    // Both formats must follow the same date rules, so each row goes through each of them.
    for (TTaskFormat format : {tfCsv, tfJson}) {
        SCOPED_TRACE(TaskFormatName(format));
        const std::string data = format == tfCsv
                                     ? "program;date;text\r\nСклад;" + c.Date + ";бумага\r\n"
                                     : "[{\"program\": \"Склад\", \"date\": \"" + c.Date + "\", \"text\": \"бумага\"}]";
        const TTaskFile file = ReadTaskFile(data, format);
        ASSERT_EQ(file.Items.size(), 1u);
        // A date that cannot be read marks the task with a fault; it does not remove the task or
        // fail the file.
        if (!c.Day) {
            EXPECT_EQ(file.Items[0].Fault, ifBadDate);
            continue;
        }
        EXPECT_EQ(file.Items[0].Date, c.Day);
        // The note is there just when a year was completed; a four-digit year leaves no entry at
        // all.
        EXPECT_EQ(file.Notes.count(inTwoDigitYear), c.TwoDigitYear ? 1u : 0u);
        // The note also has to survive planning and reach the text the user sees.
        if (c.TwoDigitYear) {
            auto slots = std::make_unique<TTaskSlots>();
            EXPECT_NE(ImportSummary(PlanImport(*slots, file, Today)).find("год из двух цифр прочитан как 1930–2029"),
                      std::string::npos);
        }
    }
}

// The window runs from 1930 to 2029, so the rows stand on both sides of its edge: 29 gives 2029
// and 30 gives 1930. 29.02.00 is a real day because 2000 is a leap year, and 29.02.27 is refused
// because 2027 is not. Years of one or three digits are refused, while 0001 has four and is taken
// as written.
INSTANTIATE_TEST_SUITE_P(
    Table, SpreadsheetDates,
    ::testing::Values(TDateCase{"Year27", "03.01.27", Jan3, true},
                      TDateCase{"Year29", "03.01.29", *ordelin::platform::DayCountFromCivil(2029, 1, 3), true},
                      TDateCase{"Year30", "03.01.30", *ordelin::platform::DayCountFromCivil(1930, 1, 3), true},
                      TDateCase{"Year00", "29.02.00", *ordelin::platform::DayCountFromCivil(2000, 2, 29), true},
                      TDateCase{"FourDigits", "03.01.2027", Jan3, false},
                      TDateCase{"FourDigitsYearOne", "01.01.0001", ordelin::platform::kMinDayCount, false},
                      TDateCase{"OneDigit", "03.01.7", std::nullopt, false},
                      TDateCase{"ThreeDigits", "03.01.027", std::nullopt, false},
                      TDateCase{"NoSuchDay", "29.02.27", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A sheet saved by a ru-RU LibreOffice: code page 1251, ';', DD.MM.YY, LF line breaks, a cell with a
// line break of its own, a formula's mark, the status column in Russian.
TEST(ForeignFiles, ACsvAsARussianLibreOfficeSavesIt) {
    // The literals here are UTF-8, so they are converted to give the reader the bytes such a sheet
    // would hold.
    const std::string data = ordelin::platform::Utf8ToCp1251(
        "text;program;date;status\n"
        "\"Заказать бумагу\nA4, 10 пачек\";Склад;03.01.27;выполнено\n"
        "'=1+2;Склад;04.01.27;\n"
        "Позвонить;Дом;31.12.99;важное\n");
    auto slots = std::make_unique<TTaskSlots>();
    const TImportPlan plan = PlanFile(*slots, data, tfCsv);
    ASSERT_EQ(plan.Added.size(), 3u);
    // The bare LF inside the quoted cell is stored as CR LF.
    EXPECT_EQ(TextOf(plan.Added[0].Record), "Заказать бумагу\r\nA4, 10 пачек");
    EXPECT_EQ(plan.Added[0].Record.Date, Jan3);
    EXPECT_EQ(plan.Added[0].Record.Status, tsDone);
    EXPECT_EQ(TextOf(plan.Added[1].Record), "=1+2");
    // 99 lies above the window's edge at 30, so it is read as 1999, not 2099.
    EXPECT_EQ(plan.Added[2].Record.Date, *ordelin::platform::DayCountFromCivil(1999, 12, 31));
    EXPECT_EQ(plan.Added[2].Record.Status, tsImportant);
    // Counted per task: all three dates have two-digit years.
    EXPECT_EQ(plan.Notes.at(inTwoDigitYear), 3);
}

// Marking a task done in another tool and importing again changes its status; it is never added twice.
TEST(ForeignFiles, AChangedStatusComesBackAndCountsAsUpdated) {
    auto slots = std::make_unique<TTaskSlots>();
    Put(*slots, 0, "Склад", "отчёт", tsActive, Jan3);
    Put(*slots, 1, "Склад", "звонок", tsActive, Jan3);
    Put(*slots, 2, "Склад", "письмо", tsImportant, Jan3);

    // todo.sh do: the same line with "x DATE" in front.
    const TImportPlan todo =
        PlanFile(*slots, "x 2027-01-05 2027-01-03 отчёт +Склад\n2027-01-03 звонок +Склад\n", tfTodoTxt);
    // Of the two dates after the "x" the first is the day of completion and the second the day of
    // creation. The second one matches slot 0, so the line updates that task. The unchanged line
    // is skipped, and the third task, which the file does not mention, appears nowhere in the
    // plan.
    ASSERT_EQ(todo.Updated.size(), 1u);
    EXPECT_EQ(todo.Updated[0].Slot, 0);
    EXPECT_EQ(todo.Updated[0].Status, tsDone);
    EXPECT_EQ(todo.Skipped.size(), 1u);
    EXPECT_TRUE(todo.Added.empty());
    EXPECT_NE(ImportSummary(todo).find("состояние изменено на \"выполнено\""), std::string::npos);
    // The plan is applied to a copy because the two imports below need the statuses as they were
    // set at the top.
    auto applied = std::make_unique<TTaskSlots>(*slots);
    ApplyImportPlan(*applied, todo);
    EXPECT_EQ((*applied)[0].Status, tsDone);
    EXPECT_EQ(TextOf((*applied)[0]), "отчёт");

    // A CSV without a status column says nothing about statuses: the important task stays important.
    const TImportPlan csv = PlanFile(*slots, "program,date,text\r\nСклад,2027-01-03,письмо\r\n", tfCsv);
    EXPECT_TRUE(csv.Updated.empty());
    EXPECT_EQ(csv.Skipped.size(), 1u);

    // todoman re-saves Ordelin's own export without CATEGORIES and with its own DTSTAMP: the UID finds it.
    TExportOptions options;
    // The export supplies the UIDs that the later import has to recognise.
    options.Format = tfICalendar;
    std::string ics = ExportTasks(*slots, options).Data;
    for (const std::string& drop :
         {std::string("CATEGORIES:Склад\r\n"), std::string("STATUS:NEEDS-ACTION\r\n"), std::string("PRIORITY:1\r\n")})
        for (std::size_t at; (at = ics.find(drop)) != std::string::npos;) ics.erase(at, drop.size());
    // Searching from one character past the first match finds the second task, the one in slot 1;
    // the new status is then put in front of that task's own END line.
    const std::size_t second = ics.find("BEGIN:VTODO", ics.find("BEGIN:VTODO") + 1);
    ics.insert(ics.find("END:VTODO", second), "STATUS:COMPLETED\r\n");
    const TImportPlan again = PlanFile(*slots, ics, tfICalendar);
    // With CATEGORIES gone the tasks have no program in the file. They are not refused for it,
    // since the UID leads to a stored task that has one.
    EXPECT_TRUE(again.Refused.empty()) << (again.Refused.empty() ? "" : RefusedText(again.Refused[0]));
    EXPECT_TRUE(again.Added.empty());
    // Slot 0 is active before and after, so it is no update. Slot 1 becomes done through the
    // inserted line, and slot 2 loses its importance along with PRIORITY.
    ASSERT_EQ(again.Updated.size(), 2u);
    EXPECT_EQ(again.Updated[0].Slot, 1);
    EXPECT_EQ(again.Updated[0].Status, tsDone);
    EXPECT_EQ(again.Updated[1].Slot, 2) << "without PRIORITY the important task is active again";
    EXPECT_EQ(again.Updated[1].Status, tsActive);
}

// The window and `ordelin add` store CR LF; a bare LF from elsewhere must not make a second task of it.
TEST(ForeignFiles, LineBreaksAreStoredAsCrLf) {
    auto slots = std::make_unique<TTaskSlots>();
    // The JSON escapes give one bare LF and one bare CR; each of them becomes a full CR LF.
    const std::string json = "[{\"program\": \"Склад\", \"date\": \"2027-01-03\", \"text\": \"одна\\nдве\\rтри\"}]";
    const TImportPlan first = PlanFile(*slots, json, tfJson);
    ASSERT_EQ(first.Added.size(), 1u);
    EXPECT_EQ(TextOf(first.Added[0].Record), "одна\r\nдве\r\nтри");
    ApplyImportPlan(*slots, first);
    // The text from the file still has its bare breaks, so it matches the stored task just when
    // both are compared in the CR LF form.
    const TImportPlan second = PlanFile(*slots, json, tfJson);
    EXPECT_TRUE(second.Added.empty());
    EXPECT_EQ(second.Skipped.size(), 1u);
}

// Only a line Ordelin escaped (it carries "ordelin:esc") is unescaped; other programs' backslashes stay.
TEST(ForeignFiles, TodoTxtBackslashesOfOtherProgramsStayAsWritten) {
    // Without the mark a backslash followed by n stays two characters and the underscore stays in
    // the program's name.
    const TTaskFile file = ReadTaskFile("C:\\new\\file +P\n\\\\server\\x41 +my_project\n", tfTodoTxt);
    ASSERT_EQ(file.Items.size(), 2u);
    EXPECT_EQ(file.Items[0].Text, "C:\\new\\file");
    EXPECT_EQ(file.Items[1].Text, "\\\\server\\x41");
    EXPECT_EQ(file.Items[1].Program, "my_project");
    // With the mark the doubled backslash becomes one, the backslash with n becomes CR LF, and the
    // underscore becomes a blank. The mark itself is not part of the text.
    const TTaskFile own = ReadTaskFile("C:\\\\new\\nfile +my_project ordelin:esc\n", tfTodoTxt);
    ASSERT_EQ(own.Items.size(), 1u);
    EXPECT_EQ(own.Items[0].Text, "C:\\new\r\nfile");
    EXPECT_EQ(own.Items[0].Program, "my project");
}

#ifndef _WIN32
// Keeps the process's time zone from leaking between tests: TZ is remembered before each test and
// put back after it, so a test may call Zone as often as it needs.
class LocalDays : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Copied into a string, as the pointer from getenv may not survive a later setenv. No
        // value means TZ was not set, which differs from an empty one and is undone by unsetenv.
        FOldTz = tz ? std::optional<std::string>(tz) : std::nullopt;
    }
    void TearDown() override {
        if (FOldTz)
            setenv("TZ", FOldTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void Zone(const char* tz) {
        setenv("TZ", tz, 1);
        // The C library may keep the old zone until tzset reads the variable again.
        tzset();
    }

    std::optional<std::string> FOldTz;
};

// Dates are the user's local day both ways: an export read back in the same zone gives every day back,
// and another tool's UTC time is its local day.
TEST_F(LocalDays, ExportAndImportAgreeInEveryZone) {
    const std::vector<TAwkwardTask> tasks = AwkwardTasks();
    // Zones on both sides of UTC are needed: a day taken from the UTC time without conversion
    // could be right in one direction and a day off in the other.
    for (const char* tz : {"UTC0", "Europe/Moscow", "America/New_York", "Asia/Tokyo", "Pacific/Kiritimati"}) {
        SCOPED_TRACE(tz);
        Zone(tz);
        auto from = std::make_unique<TTaskSlots>();
        // The list includes the first day of year 1 and the last day of year 9999, so the ends of
        // the range go through every zone too.
        FillSlots(*from, tasks);
        TExportOptions options;
        options.Format = tfICalendar;
        const TTaskFile file = ReadTaskFile(ExportTasks(*from, options).Data, tfICalendar);
        ASSERT_EQ(file.Items.size(), tasks.size());
        for (std::size_t i = 0; i < tasks.size(); ++i) EXPECT_EQ(file.Items[i].Date, tasks[i].Date) << tasks[i].Name;
    }
    Zone("Europe/Moscow");
    // Moscow is three hours ahead of UTC, so 22:30 on the 2nd is already the 3rd there.
    EXPECT_EQ(LocalDayOfStamp("20270102T223000Z"), Jan3) << "01:30 in Moscow on 3 January";
    EXPECT_EQ(LocalDayOfStamp("20270103T013000"), Jan3) << "a floating time is the day as written";
    EXPECT_EQ(LocalDayOfStamp("20270103"), Jan3);
    Zone("America/New_York");
    // New York is five hours behind in January: 03:00 UTC on the 4th is 22:00 on the 3rd. The
    // other way round, the start of the 3rd there is 05:00 UTC, as the next check expects.
    EXPECT_EQ(LocalDayOfStamp("20270104T030000Z"), Jan3);
    EXPECT_EQ(UtcStampOfLocalDay(Jan3), "20270103T050000Z");
}
#endif

// Without CREATED a task is dated today and the summary says so; DTSTAMP never stands in.
TEST(ForeignFiles, WhatAFileCarriesThatNoTaskKeepsIsNamed) {
    // Each count in the expected text comes from here: DUE stands in all three tasks; RRULE,
    // VALARM and PRIORITY:9 stand in the first alone. Extra categories are given in both ways the
    // format has, as a list in the second task and as a repeated property in the third, which
    // makes two tasks. The first task has a DTSTAMP but no CREATED, so it alone takes today's
    // date.
    const std::string data =
        "BEGIN:VCALENDAR\r\n"
        "BEGIN:VEVENT\r\nSUMMARY:встреча\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nSUMMARY:обед\r\nEND:VEVENT\r\n"
        "BEGIN:VJOURNAL\r\nSUMMARY:заметка\r\nEND:VJOURNAL\r\n"
        "BEGIN:VTODO\r\nSUMMARY:a\r\nCATEGORIES:P\r\nDTSTAMP:20200101T000000Z\r\nDUE:20270110\r\n"
        "RRULE:FREQ=WEEKLY\r\nPRIORITY:9\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VALARM\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nSUMMARY:b\r\nCATEGORIES:P,Q\r\nCREATED:20270103T120000Z\r\nDUE:20270110\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nSUMMARY:c\r\nCATEGORIES:P\r\nCATEGORIES:R\r\nCREATED:20270103\r\nDUE:20270110\r\n"
        "END:VTODO\r\n"
        "END:VCALENDAR\r\n";
    auto slots = std::make_unique<TTaskSlots>();
    const TImportPlan plan = PlanFile(*slots, data, tfICalendar);
    ASSERT_EQ(plan.Added.size(), 3u);
    EXPECT_EQ(plan.Added[0].Record.Date, Today) << "DTSTAMP is not the date added";
    EXPECT_EQ(plan.Added[2].Record.Date, Jan3);
    // The whole text is compared, so the word forms that go with 1 and with 3 are checked along
    // with the numbers.
    EXPECT_EQ(ImportNotesText(plan.Notes),
              "Не переносится: срок у 3 заданий, повторение у 1 задания, напоминание у 1 задания, приоритет от 5 "
              "до 9 у 1 задания, вторая и следующие категории у 2 заданий, события пропущены: 2, записи журнала "
              "пропущены: 1\n"
              "При чтении принято: нет даты создания у 1 задания, поставлена сегодняшняя");
    EXPECT_NE(ImportSummary(plan).find(ImportNotesText(plan.Notes)), std::string::npos);
}

// Works for ASCII alone: each character becomes a two-byte unit with a zero high byte, and the
// order of the two bytes agrees with the mark in front.
std::string Utf16(std::string_view ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

struct TEncodingCase {
    const char* Name;
    TTaskFormat Format;
    std::string Data;
    TFileError Error;
};

void PrintTo(const TEncodingCase& c, std::ostream* os) { *os << c.Name; }

class Encodings : public ::testing::TestWithParam<TEncodingCase> {};

// Byte-order marks decide in every format; what is no text is refused as such, never read as tasks.
TEST_P(Encodings, AreHonouredOrTheFileIsRefused) {
    const TTaskFile file = ReadTaskFile(GetParam().Data, GetParam().Format);
    EXPECT_EQ(file.Error, GetParam().Error) << FileErrorText(file);
    // A refused file has no tasks to check.
    if (GetParam().Error != feNone) return;
    ASSERT_EQ(file.Items.size(), 1u);
    EXPECT_EQ(file.Items[0].Program, "P");
    EXPECT_EQ(file.Items[0].Text, "task");
}

// An array and not a pointer, because the data contains zero bytes: sizeof knows the full length,
// and the 1 taken off below is the literal's own terminator.
constexpr char PngBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0";
const std::string Png(PngBytes, sizeof PngBytes - 1);
const std::string Ics =
    "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY:task\r\nCATEGORIES:P\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";

// Taking the two-byte mark off leaves text full of zero bytes, and it is refused rather than
// guessed to be UTF-16. In OddUtf16 the mark is there, but the extra byte at the end is half a
// unit. The image is tried in all four formats, since none of them may turn it into tasks.
INSTANTIATE_TEST_SUITE_P(
    Table, Encodings,
    ::testing::Values(TEncodingCase{"TodoTxtUtf16Le", tfTodoTxt, Utf16("task +P\r\n", false), feNone},
                      TEncodingCase{"TodoTxtUtf16Be", tfTodoTxt, Utf16("task +P\r\n", true), feNone},
                      TEncodingCase{"CsvUtf16Le", tfCsv, Utf16("program,text\r\nP,task\r\n", false), feNone},
                      TEncodingCase{"CsvUtf8Bom", tfCsv, "\xEF\xBB\xBFprogram;text\r\nP;task\r\n", feNone},
                      TEncodingCase{"JsonUtf16Be", tfJson, Utf16(R"([{"program":"P","text":"task"}])", true), feNone},
                      TEncodingCase{"IcsUtf16Le", tfICalendar, Utf16(Ics, false), feNone},
                      TEncodingCase{"IcsUtf8Bom", tfICalendar, "\xEF\xBB\xBF" + Ics, feNone},
                      TEncodingCase{"Utf16WithoutMark", tfTodoTxt, Utf16("task +P\r\n", false).substr(2), feNotText},
                      TEncodingCase{"OddUtf16", tfCsv, Utf16("program,text\r\nP,task\r\n", false) + "x", feNotText},
                      TEncodingCase{"PngAsTodoTxt", tfTodoTxt, Png, feNotText},
                      TEncodingCase{"PngAsCsv", tfCsv, Png, feNotText},
                      TEncodingCase{"PngAsJson", tfJson, Png, feNotText},
                      TEncodingCase{"PngAsIcs", tfICalendar, Png, feNotText}),
    [](const auto& info) { return std::string(info.param.Name); });

// Words `ordelin list` prints are status words too, and a status byte outside the four stays a number.
TEST(ForeignFiles, StatusWordsOfTheListAndNumbersAreRead) {
    const TTaskFile csv =
        ReadTaskFile("program,status,text\r\nP,выполнено,a\r\nP,важное,b\r\nP,отменено,c\r\nP,активное,d\r\n", tfCsv);
    ASSERT_EQ(csv.Items.size(), 4u);
    EXPECT_EQ(csv.Items[0].Status, tsDone);
    EXPECT_EQ(csv.Items[1].Status, tsImportant);
    EXPECT_EQ(csv.Items[2].Status, tsCancelled);
    EXPECT_EQ(csv.Items[3].Status, tsActive);
    // Here the status is a JSON number and not a word; 7 is kept as it is instead of being
    // reported as a bad status.
    const TTaskFile json = ReadTaskFile(R"([{"program":"P","status":7,"text":"a"}])", tfJson);
    ASSERT_EQ(json.Items.size(), 1u);
    EXPECT_EQ(json.Items[0].Status, 7);
}

// A NUL byte inside a program or a text would cut it short wherever it is shown: the task is refused.
TEST(ForeignFiles, NulBytesAreRefusedAsControlCharacters) {
    const std::pair<TTaskFormat, std::string> files[] = {
        {tfCsv, std::string("program,text\r\nP\0X,a\r\nP,b\0c\r\nP,fine\r\n", 36)},
        {tfJson, R"([{"program":"P\u0000X","text":"a"},{"program":"P","text":"b\u0000c"},)"
                 R"({"program":"P","text":"fine"}])"},
        {tfTodoTxt, std::string("a +P\0X\nb\0c +P\nfine +P\n", 22)},
    };
    for (const auto& [format, data] : files) {
        SCOPED_TRACE(TaskFormatName(format));
        auto slots = std::make_unique<TTaskSlots>();
        const TImportPlan plan = PlanFile(*slots, data, format);
        // In each file the first task has the zero byte in its program and the second in its text,
        // so both fields are checked, while the third is plain and must still be added.
        ASSERT_EQ(plan.Refused.size(), 2u);
        EXPECT_EQ(plan.Refused[0].Fault, ifControlChar);
        EXPECT_EQ(plan.Refused[1].Fault, ifControlChar);
        ASSERT_EQ(plan.Added.size(), 1u);
        EXPECT_EQ(TextOf(plan.Added[0].Record), "fine");
    }
}

}  // namespace

// CSV as written, and CSV as spreadsheet programs and people leave it.
#include <gtest/gtest.h>

#include "taskstore/formats/CsvFormat.h"
#include "taskstore/formats/IsoDate.h"

using namespace taskformats;

namespace {

TTaskItem Item(std::string program, std::string text, std::uint8_t status, int date) {
    TTaskItem item;
    item.Program = std::move(program);
    item.Text = std::move(text);
    item.Status = status;
    item.Date = date;
    return item;
}

// Dates are whole day counts, so March1 + 1 must come out as 2024-03-02.
const int March1 = *ParseIsoDate("2024-03-01");

TEST(Csv, WritesBomHeaderCrlfAndQuotesOnlyWhatNeedsIt) {
    // One row for each case: nothing to quote; a comma, quotes and a line break; an empty program
    // with a leading blank in the text; and semicolons, which are ordinary characters while the
    // separator is a comma.
    const std::vector<TTaskItem> items = {
        Item("Склад", "просто текст", tsActive, March1),
        Item("Склад, Москва", "он сказал \"да\"\r\nи ушёл", tsImportant, March1 + 1),
        Item("", " пробел впереди", tsDone, March1 + 2),
        Item("a;b", "точка;с запятой", tsCancelled, March1 + 3),
    };
    EXPECT_EQ(WriteCsv(items, ','),
              "\xEF\xBB\xBFprogram,status,date,text\r\n"
              "Склад,active,2024-03-01,просто текст\r\n"
              "\"Склад, Москва\",important,2024-03-02,\"он сказал \"\"да\"\"\r\nи ушёл\"\r\n"
              ",done,2024-03-03,\" пробел впереди\"\r\n"
              "a;b,cancelled,2024-03-04,точка;с запятой\r\n");
    // The 3 skips the byte-order mark; 26 is the header's 24 characters and its CR LF.
    EXPECT_EQ(WriteCsv(items, ';').substr(3, 26), "program;status;date;text\r\n");
    // The row that went bare above is quoted here, since what needs quotes depends on the
    // separator in use.
    EXPECT_NE(WriteCsv(items, ';').find("\"a;b\";cancelled;2024-03-04;\"точка;с запятой\"\r\n"), std::string::npos);
    EXPECT_EQ(WriteCsv({}, ','), "\xEF\xBB\xBFprogram,status,date,text\r\n");
}

struct TFormulaCase {
    const char* Name;
    std::string Text;
    std::string Cell;  // as written into the file
};

// GoogleTest finds this by the argument's type and prints the row's name in place of the object's
// raw bytes.
void PrintTo(const TFormulaCase& c, std::ostream* os) { *os << c.Name; }

class CsvFormulaCells : public ::testing::TestWithParam<TFormulaCase> {};

// LibreOffice and Excel compute a cell that begins with '=', '+', '-' or '@' and save the result back.
TEST_P(CsvFormulaCells, AreMarkedAsTextAndReadBackExactly) {
    // The same string goes into both columns, so the program cell is held to the same rule as the
    // text cell.
    const std::string data = WriteCsv({Item(GetParam().Text, GetParam().Text, tsActive, March1)}, ';');
    // Everything after the first line break is the one task row; comparing all of it also shows
    // that the status and date cells get no mark.
    EXPECT_EQ(data.substr(data.find("\r\n") + 2), GetParam().Cell + ";active;2024-03-01;" + GetParam().Cell + "\r\n");
    const TTaskFile file = ReadCsv(data);
    ASSERT_EQ(file.Items.size(), 1u);
    EXPECT_EQ(file.Items[0].Text, GetParam().Text);
    EXPECT_EQ(file.Items[0].Program, GetParam().Text);
}

// A cell is marked when a formula sign comes first or follows leading apostrophes: ''=x gains one
// and becomes '''=x, so taking one off gives the text back. 'текст has no sign behind its
// apostrophe and stays bare, and a leading blank leads to quotes, not to a mark.
INSTANTIATE_TEST_SUITE_P(Table, CsvFormulaCells,
                         ::testing::Values(TFormulaCase{"Equals", "=1+2", "'=1+2"},
                                           TFormulaCase{"Plus", "+7 495 123", "'+7 495 123"},
                                           TFormulaCase{"Minus", "-5 штук", "'-5 штук"},
                                           TFormulaCase{"At", "@дом", "'@дом"},
                                           TFormulaCase{"Arrow", "=> позвонить Ивану", "'=> позвонить Ивану"},
                                           TFormulaCase{"ApostropheThenFormula", "''=x", "'''=x"},
                                           TFormulaCase{"ApostropheThenText", "'текст", "'текст"},
                                           TFormulaCase{"FormulaSignInside", "a=b-c", "a=b-c"},
                                           TFormulaCase{"BlankFirst", " =x", "\" =x\""}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A foreign apostrophe in front of plain text is the cell's own and stays.
TEST(Csv, OnlyTheMarkBeforeAFormulaStartIsTakenOff) {
    // One apostrophe goes at most, and just in front of a formula sign: '''@y comes back as ''@y,
    // while 'P and ''P keep theirs.
    const TTaskFile file = ReadCsv("program,text\r\n'P,'=x\r\n''P,'''@y\r\n");
    ASSERT_EQ(file.Items.size(), 2u);
    EXPECT_EQ(file.Items[0].Program, "'P");
    EXPECT_EQ(file.Items[0].Text, "=x");
    EXPECT_EQ(file.Items[1].Program, "''P");
    EXPECT_EQ(file.Items[1].Text, "''@y");
}

// A Russian spreadsheet program saves with ';', in code page 1251, without a byte-order mark, its own
// column order and dates as it shows them; and people add columns and leave blank lines.
TEST(Csv, ReadsWhatSpreadsheetsLeave) {
    const std::string excel =
        "\xD2\xE5\xEA\xF1\xF2;Text;Date;Program;Extra\r\n"  // "Текст" is no column of ours
        "x;\"\xEF\xE5\xF0\xE2\xE0\xFF\nline\";01.03.2024;\xD1\xEA\xEB\xE0\xE4;1\r\n"
        "\r\n"
        "y;only text;;;\n";
    const TTaskFile file = ReadCsv(excel);
    ASSERT_EQ(file.Error, feNone);
    ASSERT_EQ(file.Items.size(), 2u);
    EXPECT_EQ(file.Items[0].Text, "первая\nline");
    EXPECT_EQ(file.Items[0].Program, "Склад");
    EXPECT_EQ(file.Items[0].Date, March1);
    EXPECT_EQ(file.Items[0].Status, tsActive);
    EXPECT_EQ(file.Items[0].Line, 2);
    EXPECT_EQ(file.Items[1].Text, "only text");
    EXPECT_EQ(file.Items[1].Line, 5);
    // An empty date cell leaves the date without a value rather than at some default day.
    EXPECT_FALSE(file.Items[1].Date);
}

struct TCsvCase {
    const char* Name;
    std::string Data;
    TFileError Error;
    int ErrorLine;
    std::vector<std::pair<TImportFault, std::string>> Faults;  // one per task read
};

void PrintTo(const TCsvCase& c, std::ostream* os) { *os << c.Name; }

class CsvFaults : public ::testing::TestWithParam<TCsvCase> {};

TEST_P(CsvFaults, AreFoundWhereTheyAre) {
    const TTaskFile file = ReadCsv(GetParam().Data);
    EXPECT_EQ(file.Error, GetParam().Error);
    EXPECT_EQ(file.ErrorLine, GetParam().ErrorLine);
    // Must stop the test on a mismatch, as the loop indexes Faults by the item's number.
    ASSERT_EQ(file.Items.size(), GetParam().Faults.size());
    for (std::size_t i = 0; i < file.Items.size(); ++i) {
        EXPECT_EQ(file.Items[i].Fault, GetParam().Faults[i].first) << i;
        EXPECT_EQ(file.Items[i].Detail, GetParam().Faults[i].second) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CsvFaults,
    ::testing::Values(
        TCsvCase{"Empty", "", feNone, 0, {}}, TCsvCase{"OnlyBom", "\xEF\xBB\xBF", feNone, 0, {}},
        TCsvCase{"HeaderOnly", "program,status,date,text\r\n", feNone, 0, {}},
        TCsvCase{"NoTextColumn", "program,status,date\r\nA,active,2024-01-01\r\n", feNoTextColumn, 1, {}},
        TCsvCase{"UnclosedQuote", "text\r\nok\r\n\"open\r\nstill open\r\n", feUnclosedQuote, 3, {}},
        TCsvCase{"BomButNotUtf8", "\xEF\xBB\xBFtext\r\n\xFF\r\n", feNotUtf8, 0, {}},
        TCsvCase{"BadStatusAndDate",
                 "text,status,date\r\na,готово,\r\nb,done,2024-02-30\r\nc,3,31.12.2024\r\nd,256,\r\n",
                 feNone,
                 0,
                 {{ifBadStatus, "готово"}, {ifBadDate, "2024-02-30"}, {ifNone, ""}, {ifBadStatus, "256"}}},
        TCsvCase{"MissingFieldsAreEmpty", "program,text,status\r\nP\r\n", feNone, 0, {{ifNone, ""}}},
        TCsvCase{"QuotedSeparatorNotCountedForDetection", "\"a,b,c\";text\r\nx;y\r\n", feNone, 0, {{ifNone, ""}}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

// The real LibreOffice Calc of Debian, run headless with a profile of the test's own: a sheet it saves as CSV
// (UTF-8 and code page 1251, "," and ";", dates shown as DD.MM.YY, a cell of two lines, a cell that begins
// with "=") comes in through the built ordelin, and ordelin's own CSV opened there keeps formula-like texts
// as texts. Each soffice run is bounded by timeout(1), which kills its whole process group.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "archive/TZLBArchive.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TaskFields.h"
#include "taskstore/formats/IsoDate.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/ToolRunner.h"

namespace {

namespace fs = std::filesystem;

using taskformats::ParseIsoDate;
using testsupport::ShellQuote;
using testsupport::Slurp;
using TRun = testsupport::TToolRun;

// LibreOffice's CSV filter options: separator, quote, character set (76 UTF-8, 34 Windows-1251), first line.
struct TSheetCsv {
    const char* Name;
    int Separator;
    int Charset;
};

void PrintTo(const TSheetCsv& row, std::ostream* os) { *os << row.Name; }

// A date cell shown as DD.MM.YY, the way a ru-RU LibreOffice shows and saves dates.
std::string DateCell(const char* iso, const char* shown) {
    return std::string("<table:table-cell table:style-name=\"ce1\" office:value-type=\"date\" office:date-value=\"") +
           iso + "\"><text:p>" + shown + "</text:p></table:table-cell>";
}

std::string TextCell(const std::vector<std::string>& paragraphs) {
    std::string cell = "<table:table-cell office:value-type=\"string\">";
    for (const std::string& p : paragraphs) cell += "<text:p>" + p + "</text:p>";
    return cell + "</table:table-cell>";
}

std::string Row(const std::vector<std::string>& cells) {
    std::string row = "<table:table-row>";
    for (const std::string& c : cells) row += c;
    return row + "</table:table-row>\n";
}

// A flat OpenDocument sheet: a header and three tasks.
std::string Sheet() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
           "<office:automatic-styles><number:date-style style:name=\"N1\"><number:day number:style=\"long\"/>"
           "<number:text>.</number:text><number:month number:style=\"long\"/><number:text>.</number:text>"
           "<number:year/></number:date-style>"
           "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
           "</office:automatic-styles>\n"
           "<office:body><office:spreadsheet><table:table table:name=\"Задания\">\n" +
           Row({TextCell({"program"}), TextCell({"status"}), TextCell({"date"}), TextCell({"text"})}) +
           Row({TextCell({"Склад"}), TextCell({"выполнено"}), DateCell("2027-01-03", "03.01.27"),
                TextCell({"Заказать бумагу, &quot;А4&quot;"})}) +
           Row({TextCell({"Склад"}), TextCell({"active"}), DateCell("1999-06-15", "15.06.99"),
                TextCell({"две; строки", "вторая"})}) +
           Row({TextCell({"Сайт"}), TextCell({"active"}), DateCell("2029-12-31", "31.12.29"),
                TextCell({"=&gt; позвонить Ивану"})}) +
           "</table:table></office:spreadsheet></office:body></office:document>\n";
}

class LibreOfficeCsv : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        if (std::system("command -v soffice >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "soffice is not installed (Debian libreoffice-calc-nogui)";
        fs::create_directories(root / "db");
    }

    // soffice converts `file` (in the scratch folder) to CSV with the filter options given; the converted
    // file's bytes, empty when it wrote none. The profile and HOME are the test's own, so no running
    // LibreOffice of anyone else is joined.
    std::string Convert(const std::string& file, const std::string& outOptions, const std::string& inOptions = "") {
        const std::string out = P("lo-out");
        fs::remove_all(out);
        std::string cmd = "HOME=" + ShellQuote(P("home")) +
                          " timeout -k 5 90 soffice -env:UserInstallation=" + ShellQuote("file://" + P("profile")) +
                          " --headless --norestore --nolockcheck";
        if (!inOptions.empty()) cmd += " --infilter=" + ShellQuote("Text - txt - csv (StarCalc):" + inOptions);
        cmd += " --convert-to " + ShellQuote("csv:Text - txt - csv (StarCalc):" + outOptions) + " --outdir " +
               ShellQuote(out) + " " + ShellQuote(P(file)) + " >" + ShellQuote(P("lo.log")) + " 2>&1 </dev/null";
        const int status = std::system(cmd.c_str());
        EXPECT_EQ(status, 0) << Slurp(P("lo.log"));
        return Slurp((fs::path(out) / fs::path(file).stem()).string() + ".csv");
    }

    // The built ordelin in the scratch folder's db/ on its Ordelin.dat.
    TRun Tool(const std::vector<std::string>& args) {
        testsupport::TToolCall call;
        call.Program = ORDELIN_TOOL;
        call.Args = args;
        call.Folder = P("db");
        call.InFile = P("stdin");
        call.OutFile = P("stdout");
        call.ErrFile = P("stderr");
        return testsupport::RunTool(call);
    }

    std::unique_ptr<TTaskSlots> Table() {
        auto slots = std::make_unique<TTaskSlots>();
        TZLBArchive archive;
        TTaskDatabase db(P("db/Ordelin.dat"), archive);
        EXPECT_TRUE(db.Load(*slots).Ok());
        return slots;
    }
};

class LibreOfficeSavedCsv : public LibreOfficeCsv, public ::testing::WithParamInterface<TSheetCsv> {};

TEST_P(LibreOfficeSavedCsv, ImportsTasksDatesAndLineBreaks) {
    const TSheetCsv& row = GetParam();
    Put("sheet.fods", Sheet());
    const std::string csv = Convert(
        "sheet.fods", std::to_string(row.Separator) + ",34," + std::to_string(row.Charset) + ",1,,0,false,true,true");
    ASSERT_FALSE(csv.empty()) << "soffice wrote no CSV: " << Slurp(P("lo.log"));
    // What LibreOffice wrote is what this test is about: its separator, two-digit years, a bare LF inside
    // the quoted cell, and the character set asked for.
    const char separator = static_cast<char>(row.Separator);
    EXPECT_EQ(csv.substr(0, 14), std::string("program") + separator + "status");
    EXPECT_NE(csv.find(std::string(1, separator) + "03.01.27" + separator), std::string::npos) << csv;
    if (row.Charset == 76) {
        EXPECT_NE(csv.find("строки\nвторая\""), std::string::npos) << csv;
    } else {
        // "строки", LF, "вторая" in code page 1251.
        EXPECT_NE(csv.find("\xF1\xF2\xF0\xEE\xEA\xE8\n\xE2\xF2\xEE\xF0\xE0\xFF\""), std::string::npos) << csv;
    }
    Put("db/sheet.csv", csv);

    const TRun dry = Tool({"import", "sheet.csv", "--dry-run"});
    EXPECT_EQ(dry.Code, 0) << dry.Err;
    EXPECT_NE(dry.Out.find("год из двух цифр прочитан как 1930–2029 у 3 заданий"), std::string::npos) << dry.Out;
    EXPECT_NE(dry.Out.find("Будет добавлено заданий: 3, пропущено: 0, нельзя добавить: 0\n"), std::string::npos)
        << dry.Out;
    EXPECT_FALSE(fs::exists(P("db/Ordelin.dat"))) << "a dry run writes nothing";

    const TRun run = Tool({"import", "sheet.csv"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("год из двух цифр прочитан как 1930–2029 у 3 заданий"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Добавлено заданий: 3, пропущено: 0, не добавлено: 0\n"), std::string::npos) << run.Out;

    struct TExpected {
        const char* Program;
        const char* Text;
        const char* Date;
        std::uint8_t Status;
    };
    const TExpected expected[] = {{"Склад", "Заказать бумагу, \"А4\"", "2027-01-03", tsDone},
                                  {"Склад", "две; строки\r\nвторая", "1999-06-15", tsActive},
                                  {"Сайт", "=> позвонить Ивану", "2029-12-31", tsActive}};
    const auto slots = Table();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].Text);
        const TTaskRecord& record = (*slots)[static_cast<std::size_t>(i)];
        EXPECT_EQ(ProgramNameOf(record), expected[i].Program);
        EXPECT_EQ(TextOf(record), expected[i].Text) << "line breaks are stored as CR LF";
        EXPECT_EQ(record.Date, static_cast<double>(*ParseIsoDate(expected[i].Date)));
        EXPECT_EQ(record.Status, expected[i].Status);
    }

    // The same sheet again is the same tasks: nothing added twice.
    const TRun again = Tool({"import", "sheet.csv"});
    EXPECT_NE(again.Out.find("Добавлено заданий: 0, пропущено: 3, не добавлено: 0\n"), std::string::npos)
        << again.Out << again.Err;
}

INSTANTIATE_TEST_SUITE_P(Saved, LibreOfficeSavedCsv,
                         ::testing::Values(TSheetCsv{"Utf8Comma", 44, 76}, TSheetCsv{"Utf8Semicolon", 59, 76},
                                           TSheetCsv{"Cp1251Comma", 44, 34}, TSheetCsv{"Cp1251Semicolon", 59, 34}),
                         [](const ::testing::TestParamInfo<TSheetCsv>& info) { return std::string(info.param.Name); });

// Texts a spreadsheet would take for formulas go out marked, come back from LibreOffice as the same texts,
// and import as exactly the tasks they were.
TEST_F(LibreOfficeCsv, ExportedFormulaLikeTextsStayTexts) {
    const std::vector<std::string> texts = {"=1+2", "=> позвонить Ивану", "+2*3", "@СУММ(1;2)", "-1+1", "две\nстроки"};
    // "--" ends the options, so a text may begin with "-".
    for (const std::string& text : texts) ASSERT_EQ(Tool({"add", "Склад", "--", text}).Code, 0) << text;
    for (const char* separator : {",", ";"}) {
        SCOPED_TRACE(separator);
        const TRun e = Tool({"export", "out.csv", "--format", "csv", "--separator", separator});
        ASSERT_EQ(e.Code, 0) << e.Err;
        fs::copy_file(P("db/out.csv"), P("out.csv"), fs::copy_options::overwrite_existing);
        const std::string number = std::to_string(static_cast<int>(separator[0]));
        const std::string csv = Convert("out.csv", number + ",34,76,1,,0,false,true,true", number + ",34,76,1");
        ASSERT_FALSE(csv.empty()) << "soffice wrote no CSV: " << Slurp(P("lo.log"));
        // A formula's result (3, 6, 0, Err:…) would stand where the text was.
        for (const std::string& text : {std::string("=1+2"), std::string("+2*3"), std::string("@СУММ(1;2)")})
            EXPECT_NE(csv.find(text), std::string::npos) << text << " in\n" << csv;
        EXPECT_EQ(csv.find("Err:"), std::string::npos) << csv;

        Put("db/back.csv", csv);
        const TRun back = Tool({"import", "back.csv"});
        EXPECT_EQ(back.Code, 0) << back.Err;
        EXPECT_NE(
            back.Out.find("Добавлено заданий: 0, пропущено: " + std::to_string(texts.size()) + ", не добавлено: 0\n"),
            std::string::npos)
            << "every text came back as it was\n"
            << back.Out << back.Err << csv;
    }
}

}  // namespace
#endif

// What the exports write, read by readers that owe nothing to ours: Python's csv and json modules and
// Debian's python3-icalendar and python3-vobject, checked field by field against the tasks of the table.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>

#include "AwkwardTasks.h"
#include "taskstore/formats/ICalendarFormat.h"
#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/StatusWords.h"
#include "taskstore/formats/TaskExport.h"
#include "tests/support/ScratchFolderTest.h"

namespace {

// ReaderFormat is the word passed to check_export.py, which is how one calendar format gets two
// readers. Separator matters for CSV alone, but it is passed on every run, so the other rows need
// a value too.
struct TReaderCase {
    const char* Name;
    TTaskFormat Format;
    char Separator;
    const char* ReaderFormat;
};

void PrintTo(const TReaderCase& c, std::ostream* os) { *os << c.Name; }

// The expected file separates fields with tabs and tasks with newlines, and hex keeps those
// characters inside a text from breaking it up.
std::string Hex(const std::string& s) {
    std::string out;
    char buffer[4];
    // unsigned char matters: a negative char would print as eight digits and be cut to three by
    // the buffer, where 0xD0 must give "d0".
    for (unsigned char c : s) {
        std::snprintf(buffer, sizeof buffer, "%02x", c);
        out += buffer;
    }
    return out;
}

class IndependentReader : public ScratchFolderTest, public ::testing::WithParamInterface<TReaderCase> {};

TEST_P(IndependentReader, ReadsEveryFieldOfEveryTask) {
    // Checked first, so that a missing module stops the test with a hint and does not look like a
    // difference in the export.
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import icalendar, vobject' 2>/dev/null"), 0)
        << "python3-icalendar or python3-vobject is missing: run bash scripts/setup.sh";
    std::vector<TAwkwardTask> tasks = AwkwardTasks();
    // Every status byte the window never sets travels too.
    tasks.push_back({"Status7", "Склад", "состояние семь", 7, 45000});
    tasks.push_back({"Status255", "Склад", "состояние 255", 255, 45000});
    auto slots = std::make_unique<TTaskSlots>();
    FillSlots(*slots, tasks);

    TExportOptions options;
    options.Format = GetParam().Format;
    options.Separator = GetParam().Separator;
    const TExportResult result = ExportTasks(*slots, options);
    // Binary mode keeps the line ends as exported. The temporary stream closes at the end of this
    // statement, so the file is complete before Python opens it.
    std::ofstream(P("export"), std::ios::binary) << result.Data;

    // What the readers must find, taken from the table itself.
    std::ofstream expected(P("expected"), std::ios::binary);
    std::map<std::tuple<std::string, std::string, std::optional<int>>, int> seen;
    for (const TTaskItem& item : LiveTaskItems(*slots, std::nullopt)) {
        // The number of equal tasks seen before this one: 0 for the first, 1 for the second. It
        // must match the numbering the export uses for its UIDs, so status is not part of the key.
        const int occurrence = seen[{item.Program, item.Text, item.Date}]++;
        expected << Hex(std::to_string(item.Slot)) << '\t' << Hex(item.Id) << '\t' << Hex(item.Program) << '\t'
                 << Hex(taskformats::StatusWord(item.Status)) << '\t' << Hex(taskformats::IsoDate(*item.Date)) << '\t'
                 << Hex(item.Text) << '\t' << Hex(taskformats::TaskUid(item, occurrence)) << '\n';
    }
    // This stream lives until the test ends, so without the close its last lines might still be in
    // the buffer when the script reads the file.
    expected.close();

    // The quotes keep the shell from ending the command at a semicolon separator. Error output
    // goes to the same file, so a Python traceback appears in the failure message.
    const std::string command = std::string("/usr/bin/python3 ") + ORDELIN_FORMAT_READERS + "/check_export.py " +
                                GetParam().ReaderFormat + " " + P("export") + " " + P("expected") + " '" +
                                std::string(1, GetParam().Separator) + "' >" + P("out") + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(P("out"));
    std::stringstream out;
    out << in.rdbuf();
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED has to come first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out.str();
    // The count comes from the tasks put into the table, so a reader that finds too few fails even
    // if it exits with 0.
    EXPECT_NE(out.str().find(std::to_string(tasks.size()) + " tasks checked, 0 differences"), std::string::npos)
        << out.str();
}

INSTANTIATE_TEST_SUITE_P(Formats, IndependentReader,
                         ::testing::Values(TReaderCase{"PythonCsv", tfCsv, ',', "csv"},
                                           TReaderCase{"PythonCsvSemicolon", tfCsv, ';', "csv"},
                                           TReaderCase{"PythonJson", tfJson, ',', "json"},
                                           TReaderCase{"PythonICalendar", tfICalendar, ',', "ics"},
                                           TReaderCase{"PythonVobject", tfICalendar, ',', "vobject"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
#endif

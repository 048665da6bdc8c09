// ordelin given the wrong file or hostile input: an export onto the database's own files, standard input
// without end, texts that a terminal would act on.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <filesystem>

#include "ToolProcess.h"
#include "taskstore/TaskMessages.h"
#include "tests/support/ScratchFolderTest.h"

namespace {

namespace fs = std::filesystem;

class OrdelinWrongFiles : public ScratchFolderTest {
protected:
    TToolRun Tool(const std::vector<std::string>& args, const TInputFeed& feed = {}) {
        return RunTool(root.string(), args, feed);
    }
};

TEST_F(OrdelinWrongFiles, ExportRefusesTheDatabaseAndLeavesItWhole) {
    ASSERT_EQ(Tool({"add", "Склад", "задание"}).Code, 0);
    const std::string before = Get("Ordelin.dat");
    const auto versions = [this] {
        std::error_code ec;
        return std::distance(fs::directory_iterator(P("Ordelin.versions"), ec), fs::directory_iterator());
    };
    const auto versionsBefore = versions();
    fs::create_hard_link(P("Ordelin.dat"), P("copy.csv"));
    for (const std::string target : {"Ordelin.dat", "./Ordelin.dat", "copy.csv"}) {
        SCOPED_TRACE(target);
        const TToolRun run = Tool({"export", target, "--format", "csv"});
        EXPECT_EQ(run.Code, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, TaskMessages::ExportIsDatabase(target) + "\n");
        EXPECT_EQ(Get("Ordelin.dat"), before);
    }
    EXPECT_EQ(versions(), versionsBefore) << "an export is no save";
    const TToolRun list = Tool({"list", "Склад"});
    EXPECT_EQ(list.Code, 0) << list.Err;
    EXPECT_NE(list.Out.find("задание"), std::string::npos);
}

// A gibibyte of one line without end, as `yes | tr -d '\n'` would pipe it.
TInputFeed EndlessLine(std::size_t total) {
    return [total, sent = std::size_t(0)](std::string& chunk) mutable {
        if (sent >= total) return false;
        chunk.assign(1 << 20, 'x');
        sent += chunk.size();
        return true;
    };
}

TEST_F(OrdelinWrongFiles, StandardInputIsReadWithTheBoundOfAFile) {
    struct Row {
        const char* Name;
        std::vector<std::string> Args;
        std::string Message;
    };
    const std::vector<Row> rows = {
        {"add", {"add", "Склад", "-"}, TaskMessages::CannotAdd(TaskMessages::StdInTooLong)},
        {"import", {"import", "-", "--format", "csv"}, TaskMessages::ImportTooLarge},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const TToolRun run = Tool(row.Args, EndlessLine(std::size_t(1) << 30));
        EXPECT_EQ(run.Code, 1);
        EXPECT_EQ(run.Err, row.Message + "\n");
        // The bound is 16 MB of input; a quarter of the gibibyte piped in would mean it was read whole.
        EXPECT_LT(run.PeakKilobytes, 256 * 1024) << "peak memory of the tool";
        EXPECT_FALSE(fs::exists(P("Ordelin.dat")));
    }
}

}  // namespace

#endif

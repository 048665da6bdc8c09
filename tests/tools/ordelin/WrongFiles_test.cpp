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

}  // namespace

#endif

// The command line: what each command accepts and what it refuses.
#include <gtest/gtest.h>

#include "ToolOptions.h"

namespace {

using Args = std::vector<std::string>;

// Runs argument lists through ParseToolOptions, which returns an optional: filled for a valid
// line, empty for a wrong one. The first table compares every parsed field, so an option that
// leaks into a field it should not touch shows up; the second only asks for refusal.
TEST(ToolOptions, ValidCommandLines) {
    struct Case {
        Args args;
        ToolCommand command;
        std::string archive, folder;
        std::vector<std::string> files;
        int index;
        bool withPaths, checkCrc, savePaths;
        // Empty when no --level was given, which stays distinct from --level default and its
        // fcDefault.
        std::optional<TFileCompressionLevel> level;
    };
    // Options may stand before, between or after the plain arguments, and a level may follow a
    // space or an equals sign. After a bare -- nothing is an option any more, so --odd-name
    // becomes a file to add.
    const std::vector<Case> cases = {
        {{"list", "a.zlb"}, ToolCommand::List, "a.zlb", "", {}, 0, false, false, false, {}},
        {{"test", "a.zlb"}, ToolCommand::Test, "a.zlb", "", {}, 0, false, false, false, {}},
        {{"extract", "a.zlb", "out"}, ToolCommand::Extract, "a.zlb", "out", {}, 0, false, false, false, {}},
        {{"extract", "--check-crc", "a.zlb", "out", "--with-paths"},
         ToolCommand::Extract,
         "a.zlb",
         "out",
         {},
         0,
         true,
         true,
         false,
         {}},
        {{"add", "a.zlb", "x", "y", "--level", "maximum", "--save-paths"},
         ToolCommand::Add,
         "a.zlb",
         "",
         {"x", "y"},
         0,
         false,
         false,
         true,
         fcMaximum},
        {{"add", "a.zlb", "--level=none", "x"}, ToolCommand::Add, "a.zlb", "", {"x"}, 0, false, false, false, fcNone},
        {{"add", "a.zlb", "--", "--odd-name"},
         ToolCommand::Add,
         "a.zlb",
         "",
         {"--odd-name"},
         0,
         false,
         false,
         false,
         {}},
        {{"replace", "a.zlb", "2", "w", "--level", "fastest"},
         ToolCommand::Replace,
         "a.zlb",
         "",
         {"w"},
         2,
         false,
         false,
         false,
         fcFastest},
        {{"replace", "a.zlb", "0", "w", "--level", "default"},
         ToolCommand::Replace,
         "a.zlb",
         "",
         {"w"},
         0,
         false,
         false,
         false,
         fcDefault},
    };
    for (const Case& c : cases) {
        const auto o = ParseToolOptions(c.args);
        // Has to stop the test here, because the lines below dereference the optional.
        ASSERT_TRUE(o) << c.args[0];
        EXPECT_EQ(o->Command, c.command);
        EXPECT_EQ(o->Archive, c.archive);
        EXPECT_EQ(o->Folder, c.folder);
        EXPECT_EQ(o->Files, c.files);
        EXPECT_EQ(o->Index, c.index);
        EXPECT_EQ(o->WithPaths, c.withPaths);
        EXPECT_EQ(o->CheckCrc, c.checkCrc);
        EXPECT_EQ(o->SavePaths, c.savePaths);
        EXPECT_EQ(o->Level, c.level);
    }
}

TEST(ToolOptions, WrongCommandLines) {
    // Options are refused outside their own command: --check-crc belongs to extract, not test. An
    // index must be a number to its last character, so 1x does not pass as 1, and it must fit an
    // int, which 99999999999 does not. Replace takes exactly one file.
    const std::vector<Args> cases = {
        {},
        {"help"},
        {"list"},
        {"list", "a", "b"},
        {"list", ""},
        {"test", "a", "--check-crc"},
        {"extract", "a"},
        {"extract", "a", "b", "c"},
        {"extract", "a", "b", "--level", "none"},
        {"add", "a"},
        {"add", "a", "x", "--level"},
        {"add", "a", "x", "--level", "best"},
        {"add", "a", "x", "--with-paths"},
        {"replace", "a", "x", "f"},
        {"replace", "a", "1x", "f"},
        {"replace", "a", "1", "f", "g"},
        {"replace", "a", "1", "f", "--save-paths"},
        {"replace", "a", "99999999999", "f"},
    };
    for (const Args& a : cases) {
        std::string joined;
        for (const auto& s : a) joined += s + " ";
        EXPECT_FALSE(ParseToolOptions(a)) << joined;
    }
}

}  // namespace

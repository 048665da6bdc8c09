// A reading command given a file that is not (or no longer) a sound database: it says so in Russian and
// leaves everything as it was. Nothing is renamed, set aside, replaced or made: no lock file beside a
// device or above a folder, no new archive in the place of someone's CSV.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "taskstore/TaskMessages.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/ToolRunner.h"

namespace fs = std::filesystem;

namespace {

// The shell quoting and whole-file read every tool test shares.
using testsupport::Slurp;
const auto& Quote = testsupport::ShellQuote;

struct WrongFileRow {
    const char* Name;
    // Puts the wrong file in the folder and returns the path given to --database.
    std::function<std::string(const ScratchFolderTest&, const fs::path& root)> Plant;
    std::function<std::string(const std::string& path)> Told;
};

void PrintTo(const WrongFileRow& row, std::ostream* os) { *os << row.Name; }

// A database whose bytes then turn in the middle: its trailer is whole, its CRC fails.
std::string DamagedArchive(const fs::path& root) {
    const std::string folder = (root / "make").string();
    fs::create_directories(folder);
    const std::string cmd = "cd " + Quote(folder) + " && " + Quote(ORDELIN_TOOL) + " add P one >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::string bytes = Slurp(folder + "/Ordelin.dat");
    fs::remove_all(folder);
    bytes[bytes.size() / 3] ^= 0x40;
    return bytes;
}

const WrongFileRow WrongFileRows[] = {
    {"ACsvFile",
     [](const ScratchFolderTest&, const fs::path& root) {
         testsupport::WriteFileBytes((root / "todo.csv").string(), "program,text\nP,купить хлеб\nP,позвонить\n");
         return (root / "todo.csv").string();
     },
     [](const std::string& path) { return TaskMessages::NotAnArchive(path); }},
    {"ADamagedDatabase",
     [](const ScratchFolderTest&, const fs::path& root) {
         testsupport::WriteFileBytes((root / "Ordelin.dat").string(), DamagedArchive(root));
         return (root / "Ordelin.dat").string();
     },
     [](const std::string& path) { return TaskMessages::DamagedLeft(path); }},
    {"AFolder",
     [](const ScratchFolderTest&, const fs::path& root) {
         fs::create_directory(root / "sub");
         return (root / "sub").string();
     },
     [](const std::string& path) { return TaskMessages::FolderInPlace(path); }},
};

class ReadingCommandsOnWrongFiles : public ScratchFolderTest, public ::testing::WithParamInterface<WrongFileRow> {
protected:
    int Tool(const std::vector<std::string>& args) {
        std::string cmd = "cd " + Quote(root.string()) + " && " + Quote(ORDELIN_TOOL);
        for (const auto& a : args) cmd += " " + Quote(a);
        cmd += " </dev/null >" + Quote(Out()) + " 2>" + Quote(Err());
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Out() const { return root.parent_path().string() + "/" + root.filename().string() + ".out"; }
    std::string Err() const { return root.parent_path().string() + "/" + root.filename().string() + ".err"; }
    void TearDown() override {
        fs::remove(Out());
        fs::remove(Err());
        ScratchFolderTest::TearDown();
    }
};

// The lock file beside a regular file holds no data: the reads take turns with writers through it.
testsupport::TreeSnapshot Files(const fs::path& root) {
    testsupport::TreeSnapshot tree = testsupport::SnapshotTree(root.string());
    tree.erase("Ordelin.lock");
    return tree;
}

TEST_P(ReadingCommandsOnWrongFiles, AreRefusedAndLeaveEverythingAsItWas) {
    const WrongFileRow& row = GetParam();
    const std::string path = row.Plant(*this, root);
    const testsupport::TreeSnapshot before = Files(root);
    for (const char* command : {"list", "programs", "export"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args{"--database", path, command};
        if (std::string(command) == "export") args.insert(args.end(), {"-", "--format", "csv"});
        EXPECT_EQ(Tool(args), 1);
        EXPECT_EQ(Slurp(Err()), row.Told(path) + "\n");
        EXPECT_EQ(Files(root), before);
    }
    EXPECT_EQ(Tool({"--database", path, "show", "0-000000"}), 1);
    EXPECT_EQ(Files(root), before);
    // A folder given as the database gets no lock file above it either.
    if (fs::is_directory(path)) {
        EXPECT_FALSE(fs::exists(root / "Ordelin.lock"));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadingCommandsOnWrongFiles, ::testing::ValuesIn(WrongFileRows),
                         [](const ::testing::TestParamInfo<WrongFileRow>& info) {
                             return std::string(info.param.Name);
                         });

class DatabaseGivenAsADevice : public ScratchFolderTest {};

TEST_F(DatabaseGivenAsADevice, NoLockFileIsMadeBesideIt) {
    // /dev is the system's: only a lock file appearing there is looked for, and removed if it does.
    const bool hadLock = fs::exists("/dev/Ordelin.lock");
    const std::string cmd = Quote(ORDELIN_TOOL) + " --database /dev/null list >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    if (!hadLock) {
        EXPECT_FALSE(fs::exists("/dev/Ordelin.lock"));
        fs::remove("/dev/Ordelin.lock");
    }
    EXPECT_TRUE(fs::exists("/dev/null") && !fs::is_regular_file("/dev/null"));
}

}  // namespace

#endif

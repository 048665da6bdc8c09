/*
 * Checks how a registry document is saved to a file and loaded again, outside Windows. The fixture
 * prepares a document with one key, and the tests save it into a scratch folder, compare the file
 * with the text of FormatRegText and count the folder's entries to see that no temporary file
 * remains. Failures are provoked by obstacles in the path and by injected faults in the file
 * layer, after which the earlier content must still be there.
 */
#include "platform/RegistryFile.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/FaultInjection.h"
#include "tests/support/ScratchFolderTest.h"

namespace ordelin::platform {
namespace {

namespace fs = std::filesystem;

class RegistryFileTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        // GoogleTest calls only this override, so the base's own preparation has to be started
        // from here.
        ScratchFolderTest::SetUp();
        FDocument.AddKey("HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin")
            .Set("Office XP Style", {rdInteger, {1, 0, 0, 0}});
    }
    // Returns the raw bytes, so comparisons also cover line ends. A file that cannot be opened
    // gives an empty string, not an error.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    TRegDocument FDocument;
};

TEST_F(RegistryFileTest, SaveCreatesFoldersAndLeavesNoTemporaryFile) {
    const fs::path file = root / "a" / "b" / "Ordelin.reg";
    ASSERT_TRUE(SaveRegFile(file, FDocument));
    // The second save differs from the first, so content left over from the first would show in
    // the comparison.
    FDocument.Keys[0].Set("Second", {rdBinary, {2}});
    ASSERT_TRUE(SaveRegFile(file, FDocument));  // replaces the first
    EXPECT_EQ(Read(file), FormatRegText(FDocument));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path())) {
        ++entries;
    }
    // Only Ordelin.reg itself may be there after two saves.
    EXPECT_EQ(entries, 1u);

    const TRegFileLoad load = LoadRegFile(file);
    EXPECT_EQ(load.State, TRegFileState::Loaded);
    ASSERT_EQ(load.Document.Keys.size(), 1u);
    EXPECT_EQ(load.Document.Keys[0].Values, FDocument.Keys[0].Values);
}

TEST_F(RegistryFileTest, LoadTellsMissingDamagedAndUnreadableApart) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*make)(const fs::path&);
        TRegFileState expected;
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, TRegFileState::Missing},
        {"missing folder", [](const fs::path&) {}, TRegFileState::Missing},
        {"garbage", [](const fs::path& p) { std::ofstream(p) << "not a registry text"; }, TRegFileState::Damaged},
        {"folder in its place", [](const fs::path& p) { fs::create_directories(p); }, TRegFileState::Unreadable},
        {"valid", [](const fs::path& p) { std::ofstream(p) << "Windows Registry Editor Version 5.00\n"; },
         TRegFileState::Loaded},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Numbered names keep a row from finding what an earlier row made. The missing folder row
        // has to differ in its parent, because root itself exists.
        const fs::path file = std::string(c.name) == "missing folder" ? root / "nowhere" / "Ordelin.reg"
                                                                      : root / (std::to_string(n++) + ".reg");
        c.make(file);
        EXPECT_EQ(LoadRegFile(file).State, c.expected) << c.name;
        // Holds for the valid row as well, since its text is a header without any section.
        EXPECT_TRUE(LoadRegFile(file).Document.Keys.empty()) << c.name;
    }
}

TEST_F(RegistryFileTest, SaveThroughASymbolicLinkKeepsTheLink) {
    const fs::path real = root / "dotfiles" / "Ordelin.reg";
    fs::create_directories(real.parent_path());
    std::ofstream(real) << "Windows Registry Editor Version 5.00\n";
    const fs::path link = root / "config" / "Ordelin.reg";
    fs::create_directories(link.parent_path());
    fs::create_symlink(real, link);

    // Renaming a new file over the link's own path would turn the link into a regular file and
    // leave the real one stale, so the save has to work on the link's target.
    ASSERT_TRUE(SaveRegFile(link, FDocument));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(real), FormatRegText(FDocument));
}

TEST_F(RegistryFileTest, FailedSaveLeavesTheOldFile) {
    // A regular file stands where the parent folder should be, so the folder cannot be created and
    // the save ends before anything is written.
    const fs::path blocked = root / "blocker" / "Ordelin.reg";
    std::ofstream(root / "blocker") << "a file, not a folder";
    EXPECT_FALSE(SaveRegFile(blocked, FDocument));
    EXPECT_EQ(Read(root / "blocker"), "a file, not a folder");

    // Renaming over a folder fails after the temporary file is written: it must not stay behind.
    const fs::path folderInPlace = root / "dir" / "Ordelin.reg";
    // The inner folder is there to show that the failed save did not clear its target.
    fs::create_directories(folderInPlace / "inner");
    EXPECT_FALSE(SaveRegFile(folderInPlace, FDocument));
    EXPECT_TRUE(fs::is_directory(folderInPlace / "inner"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root / "dir")) {
        ++entries;
    }
    // The one entry is the folder Ordelin.reg; a forgotten temporary file would be the second.
    EXPECT_EQ(entries, 1u);
}

// The save goes through the file layer, so its faults reach it as they reach the database's save:
// the old file stays whole, no temporary file is left, and only a failed folder sync after the
// replace still counts as saved.
TEST_F(RegistryFileTest, FileLayerFaultsLeaveTheOldFile) {
    struct Case {
        const char* name;
        FaultOp op;
        bool saved;
    };
    const Case cases[] = {
        {"temporary file", FaultOp::TempFile, false},
        {"open", FaultOp::Open, false},
        {"write", FaultOp::Write, false},
        {"flush", FaultOp::Flush, false},
        {"close", FaultOp::Close, false},
        {"replace", FaultOp::Rename, false},
        {"folder sync", FaultOp::SyncDir, true},
    };
    const fs::path file = root / "Ordelin.reg";
    TRegDocument changed = FDocument;
    changed.Keys[0].Set("Second", {rdBinary, {2}});
    for (const Case& c : cases) {
        // Puts the old content back for each row, so what is read later can only come from this
        // row's save.
        ASSERT_TRUE(SaveRegFile(file, FDocument));
        {
            FaultScope fault(1, EIO, static_cast<unsigned>(c.op));
            EXPECT_EQ(SaveRegFile(file, changed), c.saved) << c.name;
            // The folder sync row expects success and would also pass if its fault were never
            // reached; this rules that out.
            EXPECT_TRUE(FaultInjection::Fired()) << c.name;
        }
        // The file must hold one of the two texts in full, matching the result the save reported,
        // never a mixture.
        EXPECT_EQ(Read(file), FormatRegText(c.saved ? changed : FDocument)) << c.name;
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(root)) ++entries;
        EXPECT_EQ(entries, 1u) << c.name;
    }
}

}  // namespace
}  // namespace ordelin::platform

#endif

/*
 * Moves the process into folders with spaces, Cyrillic names and long paths, and compares
 * CurrentDirectory() with the resolved path. The working directory belongs to the whole process,
 * so the fixture saves it before each test and restores it afterwards.
 */
#include "platform/CurrentDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "tests/support/ScratchFolderTest.h"

namespace ordelin::platform {
namespace {

namespace fs = std::filesystem;

class CurrentDirectoryTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        FSaved = fs::current_path();
        ScratchFolderTest::SetUp();
    }
    void TearDown() override {
        // Back out first: Windows cannot remove the folder a process stands in.
        fs::current_path(FSaved);
        ScratchFolderTest::TearDown();
    }

    fs::path FSaved;
};

TEST_F(CurrentDirectoryTest, NamesTheDirectoryWeAreIn) {
    const fs::path cases[] = {
        root,
        root / "Задачи на неделю",
        root / "with spaces and 'quotes'",
        // Deeper than the first buffer the call tries.
        root / std::string(120, 'a') / std::string(120, 'b') / std::string(120, 'c') / std::string(120, 'd'),
    };
    for (const fs::path& dir : cases) {
        SCOPED_TRACE(dir.string());
        fs::create_directories(dir);
        fs::current_path(dir);
        const std::string got = CurrentDirectory();
        // The scratch folder may be reached through a symbolic link, so the expected path is
        // resolved first.
        EXPECT_EQ(got, fs::canonical(dir).string());
        EXPECT_NE(got.back(), PathSeparator);

        // The program builds its file names as directory, separator, name.
        std::ofstream(dir / "Ordelin.dat") << "x";
        // Fails if the name is cut short or its letters are garbled, since the file would not be
        // found.
        EXPECT_TRUE(fs::exists(got + PathSeparator + "Ordelin.dat"));
    }
}

TEST_F(CurrentDirectoryTest, RootKeepsItsSeparator) {
    // A root is the exception to the rule above: its name already ends in the separator, and
    // stripping that would change its meaning.
    const fs::path top = root.root_path();
    fs::current_path(top);
    EXPECT_EQ(CurrentDirectory(), top.string());
    EXPECT_EQ(CurrentDirectory().back(), PathSeparator);
}

#ifndef _WIN32
TEST_F(CurrentDirectoryTest, RemovedDirectoryThrows) {
    const fs::path gone = root / "gone";
    fs::create_directories(gone);
    fs::current_path(gone);
    // POSIX systems allow removing the folder a process stands in, which leaves it without a path
    // to report.
    fs::remove(gone);
    EXPECT_THROW(CurrentDirectory(), std::system_error);
}
#endif

}  // namespace
}  // namespace ordelin::platform

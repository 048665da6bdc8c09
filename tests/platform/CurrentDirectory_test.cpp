#include "platform/CurrentDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace ordelin::platform {
namespace {

namespace fs = std::filesystem;

class CurrentDirectoryTest : public testing::Test {
protected:
    void SetUp() override {
        FSaved = fs::current_path();
        FRoot = fs::temp_directory_path() /
                ("ordelin-cwd-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(FRoot);
        fs::create_directories(FRoot);
    }
    void TearDown() override {
        fs::current_path(FSaved);
        std::error_code ec;
        fs::remove_all(FRoot, ec);
    }

    fs::path FSaved;
    fs::path FRoot;
};

TEST_F(CurrentDirectoryTest, NamesTheDirectoryWeAreIn) {
    const fs::path cases[] = {
        FRoot,
        FRoot / "Задачи на неделю",
        FRoot / "with spaces and 'quotes'",
        // Deeper than the first buffer the call tries.
        FRoot / std::string(120, 'a') / std::string(120, 'b') / std::string(120, 'c') / std::string(120, 'd'),
    };
    for (const fs::path& dir : cases) {
        SCOPED_TRACE(dir.string());
        fs::create_directories(dir);
        fs::current_path(dir);
        const std::string got = CurrentDirectory();
        EXPECT_EQ(got, fs::canonical(dir).string());
        EXPECT_NE(got.back(), PathDelim);

        // The program builds its file names as directory, separator, name.
        std::ofstream(dir / "Ordelin.dat") << "x";
        EXPECT_TRUE(fs::exists(got + PathDelim + "Ordelin.dat"));
    }
}

TEST_F(CurrentDirectoryTest, RootKeepsItsSeparator) {
    const fs::path root = FRoot.root_path();
    fs::current_path(root);
    EXPECT_EQ(CurrentDirectory(), root.string());
    EXPECT_EQ(CurrentDirectory().back(), PathDelim);
}

#ifndef _WIN32
TEST_F(CurrentDirectoryTest, RemovedDirectoryThrows) {
    const fs::path gone = FRoot / "gone";
    fs::create_directories(gone);
    fs::current_path(gone);
    fs::remove(gone);
    EXPECT_THROW(CurrentDirectory(), std::system_error);
}
#endif

} // namespace
} // namespace ordelin::platform

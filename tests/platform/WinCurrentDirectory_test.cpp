// The current directory on Windows: UTF-8 from the wide API, backslashes, and a drive root.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CurrentDirectory.h"
#include "platform/FileSystem.h"
#include "tests/windows/WinTestSupport.h"

namespace {

using ordelin::platform::CurrentDirectory;
using ordelin::platform::PathSeparator;
using wintest::ScratchFolder;
using wintest::Wide;

class WinCurrentDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t buffer[MAX_PATH + 1] = {};
        GetCurrentDirectoryW(MAX_PATH + 1, buffer);
        FSaved = buffer;
    }
    void TearDown() override { SetCurrentDirectoryW(FSaved.c_str()); }

    std::wstring FSaved;
};

// However the folder was entered, the name comes back as the system keeps it, in UTF-8, and a
// file name joined with a backslash reaches the file.
TEST_F(WinCurrentDirectory, NamesTheFolderInUtf8) {
    ScratchFolder scratch("cwd");
    const std::string deeper = scratch / "Ёлка и «кавычки»";
    std::filesystem::create_directories(wintest::FsPath(deeper));
    struct Case {
        std::string Enter;     // as given to SetCurrentDirectoryW
        std::string Expected;  // CurrentDirectory()
    };
    const std::string withSlashes = [&] {
        std::string s = deeper;
        for (char& c : s)
            if (c == '\\') c = '/';
        return s;
    }();
    for (const Case& c : std::vector<Case>{{scratch.Path(), scratch.Path()},
                                           {deeper, deeper},
                                           {deeper + "\\", deeper},
                                           {withSlashes, deeper},
                                           {deeper + "\\..", scratch.Path()}}) {
        SCOPED_TRACE(c.Enter);
        ASSERT_TRUE(SetCurrentDirectoryW(Wide(c.Enter).c_str()));
        const std::string got = CurrentDirectory();
        EXPECT_EQ(got, c.Expected);
        EXPECT_NE(got.back(), PathSeparator);
        wintest::WriteBytes(got + PathSeparator + "Ordelin.dat", "x");
        EXPECT_TRUE(ordelin::platform::FileExists(c.Expected + "\\Ordelin.dat"));
        EXPECT_EQ(wintest::ReadBytes(c.Expected + "\\Ordelin.dat"), "x");
    }
}

// A drive root is the one name that keeps its separator: "C:\", never "C:" (the drive's current folder).
TEST_F(WinCurrentDirectory, DriveRootKeepsItsBackslash) {
    const std::string temp = wintest::SystemTempFolder();
    const std::string root = temp.substr(0, 3);  // "C:\"
    ASSERT_EQ(root[1], ':');
    for (const std::string& enter : {root, root.substr(0, 2) + "/", root + "."}) {
        SCOPED_TRACE(enter);
        ASSERT_TRUE(SetCurrentDirectoryW(Wide(enter).c_str()));
        EXPECT_EQ(CurrentDirectory(), root);
    }
}

}  // namespace

#endif  // _WIN32

// The folder part of a path, with the trailing separator kept or dropped, by this system's rules.
#include "platform/PathText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ordelin::platform {
namespace {

// One path with both answers, so a row shows where they differ: a/b/c gives a/b/ and a/b.
struct FolderCase {
    const char* Name;
    std::string Path;
    std::string FolderPart;  // FolderPartOf
    std::string Parent;      // ParentFolder
};

// GoogleTest finds this by its argument type and shows the row's name with a failure. The names
// hold blanks, so they could not serve as test name suffixes.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.Name; }

class PathFolders : public testing::TestWithParam<FolderCase> {};

TEST_P(PathFolders, SplitWhereTheSystemDoes) {
    const FolderCase& c = GetParam();
    EXPECT_EQ(FolderPartOf(c.Path), c.FolderPart);
    EXPECT_EQ(ParentFolder(c.Path), c.Parent);
}

#ifdef _WIN32
// A drive root keeps its separator even as a parent, because C: alone means the current folder of
// that drive, which is what the drive relative row expects.
INSTANTIATE_TEST_SUITE_P(Windows, PathFolders,
                         testing::Values(FolderCase{"file in folder", "C:\\data\\Ordelin.dat", "C:\\data\\",
                                                    "C:\\data"},
                                         FolderCase{"file at a drive root", "C:\\Ordelin.dat", "C:\\", "C:\\"},
                                         FolderCase{"drive relative", "C:Ordelin.dat", "C:", "C:"},
                                         FolderCase{"forward slashes", "a/b/c", "a/b/", "a/b"},
                                         FolderCase{"bare name", "Ordelin.dat", "", "."}));
#else
// The root keeps its slash, since dropping it would leave nothing. A bare name has an empty folder
// part but the parent ".", which can be used as a folder.
INSTANTIATE_TEST_SUITE_P(
    Posix, PathFolders,
    testing::Values(FolderCase{"file in folder", "/data/Ordelin.dat", "/data/", "/data"},
                    FolderCase{"file at the root", "/Ordelin.dat", "/", "/"},
                    FolderCase{"relative", "a/b/c", "a/b/", "a/b"}, FolderCase{"bare name", "Ordelin.dat", "", "."},
                    // A backslash and a colon are characters of a name here.
                    FolderCase{"backslash in a folder name", "/my\\tasks/Ordelin.dat", "/my\\tasks/", "/my\\tasks"},
                    FolderCase{"backslash and colon only", "C:\\Ordelin.dat", "", "."}));
#endif

}  // namespace
}  // namespace ordelin::platform

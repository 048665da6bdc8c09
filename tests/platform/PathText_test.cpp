// The folder part of a path, with the trailing separator kept or dropped, by this system's rules.
#include "platform/PathText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ordelin::platform {
namespace {

// One path with both answers: FolderPart keeps the trailing separator, so folder part plus file
// name gives the path again, while Parent drops it unless that would change which folder is meant.
struct FolderCase {
    const char* Name;
    std::string Path;
    std::string FolderPart;  // FolderPartOf
    std::string Parent;      // ParentFolder
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.Name; }

class PathFolders : public testing::TestWithParam<FolderCase> {};

TEST_P(PathFolders, SplitWhereTheSystemDoes) {
    const FolderCase& c = GetParam();
    EXPECT_EQ(FolderPartOf(c.Path), c.FolderPart);
    EXPECT_EQ(ParentFolder(c.Path), c.Parent);
}

#ifdef _WIN32
// At a drive root the parent keeps its backslash, because "C:" alone means the current folder of
// that drive. For the same reason the drive-relative path must give "C:" and not "C:\". A bare
// name has an empty folder part, but its parent is "." so that it still names a folder.
INSTANTIATE_TEST_SUITE_P(Windows, PathFolders,
                         testing::Values(FolderCase{"file in folder", "C:\\data\\Ordelin.dat", "C:\\data\\",
                                                    "C:\\data"},
                                         FolderCase{"file at a drive root", "C:\\Ordelin.dat", "C:\\", "C:\\"},
                                         FolderCase{"drive relative", "C:Ordelin.dat", "C:", "C:"},
                                         FolderCase{"forward slashes", "a/b/c", "a/b/", "a/b"},
                                         FolderCase{"bare name", "Ordelin.dat", "", "."}));
#else
// For "/Ordelin.dat" dropping the slash would leave nothing, so the parent stays "/". In the last
// case there is no slash at all, so the whole text is one file name and the answers are those of a
// bare name.
INSTANTIATE_TEST_SUITE_P(
    Posix, PathFolders,
    testing::Values(FolderCase{"file in folder", "/data/Ordelin.dat", "/data/", "/data"},
                    FolderCase{"file at the root", "/Ordelin.dat", "/", "/"},
                    FolderCase{"relative", "a/b/c", "a/b/", "a/b"}, FolderCase{"bare name", "Ordelin.dat", "", "."},
                    // A backslash and a colon are characters of a name here.
                    FolderCase{"backslash in a folder name", "/my\\tasks/Ordelin.dat", "/my\\tasks/", "/my\\tasks"},
                    FolderCase{"backslash and colon only", "C:\\Ordelin.dat", "", "."}));
#endif

// Length is the number of leading separators that belong to a network path, 0 when the path is not
// one.
struct PrefixCase {
    const char* Name;
    std::string Path;
    std::size_t Length;
};

void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.Name; }

class NetworkPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(NetworkPrefix, OnlyAWindowsNetworkPathKeepsItsTwoSeparators) {
    EXPECT_EQ(NetworkPrefixLength(GetParam().Path), GetParam().Length);
}

#ifdef _WIN32
// The result is 2 or 0 here: a third separator is not counted, and a single one makes a path on
// the current drive, not a network path.
INSTANTIATE_TEST_SUITE_P(Windows, NetworkPrefix,
                         testing::Values(PrefixCase{"share", "\\\\server\\share", 2},
                                         PrefixCase{"share in forward slashes", "//server/share", 2},
                                         PrefixCase{"three separators", "\\\\\\server", 2},
                                         PrefixCase{"drive root", "C:\\data", 0},
                                         PrefixCase{"one separator", "\\data", 0}, PrefixCase{"empty", "", 0}));
#else
// The same share spellings that give 2 on Windows give 0 here, so a doubled leading slash gets no
// special treatment.
INSTANTIATE_TEST_SUITE_P(Posix, NetworkPrefix,
                         testing::Values(PrefixCase{"double slash is the root", "//server/share", 0},
                                         PrefixCase{"backslashes are name characters", "\\\\server\\share", 0},
                                         PrefixCase{"absolute", "/data", 0}, PrefixCase{"empty", "", 0}));
#endif

}  // namespace
}  // namespace ordelin::platform

// File-system services: tests, delete, rename, atomic replace, folders and temporary files.
#include "platform/FileSystem.h"

#include <cerrno>
#include <set>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileError.h"
#include "tests/support/ScratchFolderTest.h"

namespace fsys = ordelin::platform;

namespace {

// Checks the path-based services against files and folders laid out in a scratch folder, with
// std::filesystem as the independent witness in several places. Two styles of failure are pinned
// down: the existence tests, TryRemoveFile and CreateDirectories answer false, while rename,
// replace, remove, listing, syncing and temporary-file creation throw FileError. After a failed
// rename or replace, the tests also read files back to show that their contents survived.
class FileSystem : public ScratchFolderTest {};

TEST_F(FileSystem, ExistenceTests) {
    Put("file", "x");
    std::filesystem::create_directories(root / "dir");
    std::filesystem::create_symlink(root / "dir", root / "dirlink");
    struct Case {
        std::string path;
        bool file, dir;
    };
    // Links are followed, so "dirlink" counts as a folder. A path that runs through a file and an
    // empty path both give a plain false rather than an error.
    for (const Case& c : std::vector<Case>{{P("file"), true, false},
                                           {P("dir"), false, true},
                                           {P("dirlink"), false, true},
                                           {P("missing"), false, false},
                                           {P("file/inside"), false, false},
                                           {"", false, false}}) {
        EXPECT_EQ(fsys::FileExists(c.path), c.file) << c.path;
        EXPECT_EQ(fsys::DirectoryExists(c.path), c.dir) << c.path;
    }
}

TEST_F(FileSystem, RemoveAndRename) {
    Put("a", "A");
    Put("b", "B");
    fsys::RenameFile(P("a"), P("c"));
    EXPECT_EQ(Get("c"), "A");
    EXPECT_FALSE(fsys::FileExists(P("a")));
    // POSIX rename would replace "b" without a word, so EEXIST here is a promise of this layer.
    // The contents of both files are checked afterwards.
    try {
        fsys::RenameFile(P("c"), P("b"));
        ADD_FAILURE() << "rename over an existing file";
    } catch (const fsys::FileError& e) {
        EXPECT_EQ(e.Code(), EEXIST);
    }
    EXPECT_EQ(Get("b"), "B");
    EXPECT_EQ(Get("c"), "A");

    fsys::RemoveFile(P("b"));
    EXPECT_FALSE(fsys::FileExists(P("b")));
    // The file is already gone, so the Try form reports false; RemoveFile on the same path below
    // throws ENOENT.
    EXPECT_FALSE(fsys::TryRemoveFile(P("b")));
    EXPECT_TRUE(fsys::TryRemoveFile(P("c")));
    try {
        fsys::RemoveFile(P("b"));
        ADD_FAILURE() << "removed a missing file";
    } catch (const fsys::FileError& e) {
        EXPECT_EQ(e.Code(), ENOENT);
    }
}

TEST_F(FileSystem, AtomicReplace) {
    Put("new", "new contents");
    Put("target", "old contents");
    fsys::AtomicReplace(P("new"), P("target"));
    EXPECT_EQ(Get("target"), "new contents");
    EXPECT_FALSE(fsys::FileExists(P("new")));

    Put("fresh", "f");
    // The target need not exist: the replace then acts as a plain move.
    fsys::AtomicReplace(P("fresh"), P("nothing-there-yet"));
    EXPECT_EQ(Get("nothing-there-yet"), "f");

    EXPECT_THROW(fsys::AtomicReplace(P("missing"), P("target")), fsys::FileError);
    EXPECT_EQ(Get("target"), "new contents");
    std::filesystem::create_directories(root / "dir");
    std::filesystem::create_directories(root / "dir" / "full");
    // The file makes dir/full a folder with contents, which a file cannot be moved over.
    Put("dir/full/x", "x");
    Put("s", "s");
    EXPECT_THROW(fsys::AtomicReplace(P("s"), P("dir/full")), fsys::FileError);
    EXPECT_EQ(Get("s"), "s") << "the source stays when the move fails";
}

TEST_F(FileSystem, CreateDirectories) {
    Put("file", "x");
    struct Case {
        std::string path;
        bool ok;
    };
    // The rows build on each other: the first creates a/b/c, so the next two show that existing
    // folders count as success, with or without a trailing separator. A file at the end of the
    // path or on the way gives false.
    for (const Case& c : std::vector<Case>{{P("a/b/c"), true},
                                           {P("a/b"), true},
                                           {P("a/b/c/"), true},
                                           {P("file/sub"), false},
                                           {P("file"), false},
                                           {"", false}}) {
        EXPECT_EQ(fsys::CreateDirectories(c.path), c.ok) << c.path;
        if (c.ok) {
            EXPECT_TRUE(std::filesystem::is_directory(c.path));
        }
    }
}

TEST_F(FileSystem, ListDirectory) {
    Put("f1", "1");
    Put("f2", "2");
    std::filesystem::create_directories(root / "sub");
    std::filesystem::create_symlink(root / "sub", root / "link");
    // A set is used because the order of a directory listing is not fixed. The link to "sub" is
    // expected with false: entries describe the link, unlike DirectoryExists, which follows it.
    std::set<std::pair<std::string, bool>> seen;
    for (const auto& e : fsys::ListDirectory(root.string())) seen.emplace(e.Name, e.IsDirectory);
    EXPECT_EQ(seen,
              (std::set<std::pair<std::string, bool>>{{"f1", false}, {"f2", false}, {"sub", true}, {"link", false}}));
    // An empty folder yields no entries, so "." and ".." are left out.
    EXPECT_TRUE(fsys::ListDirectory(P("sub")).empty());
    EXPECT_THROW(fsys::ListDirectory(P("missing")), fsys::FileError);
}

TEST_F(FileSystem, TemporaryFiles) {
    std::set<std::string> names;
    // The files stay in place during the loop, so each call has to find a name not yet taken; 40
    // distinct names in the set prove it.
    for (int i = 0; i < 40; ++i) {
        const std::string t = fsys::CreateTempFile(root.string(), "ZLB");
        EXPECT_EQ(std::filesystem::path(t).parent_path(), root);
        // Searching backwards from position 0 can match at the start alone, so this is a
        // starts-with test.
        EXPECT_EQ(std::filesystem::path(t).filename().string().rfind("ZLB", 0), 0u) << t;
        EXPECT_TRUE(fsys::FileExists(t));
        EXPECT_EQ(std::filesystem::file_size(t), 0u);
        names.insert(t);
    }
    EXPECT_EQ(names.size(), 40u);
    EXPECT_FALSE(fsys::CreateTempFile(root.string() + "/", "X").empty()) << "a trailing separator is fine";
    EXPECT_THROW(fsys::CreateTempFile(P("missing"), "ZLB"), fsys::FileError);

    const std::string tmp = fsys::TempDirectory();
    ASSERT_FALSE(tmp.empty());
    // The trailing separator lets a caller append a file name directly.
    EXPECT_EQ(tmp.back(), fsys::PathSeparator);
    EXPECT_TRUE(fsys::DirectoryExists(tmp));
}

TEST_F(FileSystem, SyncDirectory) {
    EXPECT_NO_THROW(fsys::SyncDirectory(root.string()));
    EXPECT_THROW(fsys::SyncDirectory(P("missing")), fsys::FileError);
}

}  // namespace

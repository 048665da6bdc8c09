// The file layer where a file is not simply a file: links (dangling, looping, planted), FIFOs, read-only
// files, a move that must not replace, and a replace that must keep what the user set on the file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FaultInjection.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolderTest.h"

namespace fsys = ordelin::platform;
namespace fs = std::filesystem;

namespace {

// Exercises the file layer on real links, FIFOs, permission bits, extended attributes and ACLs
// made in a scratch folder. Each test builds its layout with system calls or std::filesystem,
// makes the call under test, then inspects both the path named and the place a link points to,
// since damage would show at the far end. The fixture's helpers read back modes and attributes and
// probe what the file system supports, so checks that depend on this can be left out. Tests that
// need a FIFO make it through MakeFifo, which also starts a watchdog alarm that teardown cancels.
class FileLinks : public ScratchFolderTest {
protected:
    void TearDown() override {
        // The alarm belongs to the process, not the test. Left pending, it would end a later test
        // up to 20 seconds afterwards, as SIGALRM kills the process by default.
        alarm(0);
        ScratchFolderTest::TearDown();
    }
    // A FIFO waits for a writer when opened plainly; the alarm ends a test that would hang for ever.
    void MakeFifo(const std::string& rel) {
        ASSERT_EQ(mkfifo(P(rel).c_str(), 0644), 0);
        alarm(20);
    }
    mode_t ModeOf(const std::string& rel) const {
        struct stat st {};
        EXPECT_EQ(::stat(P(rel).c_str(), &st), 0);
        // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits.
        // If stat failed, the zeroed struct gives 0 after the failure is recorded.
        return st.st_mode & 07777;
    }
    std::string Attribute(const std::string& rel, const char* name) const {
        char value[256];
        const ssize_t n = ::getxattr(P(rel).c_str(), name, value, sizeof value);
        return n < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(n));
    }
    // Whether the scratch folder's file system keeps user attributes at all.
    bool HasUserAttributes() {
        Put("probe", "");
        // Support depends on the mounted file system, so the probe tries a real write instead of
        // asking about the platform.
        const bool ok = ::setxattr(P("probe").c_str(), "user.probe", "1", 1, 0) == 0;
        fs::remove(P("probe"));
        return ok;
    }
};

TEST_F(FileLinks, QueryPathSaysMissingOnlyWhenTheSystemSaysSo) {
    Put("file", "x");
    fs::create_directory(root / "dir");
    fs::create_symlink(root / "file", root / "link");
    fs::create_symlink(root / "gone", root / "dangling");
    // The two links point at each other, so following either one never reaches a file and the
    // system answers ELOOP.
    fs::create_symlink(root / "loop2", root / "loop1");
    fs::create_symlink(root / "loop1", root / "loop2");
    MakeFifo("fifo");
    struct Row {
        const char* Name;
        fsys::PathKind Kind;
    };
    // A good link reports what it leads to, while a dangling one has its own kind: the name is
    // taken although nothing can be opened through it. Treating it as Missing would let a caller
    // think the name is free.
    for (const Row& row : std::vector<Row>{{"file", fsys::PathKind::RegularFile},
                                           {"dir", fsys::PathKind::Directory},
                                           {"link", fsys::PathKind::RegularFile},
                                           {"dangling", fsys::PathKind::DanglingLink},
                                           {"fifo", fsys::PathKind::Other},
                                           {"missing", fsys::PathKind::Missing},
                                           {"dir/missing", fsys::PathKind::Missing}}) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(fsys::QueryPath(P(row.Name)), row.Kind);
    }
    // Errors of the query itself are failures, not absence.
    struct ErrorRow {
        const char* Why;
        std::string Path;
        int Injected;
        int Code;
    };
    for (const ErrorRow& row :
         std::vector<ErrorRow>{{"a loop of links", P("loop1"), 0, ELOOP},
                               {"a file used as a folder", P("file/inside"), 0, ENOTDIR},
                               {"an input/output error", P("file"), EIO, EIO},
                               {"an input/output error on a missing name", P("missing"), EIO, EIO}}) {
        SCOPED_TRACE(row.Why);
        std::unique_ptr<fsys::FaultScope> fault;
        // Injected is 0 where the layout itself causes the error. The pointer lets the fault be
        // optional and still live through the query below.
        if (row.Injected) fault = std::make_unique<fsys::FaultScope>(1, row.Injected, unsigned(fsys::FaultOp::Query));
        try {
            fsys::QueryPath(row.Path);
            ADD_FAILURE() << "no error";
        } catch (const fsys::FileError& e) {
            EXPECT_EQ(e.Code(), row.Code);
        }
    }
}

TEST_F(FileLinks, ResolveLinksFollowsTheChainFromEachLinksOwnFolder) {
    fs::create_directories(root / "share" / "deep");
    Put("share/deep/real", "x");
    // Joined to its own folder, this gives share/deep/real. Joined to the scratch root, it would
    // give deep/real, which does not exist.
    fs::create_symlink("deep/real", root / "share" / "relative");        // relative to share/
    fs::create_symlink(root / "share" / "relative", root / "absolute");  // a link to a link
    fs::create_symlink("share/gone", root / "dangling");
    // A missing end is no error here: "dangling" resolves to share/gone, and a name that is no
    // link comes back as it was.
    for (const auto& [name, expected] :
         std::vector<std::pair<std::string, std::string>>{{"absolute", P("share/deep/real")},
                                                          {"share/relative", P("share/deep/real")},
                                                          {"share/deep/real", P("share/deep/real")},
                                                          {"dangling", P("share/gone")},
                                                          {"missing", P("missing")}}) {
        SCOPED_TRACE(name);
        // Normalising works on the text alone, so it evens out spellings such as "./" without
        // following a link and hiding a wrong answer.
        EXPECT_EQ(fs::path(fsys::ResolveLinks(P(name))).lexically_normal(), fs::path(expected).lexically_normal());
    }
    fs::create_symlink(root / "b", root / "a");
    fs::create_symlink(root / "a", root / "b");
    // A loop has no end to return, so it must finish with an error rather than run on.
    EXPECT_THROW(fsys::ResolveLinks(P("a")), fsys::FileError);
}

TEST_F(FileLinks, NonRegularFilesAreRefusedAtOnce) {
    MakeFifo("fifo");
    for (const fsys::FileOpen mode : {fsys::FileOpen::Read, fsys::FileOpen::ReadWrite}) {
        try {
            fsys::File f(P("fifo"), mode);
            ADD_FAILURE() << "a FIFO opened as a file";
        } catch (const fsys::FileError& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
    }
    // The system opens this device without trouble, so the refusal has to come from a check of the
    // file's type.
    EXPECT_THROW(fsys::File("/dev/null", fsys::FileOpen::Read), fsys::FileError);
}

TEST_F(FileLinks, RenameNeverReplacesAnythingAtTheNewName) {
    Put("file", "old");
    fs::create_symlink(root / "gone", root / "dangling");
    // A plain POSIX rename would silently replace both. The dangling link is the harder case,
    // since an existence test that follows links reports nothing there.
    for (const char* taken : {"file", "dangling"}) {
        SCOPED_TRACE(taken);
        Put("new", "new");
        try {
            fsys::RenameFile(P("new"), P(taken));
            ADD_FAILURE() << "renamed over " << taken;
        } catch (const fsys::FileError& e) {
            EXPECT_EQ(e.Code(), EEXIST);
        }
        EXPECT_EQ(Get("new"), "new");
    }
    EXPECT_EQ(Get("file"), "old");
    EXPECT_TRUE(fs::is_symlink(root / "dangling"));
    // Nothing was created through the link either.
    EXPECT_FALSE(fs::exists(root / "gone"));
    fsys::RenameFile(P("new"), P("free"));
    EXPECT_EQ(Get("free"), "new");
    EXPECT_FALSE(fs::exists(root / "new"));
}

TEST_F(FileLinks, CreateFileAfreshNeverWritesThroughALink) {
    fs::create_directory(root / "outside");
    Put("outside/victim", "precious");
    fs::create_symlink(root / "outside" / "victim", root / "planted");
    fs::create_symlink(root / "outside" / "new", root / "dangling");
    // An ordinary create-and-truncate follows links: "planted" would empty outside/victim, and
    // "dangling" would make outside/new. Here the link itself has to give way to a new regular
    // file.
    for (const char* name : {"planted", "dangling"}) {
        SCOPED_TRACE(name);
        fsys::File f = fsys::CreateFileAfresh(P(name));
        f.Write("mine", 4);
        f.Close();
        EXPECT_FALSE(fs::is_symlink(root / name));
        EXPECT_EQ(Get(name), "mine");
    }
    EXPECT_EQ(Get("outside/victim"), "precious");
    EXPECT_FALSE(fs::exists(root / "outside" / "new"));
    // A folder at the name stays; the create fails.
    fs::create_directory(root / "folder");
    EXPECT_THROW(fsys::CreateFileAfresh(P("folder")), fsys::FileError);
    EXPECT_TRUE(fs::is_directory(root / "folder"));
}

TEST_F(FileLinks, CreateFoldersBelowRefusesALinkOnTheWay) {
    fs::create_directories(root / "dest");
    fs::create_directories(root / "outside");
    fs::create_symlink(root / "outside", root / "dest" / "docs");
    EXPECT_TRUE(fsys::CreateFoldersBelow(P("dest"), {"a", "b"}));
    EXPECT_TRUE(fs::is_directory(root / "dest" / "a" / "b"));
    // The link "docs" leads to an existing folder, so a plain recursive create would succeed and
    // put "sub" in outside. The refusal is a false result, not an exception.
    EXPECT_FALSE(fsys::CreateFoldersBelow(P("dest"), {"docs", "sub"}));
    EXPECT_TRUE(fs::is_empty(root / "outside"));
}

TEST_F(FileLinks, ReadOnlyMeansNoWriteBitForAnyoneOrRefusedBySystem) {
    // One write bit anywhere is enough to say no: 0464 denies writing to the owner but grants it
    // to the group, so it is not read-only. 0400 has no write bit and is.
    for (const auto& [mode, readOnly] : std::vector<std::pair<mode_t, bool>>{
             {0644, false}, {0600, false}, {0464, false}, {0444, true}, {0400, true}, {0000, true}}) {
        SCOPED_TRACE(mode);
        Put("f", "x");
        fs::permissions(root / "f", static_cast<fs::perms>(mode));
        EXPECT_EQ(fsys::IsReadOnlyFile(P("f")), readOnly);
        // The file is removed before the next row because Put could not reopen a file without
        // write permission, unless the tests run as root.
        fs::remove(root / "f");
    }
    EXPECT_FALSE(fsys::IsReadOnlyFile(P("missing")));
}

TEST_F(FileLinks, AtomicReplaceKeepsModeOwnerAndAttributes) {
    Put("target", "old");
    Put("source", "new");
    // The two modes differ on purpose: a bare rename would leave the target with the source's
    // 0600.
    fs::permissions(root / "target", static_cast<fs::perms>(0664));
    fs::permissions(root / "source", static_cast<fs::perms>(0600));
    // Another owner and group, where the process may give them away (the tests may run as root).
    const bool canChown = ::chown(P("target").c_str(), 65534, 65534) == 0;
    const bool attributes = HasUserAttributes();
    if (attributes) {
        ASSERT_EQ(::setxattr(P("target").c_str(), "user.origin", "synced", 6, 0), 0);
    }

    fsys::AtomicReplace(P("source"), P("target"));

    EXPECT_EQ(Get("target"), "new");
    EXPECT_FALSE(fs::exists(root / "source"));
    EXPECT_EQ(ModeOf("target"), 0664u) << std::oct << ModeOf("target");
    struct stat st {};
    ASSERT_EQ(::stat(P("target").c_str(), &st), 0);
    // Without the right to change owners, the target still belongs to the user running the test,
    // who made both files.
    if (canChown) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    } else {
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    if (attributes) {
        EXPECT_EQ(Attribute("target", "user.origin"), "synced");
    }
}

TEST_F(FileLinks, AtomicReplaceKeepsAnAcl) {
    Put("target", "old");
    Put("source", "new");
    fs::permissions(root / "target", static_cast<fs::perms>(0640));
    // One more user may read and write: the ACL is the bytes of system.posix_acl_access.
    if (std::system(("setfacl -m u:65533:rw " + P("target") + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no setfacl, or no ACLs on this file system";
    const std::string before = Attribute("target", "system.posix_acl_access");
    ASSERT_NE(before, "<none>");
    fsys::AtomicReplace(P("source"), P("target"));
    EXPECT_EQ(Get("target"), "new");
    EXPECT_EQ(Attribute("target", "system.posix_acl_access"), before);
    // The file began as 0640. The added entry with rw widens the mask to the union of the group's
    // r and the user's rw, so the group digit reads 6.
    EXPECT_EQ(ModeOf("target"), 0660u) << std::oct << ModeOf("target");  // the group bits show the ACL's mask
}

TEST_F(FileLinks, ListDirectoryTellsALinkToAFolderApart) {
    fs::create_directory(root / "sub");
    Put("file", "x");
    fs::create_directory_symlink(root / "sub", root / "sublink");
    fs::create_symlink(root / "file", root / "filelink");
    // The pair holds IsDirectory, then IsLinkToDirectory. A link to a folder is {false, true}, so
    // a walk that descends on IsDirectory alone does not leave the tree through it. Keying by name
    // makes the listing order irrelevant.
    std::map<std::string, std::pair<bool, bool>> seen;
    for (const fsys::DirEntry& e : fsys::ListDirectory(root.string()))
        seen[e.Name] = {e.IsDirectory, e.IsLinkToDirectory};
    const std::map<std::string, std::pair<bool, bool>> expected{
        {"sub", {true, false}}, {"file", {false, false}}, {"sublink", {false, true}}, {"filelink", {false, false}}};
    EXPECT_EQ(seen, expected);
}

}  // namespace

#endif

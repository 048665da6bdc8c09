// Two real users of one group on a folder they share (mode 2775), each running ordelin: the lock file the
// first one makes lets the second one in, and a lock file the second cannot open (0644, as older versions
// made it) leaves the database read-only for them, with the reason, and unchanged. Needs the administrator
// to make the users; skipped with a line otherwise.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "taskstore/TaskMessages.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/ToolRunner.h"

namespace {

// The shell quoting and whole-file read every tool test shares.
using testsupport::Slurp;
const auto& Quote = testsupport::ShellQuote;

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A group and two members of it, made for one test and removed whatever happens.
class TwoUsers {
public:
    TwoUsers() {
        const std::string tag = std::to_string(::getpid());
        Group = "ordsg" + tag;
        First = "ordsa" + tag;
        Second = "ordsb" + tag;
        Remove();
        Made = Shell("groupadd " + Group + " && useradd -M -N -g " + Group + " -s /bin/sh " + First +
                     " && useradd -M -N -g " + Group + " -s /bin/sh " + Second) == 0;
    }
    ~TwoUsers() { Remove(); }
    TwoUsers(const TwoUsers&) = delete;
    TwoUsers& operator=(const TwoUsers&) = delete;

    std::string Group, First, Second;
    bool Made = false;

private:
    void Remove() const {
        Shell("userdel " + First + " >/dev/null 2>&1; userdel " + Second + " >/dev/null 2>&1; groupdel " + Group +
              " >/dev/null 2>&1");
    }
};

class SharedFolderUsers : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "making users needs the administrator";
        Users = std::make_unique<TwoUsers>();
        if (!Users->Made) GTEST_SKIP() << "useradd did not make the test users";
        // The scratch folder is the administrator's; its members may pass through to the shared one.
        ::chmod(root.c_str(), 0711);
        Shared = P("shared");
        ASSERT_EQ(Shell("mkdir " + Quote(Shared) + " && chgrp " + Users->Group + " " + Quote(Shared) +
                        " && chmod 2775 " + Quote(Shared)),
                  0);
    }
    void TearDown() override {
        Users.reset();
        ScratchFolderTest::TearDown();
    }

    // ordelin run as user in the shared folder with the umask most systems give; its exit code.
    int As(const std::string& user, const std::string& args) {
        const std::string command = "cd " + Quote(Shared) + " && runuser -u " + user + " -- sh -c " +
                                    Quote("umask 022; " + Quote(ORDELIN_TOOL) + " " + args) + " >" + Quote(P("out")) +
                                    " 2>" + Quote(P("err"));
        return Shell(command);
    }
    std::string Db() const { return Shared + "/Ordelin.dat"; }
    std::string Lock() const { return Shared + "/Ordelin.lock"; }

    std::unique_ptr<TwoUsers> Users;
    std::string Shared;
};

TEST_F(SharedFolderUsers, TheSecondMemberUsesTheLockTheFirstOneMade) {
    ASSERT_EQ(As(Users->First, "add P first"), 0) << Slurp(P("err"));
    // Shared as the group's members share it: the database open to the group.
    ASSERT_EQ(::chmod(Db().c_str(), 0660), 0);
    struct stat st {};
    ASSERT_EQ(::stat(Lock().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_EQ(st.st_gid, ::getgrnam(Users->Group.c_str())->gr_gid);

    ASSERT_EQ(As(Users->Second, "add P second"), 0) << Slurp(P("err"));
    ASSERT_EQ(As(Users->First, "list P"), 0) << Slurp(P("err"));
    const std::string listed = Slurp(P("out"));
    EXPECT_NE(listed.find("first"), std::string::npos) << listed;
    EXPECT_NE(listed.find("second"), std::string::npos) << listed;
}

TEST_F(SharedFolderUsers, ALockFileTheSecondCannotOpenLeavesTheDatabaseReadOnlyAndUnchanged) {
    ASSERT_EQ(As(Users->First, "add P first"), 0) << Slurp(P("err"));
    ASSERT_EQ(::chmod(Db().c_str(), 0660), 0);
    // The lock file as an older version left it: the first member's, writable by them alone.
    ASSERT_EQ(::chmod(Lock().c_str(), 0644), 0);
    const std::string bytes = testsupport::ReadFileBytes(Db());

    EXPECT_EQ(As(Users->Second, "add P second"), 1);
    const std::string told = Slurp(P("err"));
    EXPECT_NE(told.find(TaskMessages::LockRefused(Lock())), std::string::npos) << told;
    EXPECT_NE(told.find(TaskMessages::NotSavedLockRefused(Lock())), std::string::npos) << told;
    EXPECT_EQ(testsupport::ReadFileBytes(Db()), bytes);
    // Reading still works for them.
    ASSERT_EQ(As(Users->Second, "list P"), 0) << Slurp(P("err"));
    EXPECT_NE(Slurp(P("out")).find("first"), std::string::npos);
    // The lock's owner goes on as before.
    EXPECT_EQ(As(Users->First, "add P again"), 0) << Slurp(P("err"));
}

}  // namespace

#endif

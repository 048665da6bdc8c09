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
#include "tests/support/SharedFolderUsers.h"
#include "tests/support/ToolRunner.h"

namespace {

using testsupport::Slurp;

class SharedFolderUsers : public testsupport::SharedFolderUsersTest {
protected:
    int As(const std::string& user, const std::string& args) { return RunAs(user, ORDELIN_TOOL, args); }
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

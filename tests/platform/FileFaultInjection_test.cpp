// The fault plan: the Nth counted file operation fails with the planned error, as the system would.
#include "platform/FaultInjection.h"

#include <cerrno>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolderTest.h"

namespace fsys = ordelin::platform;

namespace {

// Runs real file operations in a scratch folder while a fault is planned, and checks how the
// failure reaches the caller: as a FileError with the planned code, at the planned call, with the
// untouched files still intact. The plan and its counters are reached through FaultInjection
// without an object, so state left by one test could reach the next. A test plans a fault through
// a FaultScope or by calling Arm, then acts, then reads Count or Fired.
class FileFaults : public ScratchFolderTest {
protected:
    // Disarming comes first, so a plan left behind by a test that ended early cannot reach the
    // base class's teardown.
    void TearDown() override {
        fsys::FaultInjection::Disarm();
        ScratchFolderTest::TearDown();
    }
};

// Each kind of operation, failed the first time it runs.
TEST_F(FileFaults, EachOperationFailsAsTheSystemWould) {
    Put("src", "data");
    struct Case {
        const char* what;
        fsys::FaultOp op;
        int error;
        std::function<void()> act;
    };
    // An action may need other operations before the one under test. In the write case Write is
    // the armed kind, so the open passes and f.Write is the first counted call.
    const std::vector<Case> cases = {
        {"temp file", fsys::FaultOp::TempFile, EACCES, [&] { fsys::CreateTempFile(root.string(), "ZLB"); }},
        {"open", fsys::FaultOp::Open, EACCES, [&] { fsys::File(P("src"), fsys::FileOpen::Read); }},
        {"create", fsys::FaultOp::Open, ENOSPC, [&] { fsys::File(P("new"), fsys::FileOpen::CreateTruncate); }},
        {"write", fsys::FaultOp::Write, ENOSPC,
         [&] {
             fsys::File f(P("w"), fsys::FileOpen::CreateTruncate);
             f.Write("x", 1);
         }},
        {"flush", fsys::FaultOp::Flush, EIO,
         [&] {
             fsys::File f(P("w"), fsys::FileOpen::CreateTruncate);
             f.Flush();
         }},
        {"close", fsys::FaultOp::Close, EIO,
         [&] {
             fsys::File f(P("w"), fsys::FileOpen::CreateTruncate);
             // The inner catch looks at the handle while it still exists, then rethrows, so the
             // loop below still receives the FileError.
             try {
                 f.Close();
             } catch (...) {
                 EXPECT_FALSE(f.IsOpen()) << "the descriptor is released all the same";
                 throw;
             }
         }},
        {"rename", fsys::FaultOp::Rename, EXDEV, [&] { fsys::RenameFile(P("src"), P("moved")); }},
        {"replace", fsys::FaultOp::Rename, EXDEV, [&] { fsys::AtomicReplace(P("src"), P("other")); }},
        {"folder sync", fsys::FaultOp::SyncDir, EIO, [&] { fsys::SyncDirectory(root.string()); }},
    };
    for (const Case& c : cases) {
        fsys::FaultScope fault(1, c.error, static_cast<unsigned>(c.op));
        try {
            c.act();
            ADD_FAILURE() << c.what << ": did not fail";
        } catch (const fsys::FileError& e) {
            EXPECT_EQ(e.Code(), c.error) << c.what;
            EXPECT_NE(std::string(e.what()).find(std::strerror(c.error)), std::string::npos) << e.what();
        }
        // A matching code alone could come from a genuine system error; Fired ties the failure to
        // the plan.
        EXPECT_TRUE(fsys::FaultInjection::Fired()) << c.what;
    }
    EXPECT_EQ(Get("src"), "data") << "failed moves moved nothing";
}

TEST_F(FileFaults, OnlyTheNthOperationFails) {
    fsys::File f(P("w"), fsys::FileOpen::CreateTruncate);
    fsys::FaultScope fault(3, ENOSPC, static_cast<unsigned>(fsys::FaultOp::Write));
    std::vector<bool> failed;
    for (int i = 0; i < 5; ++i) {
        try {
            f.Write("ab", 2);
            failed.push_back(false);
        } catch (const fsys::FileError&) {
            failed.push_back(true);
        }
    }
    EXPECT_EQ(failed, (std::vector<bool>{false, false, true, false, false}));
    // The failed call counts too, and counting goes on after the fault: two good writes, one
    // failed, two good.
    EXPECT_EQ(fsys::FaultInjection::Count(), 5u);
    f.Close();
    EXPECT_EQ(Get("w"), "abababab") << "the failed write wrote nothing";
}

TEST_F(FileFaults, CountsOnlyArmedKindsAndStopsWhenDisarmed) {
    fsys::FaultInjection::Arm(0, 0);  // count only
    {
        fsys::File f(P("c"), fsys::FileOpen::CreateTruncate);  // open
        f.Write("1", 1);                                       // write
        f.Seek(0);                                             // not counted
        char b;
        f.Read(&b, 1);  // not counted
        f.Flush();      // flush
        f.Close();      // close
    }
    EXPECT_EQ(fsys::FaultInjection::Count(), 4u);
    EXPECT_FALSE(fsys::FaultInjection::Fired());

    // Arming again restarts the count: it stood at 4, and the open and write below leave it at 0.
    fsys::FaultInjection::Arm(1, EIO, static_cast<unsigned>(fsys::FaultOp::Flush));
    fsys::File f(P("c"), fsys::FileOpen::ReadWrite);
    f.Write("2", 1);
    EXPECT_EQ(fsys::FaultInjection::Count(), 0u) << "other kinds are not counted";
    // The next flush would be the first counted one and fail with EIO, so the plan must go before
    // it.
    fsys::FaultInjection::Disarm();
    EXPECT_NO_THROW(f.Flush());
    EXPECT_FALSE(fsys::FaultInjection::Fired());
}

}  // namespace

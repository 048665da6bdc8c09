// The lock beside a database: ranges that exclude each other across lock objects and processes, ranges
// that do not touch each other, a wait that ends when the holder lets go, and no stale lock after a kill.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/DatabaseLock.h"
#include "tests/support/ScratchFolderTest.h"

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using ordelin::platform::DatabaseLock;
using ordelin::platform::LockOutcome;
using ordelin::platform::LockRange;

namespace {

class DatabaseLockTest : public ScratchFolderTest {
protected:
    std::string LockFile() const { return P("Ordelin.lock"); }
};

struct RangePair {
    const char* Name;
    LockRange First;
    LockRange Second;
    LockOutcome SecondGets;
};

void PrintTo(const RangePair& row, std::ostream* os) { *os << row.Name; }

class LockRanges : public DatabaseLockTest, public ::testing::WithParamInterface<RangePair> {};

TEST_P(LockRanges, SecondHolderGetsWhatTheRangesAllow) {
    const RangePair& row = GetParam();
    DatabaseLock first(LockFile());
    DatabaseLock second(LockFile());
    ASSERT_EQ(first.TryLock(row.First), LockOutcome::Taken);
    EXPECT_EQ(second.TryLock(row.Second), row.SecondGets);
    EXPECT_EQ(second.Holds(row.Second), row.SecondGets == LockOutcome::Taken);
    // Once the first lets go, the second gets any range.
    first.Unlock(row.First);
    EXPECT_EQ(second.TryLock(row.Second), LockOutcome::Taken);
    EXPECT_EQ(first.TryLock(row.Second), LockOutcome::HeldByOther);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, LockRanges,
    ::testing::Values(RangePair{"SameInstance", LockRange::Instance, LockRange::Instance, LockOutcome::HeldByOther},
                      RangePair{"SameOperation", LockRange::Operation, LockRange::Operation, LockOutcome::HeldByOther},
                      RangePair{"InstanceThenOperation", LockRange::Instance, LockRange::Operation, LockOutcome::Taken},
                      RangePair{"OperationThenInstance", LockRange::Operation, LockRange::Instance,
                                LockOutcome::Taken}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DatabaseLockTest, LockFileSitsBesideTheDatabase) {
    EXPECT_EQ(DatabaseLock::LockPathFor("/data/tasks/Ordelin.dat"), "/data/tasks/Ordelin.lock");
    EXPECT_EQ(DatabaseLock::LockPathFor("Ordelin.dat"), "Ordelin.lock");
    DatabaseLock lock(LockFile());
    ASSERT_EQ(lock.TryLock(LockRange::Operation), LockOutcome::Taken);
    EXPECT_TRUE(std::filesystem::exists(LockFile()));
    lock.Unlock(LockRange::Operation);
    // It holds nothing and may stay.
    EXPECT_EQ(std::filesystem::file_size(LockFile()), 0u);
}

TEST_F(DatabaseLockTest, AWaitEndsWhenTheHolderLetsGo) {
    DatabaseLock holder(LockFile());
    DatabaseLock waiter(LockFile());
    ASSERT_EQ(holder.TryLock(LockRange::Operation), LockOutcome::Taken);
    // A short wait gives up while the range is held.
    EXPECT_EQ(waiter.Lock(LockRange::Operation, 30), LockOutcome::HeldByOther);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        holder.Unlock(LockRange::Operation);
    });
    EXPECT_EQ(waiter.Lock(LockRange::Operation, 10000), LockOutcome::Taken);
    release.join();
}

TEST_F(DatabaseLockTest, DestroyingTheLockReleasesItsRanges) {
    DatabaseLock other(LockFile());
    {
        DatabaseLock lock(LockFile());
        ASSERT_EQ(lock.TryLock(LockRange::Instance), LockOutcome::Taken);
        ASSERT_EQ(lock.TryLock(LockRange::Operation), LockOutcome::Taken);
        EXPECT_EQ(other.TryLock(LockRange::Instance), LockOutcome::HeldByOther);
    }
    EXPECT_EQ(other.TryLock(LockRange::Instance), LockOutcome::Taken);
    EXPECT_EQ(other.TryLock(LockRange::Operation), LockOutcome::Taken);
}

TEST_F(DatabaseLockTest, NoLockWhereTheFileCannotBeMade) {
    DatabaseLock lock(P("no such folder/Ordelin.lock"));
    EXPECT_EQ(lock.TryLock(LockRange::Operation), LockOutcome::Unavailable);
    EXPECT_FALSE(lock.Holds(LockRange::Operation));
}

#ifndef _WIN32

TEST_F(DatabaseLockTest, ALinkInTheLockFilePlaceIsNotFollowed) {
    // A planted link must not make the lock create or lock a file elsewhere.
    std::filesystem::create_symlink(P("elsewhere"), LockFile());
    DatabaseLock lock(LockFile());
    EXPECT_EQ(lock.TryLock(LockRange::Operation), LockOutcome::Unavailable);
    EXPECT_FALSE(std::filesystem::exists(P("elsewhere")));
}

// A child process that takes the range, says so through a pipe and then waits to be killed.
pid_t ChildHolding(const std::string& path, LockRange range) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        DatabaseLock lock(path);
        const char took = lock.TryLock(range) == LockOutcome::Taken ? 'y' : 'n';
        if (::write(ready[1], &took, 1) != 1) ::_exit(2);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char took = 0;
    const bool ok = ::read(ready[0], &took, 1) == 1 && took == 'y';
    ::close(ready[0]);
    if (!ok && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

TEST_F(DatabaseLockTest, AnotherProcessIsShutOutAndAKilledHolderLeavesNoStaleLock) {
    for (const LockRange range : {LockRange::Instance, LockRange::Operation}) {
        SCOPED_TRACE(range == LockRange::Instance ? "Instance" : "Operation");
        const pid_t child = ChildHolding(LockFile(), range);
        ASSERT_GT(child, 0);
        DatabaseLock lock(LockFile());
        EXPECT_EQ(lock.TryLock(range), LockOutcome::HeldByOther);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The system let go of the dead process's lock: no waiting, no clean-up by hand.
        EXPECT_EQ(lock.TryLock(range), LockOutcome::Taken);
        EXPECT_TRUE(std::filesystem::exists(LockFile()));
    }
}

#endif

}  // namespace

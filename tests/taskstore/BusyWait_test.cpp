// While another program holds the database, the store's load and save wait: the window hears of the
// wait as it goes (to repaint and say so) and, after a refusal, its status line says what happened.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/StoreFixture.h"
#include "platform/DatabaseLock.h"
#include "taskstore/TaskMessages.h"

using ordelin::platform::DatabaseLock;
using ordelin::platform::LockOutcome;
using ordelin::platform::LockRange;

namespace {

class BusyWaitTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        WriteDatabase({Task("P", "old")});
        Open("P");
        Store.OnWaiting = [this] {
            ++Calls;
            StatusWhileWaiting = View.Status;
        };
    }
    int Calls = 0;
    std::string StatusWhileWaiting;
};

TEST_F(BusyWaitTest, ARefusedLoadAndSaveSayWhatHappenedInTheStatusLine) {
    Store.LockTimeoutMs = 300;
    DatabaseLock other(DatabaseLock::LockPathFor(Db()));
    ASSERT_EQ(other.TryLock(LockRange::Operation), LockOutcome::Taken);
    struct Row {
        const char* Name;
        std::function<void()> Run;
        const char* Told;
    };
    const Row rows[] = {
        {"load", [&] { Store.cmdConnectClick(); }, TaskMessages::DatabaseBusyNotLoaded},
        {"save",
         [&] {
             // Loaded first with the lock free, so that the refusal is the save's.
             other.Unlock(LockRange::Operation);
             Open("P");
             ASSERT_EQ(other.TryLock(LockRange::Operation), LockOutcome::Taken);
             View.To = "P";
             View.Text = "mine";
             Store.cmdAddClick();
         },
         TaskMessages::DatabaseBusy},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Calls = 0;
        StatusWhileWaiting.clear();
        View.Messages.clear();
        row.Run();
        // Told about every 50 ms over the 300 ms wait, with the status line saying that it waits.
        EXPECT_GE(Calls, 3);
        EXPECT_EQ(StatusWhileWaiting, TaskMessages::WaitingForOther);
        EXPECT_EQ(View.Status, row.Told);
        EXPECT_EQ(View.Messages, std::vector<std::string>{row.Told});
    }
}

TEST_F(BusyWaitTest, AWaitThatEndsGoesOnAndAFreeDatabaseIsNotWaitedFor) {
    DatabaseLock other(DatabaseLock::LockPathFor(Db()));
    ASSERT_EQ(other.TryLock(LockRange::Operation), LockOutcome::Taken);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.Unlock(LockRange::Operation);
    });
    Store.cmdConnectClick();
    release.join();
    EXPECT_GE(Calls, 1);
    EXPECT_TRUE(Store.Loaded());
    EXPECT_EQ(View.Status, TaskMessages::StatusCount("P", 1));
    EXPECT_TRUE(View.Messages.empty());

    Calls = 0;
    Store.cmdConnectClick();
    EXPECT_EQ(Calls, 0);
}

}  // namespace

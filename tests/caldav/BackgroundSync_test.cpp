// The sync off the owner's thread against a real Radicale: the save and the report run on the owner's
// thread, one sync at a time, and an owner that goes away is never asked again while the worker ends alone
// with the server unchanged.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "taskstore/TaskFields.h"
#include "taskstore/caldav/TBackgroundSync.h"
#include "tests/support/RadicaleServer.h"
#include "tests/support/ScratchFolder.h"

namespace {

using caldavtest::RadicaleServer;

// The owner's event loop: posts wait in a queue until the owner's thread runs them.
class TOwnerQueue {
public:
    void Post(std::function<void()> work) {
        std::lock_guard<std::mutex> lock(FMutex);
        FQueue.push_back(std::move(work));
        FChanged.notify_all();
    }
    // Runs what comes until until() holds or ms pass; false on the time limit.
    bool RunUntil(const std::function<bool()>& until, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!until()) {
            std::unique_lock<std::mutex> lock(FMutex);
            if (!FChanged.wait_until(lock, end, [&] { return !FQueue.empty(); })) return until();
            std::function<void()> work = std::move(FQueue.front());
            FQueue.pop_front();
            lock.unlock();
            work();
        }
        return true;
    }
    bool WaitForPost(int ms) {
        std::unique_lock<std::mutex> lock(FMutex);
        return FChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !FQueue.empty(); });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::function<void()>> FQueue;
};

class BackgroundSync : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Server.Running()) GTEST_SKIP() << "Radicale could not start here: " << Server.Why();
        setenv("XDG_STATE_HOME", Folder.File("state").c_str(), 1);
        // A task from the phone, so the sync has something for Ordelin's table and asks for its save.
        caldav::THttpClient phone(RadicaleServer::User, RadicaleServer::Password);
        caldav::TCalDavList list(phone, Server.ListUrl());
        ASSERT_EQ(list.Put(list.HrefFor("phone-1"),
                           "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VTODO\r\nUID:phone-1\r\n"
                           "DTSTAMP:20270102T070000Z\r\nSUMMARY:Молоко\r\nCATEGORIES:Дом\r\nEND:VTODO\r\n"
                           "END:VCALENDAR\r\n",
                           {})
                      .Fault,
                  caldav::lfNone);
    }

    std::unique_ptr<caldav::TSyncJob> Job() const {
        auto job = std::make_unique<caldav::TSyncJob>();
        job->Url = Server.ListUrl();
        job->User = RadicaleServer::User;
        job->Password = RadicaleServer::Password;
        job->DatabasePath = Folder.File("Ordelin.dat");
        TTaskRecord& r = job->Table[0];
        StoreProgramName(r, "Работа");
        StoreText(r, "Отчет");
        r.Status = tsActive;
        return job;
    }

    int ServerTasks() {
        caldav::THttpClient client(RadicaleServer::User, RadicaleServer::Password);
        caldav::TCalDavList list(client, Server.ListUrl());
        std::vector<caldav::TServerTask> tasks;
        EXPECT_EQ(list.Fetch(tasks).Fault, caldav::lfNone);
        return static_cast<int>(tasks.size());
    }

    RadicaleServer Server;
    testsupport::ScratchFolder Folder{"background-sync"};
    TOwnerQueue Owner;
};

TEST_F(BackgroundSync, SavesAndReportsOnTheOwnersThread) {
    caldav::TBackgroundSync sync([this](std::function<void()> work) { Owner.Post(std::move(work)); });
    const std::thread::id owner = std::this_thread::get_id();
    std::thread::id savedOn, reportedOn;
    std::vector<std::string> saved;
    std::optional<caldav::TSyncReport> report;
    ASSERT_TRUE(sync.Start(
        Job(),
        [&](const TTaskSlots& table) {
            savedOn = std::this_thread::get_id();
            for (const TTaskRecord& r : table)
                if (IsLiveSlot(r)) saved.push_back(ProgramNameOf(r) + "|" + TextOf(r));
            return true;
        },
        [&](const caldav::TSyncReport& r) {
            reportedOn = std::this_thread::get_id();
            report = r;
        }));
    // One at a time: a second start while this one runs is refused.
    EXPECT_FALSE(sync.Start(
        Job(), [](const TTaskSlots&) { return true; }, [](const caldav::TSyncReport&) {}));
    ASSERT_TRUE(Owner.RunUntil([&] { return report.has_value(); }, 30000));
    EXPECT_EQ(savedOn, owner);
    EXPECT_EQ(reportedOn, owner);
    EXPECT_EQ(saved, (std::vector<std::string>{"Работа|Отчет", "Дом|Молоко"}));
    EXPECT_EQ(report->Outcome, caldav::soDone);
    EXPECT_EQ(report->LocalAdded, 1);
    EXPECT_EQ(report->ServerAdded, 1);
    EXPECT_EQ(ServerTasks(), 2);
    EXPECT_FALSE(sync.Running());
}

TEST_F(BackgroundSync, AnOwnerThatWentAwayIsNotAskedAndTheServerStaysAsItWas) {
    auto sync =
        std::make_unique<caldav::TBackgroundSync>([this](std::function<void()> work) { Owner.Post(std::move(work)); });
    bool asked = false;
    std::optional<caldav::TSyncReport> report;
    ASSERT_TRUE(sync->Start(
        Job(),
        [&](const TTaskSlots&) {
            asked = true;
            return true;
        },
        [&](const caldav::TSyncReport& r) { report = r; }));
    // The worker has read both sides and waits for the owner's save, which the owner never runs.
    ASSERT_TRUE(Owner.WaitForPost(30000));
    const auto start = std::chrono::steady_clock::now();
    sync->Abandon();
    EXPECT_TRUE(sync->Wait(10000));
    sync.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // What was posted still comes, but the save is not asked for: the report says nothing was saved.
    ASSERT_TRUE(Owner.RunUntil([&] { return report.has_value(); }, 10000));
    EXPECT_FALSE(asked);
    EXPECT_EQ(report->Outcome, caldav::soNotSaved);
    EXPECT_EQ(ServerTasks(), 1);
}

}  // namespace

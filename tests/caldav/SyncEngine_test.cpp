// The sync engine against a real Radicale where the phone changes a task between the sync's read and its
// write: the If-Match write fails with 412, and the change made meanwhile is never overwritten.
#include <gtest/gtest.h>

#include <memory>

#include "taskstore/TaskFields.h"
#include "taskstore/caldav/TCalDavSync.h"
#include "taskstore/caldav/TVTodo.h"
#include "tests/caldav/RadicaleServer.h"
#include "tests/support/ScratchFolder.h"

namespace {

using caldavtest::RadicaleServer;

class SyncAgainstRadicale : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Server.Running()) GTEST_SKIP() << "Radicale could not start here: " << Server.Why();
        TTaskRecord& r = (*Slots)[0];
        StoreProgramName(r, "Работа");
        StoreText(r, "Отчет");
        r.Status = tsActive;
        r.Date = 45352.0;
        Options.StatePath = Folder.File("state");
        Options.ListName = "tasks";
        ASSERT_EQ(Sync().ServerAdded, 1);
        std::vector<caldav::TServerTask> tasks;
        ASSERT_EQ(List.Fetch(tasks).Fault, caldav::lfNone);
        ASSERT_EQ(tasks.size(), 1u);
        Href = tasks[0].Href;
    }

    caldav::TSyncReport Sync() {
        return caldav::RunSync(
            List, *Slots, [] { return true; }, Options);
    }

    // The phone's own edit of the task, made through a client of its own.
    void PhoneEdits(const std::function<std::string(std::string)>& edit) {
        caldav::THttpClient phone(RadicaleServer::User, RadicaleServer::Password);
        caldav::TCalDavList list(phone, Server.ListUrl());
        caldav::TServerTask t;
        ASSERT_EQ(list.Get(Href, t).Fault, caldav::lfNone);
        ASSERT_EQ(list.Put(Href, edit(t.Ics), t.ETag).Fault, caldav::lfNone);
    }

    std::string ServerText() {
        caldav::TServerTask t;
        EXPECT_EQ(List.Get(Href, t).Fault, caldav::lfNone);
        return t.Ics;
    }

    // Arms one phone edit for the moment the sync sends its first PUT.
    void PhoneEditsDuringTheSync(std::function<std::string(std::string)> edit) {
        Client.BeforeSend = [this, edit, done = false](const caldav::THttpRequest& r) mutable {
            if (done || r.Method != "PUT") return;
            done = true;
            PhoneEdits(edit);
        };
    }

    RadicaleServer Server;
    testsupport::ScratchFolder Folder{"caldav-sync"};
    std::unique_ptr<TTaskSlots> Slots = std::make_unique<TTaskSlots>();
    caldav::THttpClient Client{RadicaleServer::User, RadicaleServer::Password};
    caldav::TCalDavList List{Client, Server.ListUrl()};
    caldav::TSyncOptions Options;
    std::string Href;
};

std::string AddDue(std::string ics) {
    ics.insert(ics.find("END:VTODO"), "DUE;VALUE=DATE:20240308\r\n");
    return ics;
}

TEST_F(SyncAgainstRadicale, ChangedMeanwhileInWhatOrdelinDoesNotStoreIsRetriedAndKept) {
    (*Slots)[0].Status = tsDone;
    PhoneEditsDuringTheSync(AddDue);
    const caldav::TSyncReport r = Sync();
    EXPECT_EQ(r.Outcome, caldav::soDone) << r.Detail;
    const std::string ics = ServerText();
    EXPECT_NE(ics.find("DUE;VALUE=DATE:20240308"), std::string::npos) << "the phone's change was overwritten:\n" << ics;
    EXPECT_NE(ics.find("STATUS:COMPLETED"), std::string::npos) << ics;
    // Nothing is left to do.
    Client.BeforeSend = nullptr;
    const caldav::TSyncReport again = Sync();
    EXPECT_EQ(again.ServerChanged + again.LocalChanged, 0);
}

TEST_F(SyncAgainstRadicale, ChangedMeanwhileInAFieldOfOrdelinsIsMergedByTheNextSync) {
    (*Slots)[0].Status = tsImportant;
    PhoneEditsDuringTheSync([](std::string ics) {
        const auto at = ics.find("SUMMARY:Отчет");
        ics.replace(at, std::string("SUMMARY:Отчет").size(), "SUMMARY:Отчет за март");
        return ics;
    });
    const caldav::TSyncReport r = Sync();
    EXPECT_EQ(r.Outcome, caldav::soUnfinished) << "the phone's text must not be overwritten";
    EXPECT_EQ(caldav::TVTodo::Parse(ServerText())->Fields().Text.rfind("Отчет за март", 0), 0u);
    Client.BeforeSend = nullptr;
    const caldav::TSyncReport next = Sync();
    EXPECT_EQ(next.Outcome, caldav::soDone) << next.Detail;
    const caldav::TSyncFields server = caldav::TVTodo::Parse(ServerText())->Fields();
    EXPECT_EQ(server.Status, tsImportant);
    EXPECT_EQ(TextOf((*Slots)[0]), server.Text);
    EXPECT_EQ(server.Text.rfind("Отчет за март", 0), 0u);
}

// Tasks each side adds in one sync land in the state in the order the sync made them (the phone's added to
// Ordelin first, Ordelin's created on the server after), while the table holds them in slot order. The
// next sync matches the state against the table by place too, so a task read out of place would be
// planned as deleted on the server and created again.
TEST_F(SyncAgainstRadicale, TasksAddedOnBothSidesAreFoundAgainByTheNextSync) {
    const char* const ours[] = {"Хлеб", "Молоко"};
    for (int i = 0; i < 2; ++i) {
        TTaskRecord& r = (*Slots)[1 + i];
        StoreProgramName(r, "Дом");
        StoreText(r, ours[i]);
        r.Status = tsActive;
        r.Date = 45353.0 + i;
    }
    caldav::THttpClient phone(RadicaleServer::User, RadicaleServer::Password);
    caldav::TCalDavList phoneList(phone, Server.ListUrl());
    for (const char* text : {"Цветы", "Торт"}) {
        const std::string uid = std::string("phone-") + text;
        const caldav::TVTodo todo = caldav::TVTodo::Create(uid, {"Дом", text, tsActive});
        ASSERT_EQ(phoneList.Put(phoneList.HrefFor(uid), todo.Text(), "").Fault, caldav::lfNone);
    }
    const caldav::TSyncReport first = Sync();
    ASSERT_EQ(first.Outcome, caldav::soDone) << first.Detail;
    EXPECT_EQ(first.LocalAdded, 2);
    EXPECT_EQ(first.ServerAdded, 2);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the sync after" : "the one after that");
        const caldav::TSyncReport again = Sync();
        std::string lines;
        for (const std::string& line : again.Lines) lines += line + "\n";
        EXPECT_EQ(again.Outcome, caldav::soDone) << lines;
        EXPECT_TRUE(again.Lines.empty()) << lines;
        EXPECT_EQ(again.ServerAdded + again.ServerChanged + again.ServerDeleted, 0);
        EXPECT_EQ(again.LocalAdded + again.LocalChanged + again.LocalDeleted, 0);
    }
    std::vector<caldav::TServerTask> tasks;
    ASSERT_EQ(List.Fetch(tasks).Fault, caldav::lfNone);
    EXPECT_EQ(tasks.size(), 5u);
}

}  // namespace

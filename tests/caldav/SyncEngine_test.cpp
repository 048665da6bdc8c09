// The sync engine against a real Radicale where the phone changes a task between the sync's read and its
// write: the If-Match write fails with 412, and the change made meanwhile is never overwritten.
#include <gtest/gtest.h>

#include <memory>

#include "taskstore/TaskFields.h"
#include "taskstore/caldav/TCalDavSync.h"
#include "taskstore/caldav/TVTodo.h"
#include "tests/support/RadicaleServer.h"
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

// A sync with nothing changed on either side reads the list's version alone; a change on either side after
// such a sync is still found and carried over, and the sync after it is one request again.
TEST_F(SyncAgainstRadicale, NothingChangedCostsOnePropfindAndAChangeIsStillFound) {
    std::vector<std::string> sent;
    Client.BeforeSend = [&sent](const caldav::THttpRequest& r) { sent.push_back(r.Method); };
    auto joined = [&sent] {
        std::string s;
        for (const std::string& m : sent) s += m + " ";
        return s;
    };
    // The first sync created the task: its own write changed the list, so one full read settles it.
    ASSERT_EQ(Sync().Outcome, caldav::soDone);
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        int LocalChanged, ServerChanged;
        bool Quiet = false;  // nothing to carry: the version alone is read
    };
    const TCase cases[] = {
        {"nothing changed", [] {}, 0, 0, true},
        {"the phone completes the task",
         [this] {
             PhoneEdits([](std::string ics) {
                 ics.insert(ics.find("END:VTODO"), "STATUS:COMPLETED\r\n");
                 ics.erase(ics.find("STATUS:NEEDS-ACTION\r\n"), std::string("STATUS:NEEDS-ACTION\r\n").size());
                 return ics;
             });
         },
         1, 0},
        {"Ordelin changes the text", [this] { StoreText((*Slots)[0], "Отчет за апрель"); }, 0, 1},
        {"Ordelin adds a task",
         [this] {
             TTaskRecord& r = (*Slots)[5];
             StoreProgramName(r, "Дом");
             StoreText(r, "Хлеб");
             r.Status = tsActive;
             r.Date = 45360.0;
         },
         0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        sent.clear();
        const caldav::TSyncReport r = Sync();
        ASSERT_EQ(r.Outcome, caldav::soDone) << r.Detail;
        EXPECT_EQ(r.LocalChanged, c.LocalChanged);
        EXPECT_EQ(r.ServerChanged, c.ServerChanged);
        if (c.Quiet)
            EXPECT_EQ(joined(), "PROPFIND ") << "a sync with nothing changed read or wrote more";
        else
            EXPECT_NE(joined().find("REPORT"), std::string::npos) << joined();
        // Whatever it sent settles with one full read; after that it costs one request.
        Sync();
        sent.clear();
        const caldav::TSyncReport quiet = Sync();
        EXPECT_EQ(quiet.Outcome, caldav::soDone);
        EXPECT_TRUE(quiet.Lines.empty());
        EXPECT_EQ(joined(), "PROPFIND ");
    }
    EXPECT_EQ((*Slots)[0].Status, tsDone);
    const caldav::TSyncFields server = caldav::TVTodo::Parse(ServerText())->Fields();
    EXPECT_EQ(server.Text, "Отчет за апрель");
    EXPECT_EQ(server.Status, tsDone);
}

// Either kind of version the server gives changes with a change on the phone and stays while nothing
// changes; the kind the last version named is the one asked for.
TEST_F(SyncAgainstRadicale, TheListsVersionOfEitherKindFollowsItsChanges) {
    for (const char* kind : {"ctag ", "sync-token "}) {
        SCOPED_TRACE(kind);
        std::string before, same, after;
        const std::string previous = std::string(kind) + "x";
        ASSERT_EQ(List.Version(before, previous).Fault, caldav::lfNone);
        EXPECT_TRUE(before.starts_with(kind)) << before;
        ASSERT_EQ(List.Version(same, before).Fault, caldav::lfNone);
        EXPECT_EQ(same, before);
        PhoneEdits([kind](std::string ics) {
            ics.insert(ics.find("END:VTODO"), std::string("X-PHONE-NOTE:") + kind + "\r\n");
            return ics;
        });
        ASSERT_EQ(List.Version(after, before).Fault, caldav::lfNone);
        EXPECT_TRUE(after.starts_with(kind)) << after;
        EXPECT_NE(after, before);
    }
    caldav::THttpClient stranger("nobody", "wrong");
    caldav::TCalDavList list(stranger, Server.ListUrl());
    std::string version;
    EXPECT_EQ(list.Version(version).Fault, caldav::lfWrongPassword);
    EXPECT_EQ(version, "");
}

}  // namespace

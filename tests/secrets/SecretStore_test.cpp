// The secret store against a real gnome-keyring on a session bus of the test's own, and without any
// secret service at all: what the caller is told, and that the password never lands in a file in clear.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/secrets/TSecretStore.h"
#include "tests/secrets/SecretServiceSession.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ToolRunner.h"

using ordelin::platform::ForgetPassword;
using ordelin::platform::LookupPassword;
using ordelin::platform::StorePassword;
using ordelin::platform::TSecretOutcome;
using secretstest::TSecretServiceSession;

namespace ordelin::platform {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the enum's own
// namespace. With it a failed EXPECT_EQ names the outcome; without it the message would show no
// more than a bare value.
void PrintTo(TSecretOutcome outcome, std::ostream* os) {
    switch (outcome) {
    case TSecretOutcome::Found: *os << "Found"; return;
    case TSecretOutcome::NotFound: *os << "NotFound"; return;
    case TSecretOutcome::NoService: *os << "NoService"; return;
    case TSecretOutcome::Failed: *os << "Failed"; return;
    }
}
}  // namespace ordelin::platform

namespace {

// The items under our schema with these attributes, locked or not, as any other program of the desktop
// would find them: asked of the service over D-Bus.
int ItemsFor(const std::string& server, const std::string& user) {
    // GLib wants the error pointer null on entry and sets it only when a call fails, so it is read
    // and freed on the failure paths alone.
    GError* error = nullptr;
    // The connection comes from the session address in this process's environment, so Enter() must
    // have run before; otherwise the search would go to the machine's own bus.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        ADD_FAILURE() << "no bus: " << error->message;
        g_error_free(error);
        // No test expects -1, and the failure is already recorded, so a broken search cannot pass
        // for an empty one.
        return -1;
    }
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    // The schema name is an attribute like the others. Leaving it out would also count items that
    // another program stored for the same server and user.
    g_variant_builder_add(&attributes, "{ss}", "xdg:schema", "org.ordelin.CalDav");
    g_variant_builder_add(&attributes, "{ss}", "server", server.c_str());
    g_variant_builder_add(&attributes, "{ss}", "user", user.c_str());
    // SearchItems answers with two arrays of object paths, unlocked first and locked second. GLib
    // checks the reply against "(aoao)" and reports an error if it differs, so the children can be
    // read below without another check. The call takes over the floating parameter variant, which
    // is why nothing here frees it.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "SearchItems",
        g_variant_new("(a{ss})", &attributes), G_VARIANT_TYPE("(aoao)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    // The reply does not depend on the connection, so our reference is dropped here, once for both
    // the failing and the succeeding path.
    g_object_unref(bus);
    if (reply == nullptr) {
        ADD_FAILURE() << "search failed: " << error->message;
        g_error_free(error);
        return -1;
    }
    // Each child comes back as a reference of its own and is released separately from the reply.
    GVariant* unlocked = g_variant_get_child_value(reply, 0);
    GVariant* locked = g_variant_get_child_value(reply, 1);
    // Both arrays count: one unlocked item and no locked one gives 1, and so would a single item
    // in a locked keyring.
    const int count = static_cast<int>(g_variant_n_children(unlocked) + g_variant_n_children(locked));
    g_variant_unref(unlocked);
    g_variant_unref(locked);
    g_variant_unref(reply);
    return count;
}

// One session serves the whole suite, because GLib holds on to the first session bus this process
// connects to; a new daemon for each test would not be reached. The tests stay apart by their
// server names instead.
class SecretStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FSession = new TSecretServiceSession(TSecretServiceSession::BusAndKeyring);
        // Entering comes before the first store call, so that the first connection already goes to
        // the test's bus. A session that failed to start is not entered, and SetUp then skips each
        // test.
        if (FSession->Running()) FSession->Enter();
    }
    static void TearDownTestSuite() {
        delete FSession;
        FSession = nullptr;
    }
    void SetUp() override {
        if (!FSession->Running()) GTEST_SKIP() << "gnome-keyring cannot start here: " << FSession->Why();
    }
    // A server of this test's own: the tests of one run share the keyring.
    static std::string Server() {
        // The test's name is the last part of the path, followed by a slash. The lookup table
        // relies on that slash when it cuts off the last character to get a different address.
        return std::string("https://dav.example.org/") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    }
    // A successful store reports Found, there being no separate outcome for it. ASSERT_EQ leaves
    // only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    static void Store(const std::string& server, const std::string& user, const std::string& password) {
        std::string detail;
        ASSERT_EQ(StorePassword(server, user, password, &detail), TSecretOutcome::Found) << detail;
    }

    // Static because the suite's set-up and tear-down are static; it is owned here and deleted in
    // TearDownTestSuite, which stops the daemons.
    static inline TSecretServiceSession* FSession = nullptr;
};

TEST_F(SecretStoreTest, ALookupFindsOnlyTheSecretOfItsServerAndUser) {
    const std::string server = Server();
    ASSERT_NO_FATAL_FAILURE(Store(server, "anna", "пароль Анны 1"));
    ASSERT_NO_FATAL_FAILURE(Store(server, "boris", "boris-2"));
    struct TRow {
        const char* Name;
        std::string Server, User;
        TSecretOutcome Outcome;
        std::string Secret;
    };
    // Two rows must return what was stored, the rest each miss by one thing: user, letter case,
    // server or final slash. Matching is therefore exact, with no folding of case and no tidying
    // of addresses, and a miss must leave Secret empty.
    const std::vector<TRow> rows = {
        {"the same server and user", server, "anna", TSecretOutcome::Found, "пароль Анны 1"},
        {"the other user stored", server, "boris", TSecretOutcome::Found, "boris-2"},
        {"a user never stored", server, "vera", TSecretOutcome::NotFound, ""},
        {"the user in other case", server, "Anna", TSecretOutcome::NotFound, ""},
        {"another server", "https://other.example.org/", "anna", TSecretOutcome::NotFound, ""},
        {"the address without its last slash", server.substr(0, server.size() - 1), "anna", TSecretOutcome::NotFound,
         ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto found = LookupPassword(row.Server, row.User);
        EXPECT_EQ(found.Outcome, row.Outcome) << found.Detail;
        EXPECT_EQ(found.Secret, row.Secret);
    }
}

TEST_F(SecretStoreTest, StoringAgainReplacesTheSecretAndKeepsOneItem) {
    const std::string server = Server();
    ASSERT_NO_FATAL_FAILURE(Store(server, "anna", "first"));
    // The new secret is longer than the old one, so a value cut to the former length would show.
    ASSERT_NO_FATAL_FAILURE(Store(server, "anna", "second, longer than the first"));
    const auto found = LookupPassword(server, "anna");
    EXPECT_EQ(found.Outcome, TSecretOutcome::Found) << found.Detail;
    EXPECT_EQ(found.Secret, "second, longer than the first");
    // A lookup returns one secret even if two items match, so the number of items is asked of the
    // service itself.
    EXPECT_EQ(ItemsFor(server, "anna"), 1);
}

TEST_F(SecretStoreTest, ForgetRemovesThatSecretOnlyAndSaysWhenThereWasNone) {
    const std::string server = Server();
    ASSERT_NO_FATAL_FAILURE(Store(server, "anna", "a"));
    ASSERT_NO_FATAL_FAILURE(Store(server, "boris", "b"));
    std::string detail;
    EXPECT_EQ(ForgetPassword(server, "anna", &detail), TSecretOutcome::Found) << detail;
    EXPECT_EQ(LookupPassword(server, "anna").Outcome, TSecretOutcome::NotFound);
    // The store's own answer is checked against the service: no item may remain, locked or
    // unlocked.
    EXPECT_EQ(ItemsFor(server, "anna"), 0);
    // Forgetting again tells "removed" from "nothing to remove", while the entry for boris shows
    // that the removal matched the user and not the server alone.
    EXPECT_EQ(ForgetPassword(server, "anna", &detail), TSecretOutcome::NotFound) << detail;
    const auto other = LookupPassword(server, "boris");
    EXPECT_EQ(other.Outcome, TSecretOutcome::Found) << other.Detail;
    EXPECT_EQ(other.Secret, "b");
}

TEST_F(SecretStoreTest, TheSecretIsInNoFileInClear) {
    const std::string password = "Ordelin-пароль-7f3a9c";
    // Its tail as UTF-16 too, the way a Windows program would hold it.
    std::string wideTail;
    // For ASCII, UTF-16 in little-endian order is each byte followed by a zero: '7' becomes 37 00,
    // and the six characters make twelve bytes. The braces matter, as they build a two-character
    // string that keeps the zero.
    for (char c : std::string("7f3a9c")) wideTail += std::string{c, '\0'};
    const auto before = testsupport::SnapshotTree(FSession->Root());
    ASSERT_NO_FATAL_FAILURE(Store(Server(), "anna", password));
    const auto after = testsupport::SnapshotTree(FSession->Root());

    // The keyring did write: the check below looks at the file that holds the secret.
    auto keyrings = [](const testsupport::TreeSnapshot& tree) {
        testsupport::TreeSnapshot only;
        // rfind with position 0 can match only at the start, so this is a prefix test on paths
        // relative to the session's root.
        for (const auto& [path, bytes] : tree)
            if (path.rfind("data/keyrings/", 0) == 0) only.emplace(path, bytes);
        return only;
    };
    // Without a keyring file the search below would pass with nothing to look at.
    ASSERT_FALSE(keyrings(after).empty());
    // Earlier tests may have left keyring files already, so their mere presence proves nothing;
    // their bytes must have changed with this store.
    EXPECT_NE(keyrings(after), keyrings(before));
    for (const auto& [path, bytes] : after) {
        SCOPED_TRACE(path);
        EXPECT_EQ(bytes.find(password), std::string::npos);
        // The ASCII tail is searched on its own too, since it would be found even if the Cyrillic
        // part had been written in another encoding.
        EXPECT_EQ(bytes.find("7f3a9c"), std::string::npos);
        EXPECT_EQ(bytes.find(wideTail), std::string::npos);
    }
    // Nothing of ours beside the keyring: no file in the home, the configuration or the data folder.
    auto ours = [](testsupport::TreeSnapshot tree) {
        tree = testsupport::WithoutSubtree(tree, "data/keyrings");
        // The daemons may write to their logs at any moment, so the logs are left out of this
        // comparison. The loop above has already searched them for the password.
        tree.erase("bus.log");
        tree.erase("keyring.log");
        return tree;
    };
    // Comparing whole snapshots catches a file that was added, removed or changed.
    EXPECT_EQ(ours(after), ours(before));
}

// A socket that takes connections and never says a word: a bus that hangs.
class TSilentBus {
public:
    // Nothing ever calls accept(): the kernel completes a connection from the listen queue, so a
    // client connects at once and then waits for a greeting that does not come.
    explicit TSilentBus(const std::string& path) : FSocket(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // copy() writes no terminator; the zeroed structure and the one byte held back provide it.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(FSocket, 16) != 0)
            ADD_FAILURE() << "no silent bus at " << path;
    }
    ~TSilentBus() { close(FSocket); }
    TSilentBus(const TSilentBus&) = delete;
    TSilentBus& operator=(const TSilentBus&) = delete;

private:
    int FSocket;
};

enum class TNoService { AddressLeadsNowhere, NoAddressNoDisplay, BusWithoutService, SilentBus };
struct TNoServiceRow {
    const char* Name;
    TNoService Kind;
};
void PrintTo(const TNoServiceRow& row, std::ostream* os) { *os << row.Name; }

// Each call in a process of its own (secret_probe): GLib keeps the first bus a process reached.
class SecretStoreWithoutService : public ::testing::TestWithParam<TNoServiceRow> {
protected:
    // What the probe runs under: variables taken away (through env) and set.
    struct TSetting {
        // Kept apart from Environment because a pair can only give a variable a value, and an
        // empty value is not the same as an absent variable.
        std::vector<std::string> Unset;
        std::vector<std::pair<std::string, std::string>> Environment;
    };
    // Builds whatever the case needs and keeps it in the fixture's members, so that a bus started
    // here is still there for all three probe runs.
    TSetting Setting(TNoService kind) {
        switch (kind) {
        case TNoService::AddressLeadsNowhere:
            // Nothing creates "nobody" in the scratch folder, so connecting fails at once.
            return {{}, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + FFolder.File("nobody")}}};
        case TNoService::NoAddressNoDisplay:
            // With no address set, GLib looks for a socket named "bus" in the runtime folder. The
            // folder exists but stays empty, so that fallback is tried and finds nothing.
            mkdir(FFolder.File("runtime").c_str(), 0700);
            return {{"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"},
                    {{"XDG_RUNTIME_DIR", FFolder.File("runtime")}}};
        case TNoService::BusWithoutService:
            FBusOnly = std::make_unique<TSecretServiceSession>(TSecretServiceSession::BusOnly);
            // An ASSERT_ macro cannot be used in a function that returns a value, hence
            // EXPECT_TRUE.
            EXPECT_TRUE(FBusOnly->Running()) << FBusOnly->Why();
            return {{}, FBusOnly->Environment()};
        case TNoService::SilentBus:
            FSilent = std::make_unique<TSilentBus>(FFolder.File("silent"));
            return {{}, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + FFolder.File("silent")}}};
        }
        return {};
    }

    // Declared before the silent bus and so destroyed after it: the socket's path lies in this
    // folder.
    testsupport::ScratchFolder FFolder{"nosecrets"};
    std::unique_ptr<TSecretServiceSession> FBusOnly;
    std::unique_ptr<TSilentBus> FSilent;
};

TEST_P(SecretStoreWithoutService, EveryCallSaysNoServiceWithoutWaitingForDBus) {
    const TSetting setting = Setting(GetParam().Kind);
    for (const char* call : {"lookup", "store", "forget"}) {
        SCOPED_TRACE(call);
        testsupport::TToolCall run{"/usr/bin/env", {}, "", setting.Environment, "never-stored", "", "", ""};
        // The options for env must come before the program's name. With two variables A and B to
        // remove, the arguments read -u A -u B, then the probe, the call, the server and the user.
        for (const std::string& name : setting.Unset) run.Args.insert(run.Args.end(), {"-u", name});
        run.Args.insert(run.Args.end(), {ORDELIN_SECRET_PROBE, call, "https://dav.example.org/", "anna"});
        run.InFile = FFolder.File("in");
        run.OutFile = FFolder.File("out");
        run.ErrFile = FFolder.File("err");
        const auto start = std::chrono::steady_clock::now();
        const auto result = testsupport::RunTool(run);
        const auto took = std::chrono::steady_clock::now() - start;
        // The probe reports the outcome as text, so its exit code is 0 even when there is no
        // service.
        EXPECT_EQ(result.Code, 0) << result.Err;
        EXPECT_EQ(result.Out, "NoService\n") << result.Err;
        // D-Bus itself would wait 25 s for an answer; the store gives up well before.
        EXPECT_LT(took, std::chrono::seconds(10));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, SecretStoreWithoutService,
    ::testing::Values(TNoServiceRow{"AddressLeadsNowhere", TNoService::AddressLeadsNowhere},
                      TNoServiceRow{"NoAddressNoDisplayNoBusInTheRuntimeFolder", TNoService::NoAddressNoDisplay},
                      TNoServiceRow{"BusWithoutASecretService", TNoService::BusWithoutService},
                      TNoServiceRow{"BusThatNeverAnswers", TNoService::SilentBus}),
    [](const ::testing::TestParamInfo<TNoServiceRow>& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

// A keyring the desktop locked, and no prompt to unlock it with (as under a session without a display):
// every call says it failed, never that there is no password while one is stored.
TEST(SecretStoreLockedKeyring, EveryCallSaysItFailedAndNoneSaysNotFound) {
    // This session is never entered: only the probe processes get its environment, so locking its
    // keyring leaves the shared session of the other tests alone.
    TSecretServiceSession session(TSecretServiceSession::BusAndKeyring);
    if (!session.Running()) GTEST_SKIP() << "gnome-keyring cannot start here: " << session.Why();
    testsupport::ScratchFolder folder("lockedsecrets");
    auto probe = [&](const char* call, const std::string& input = "") {
        return testsupport::RunTool({ORDELIN_SECRET_PROBE,
                                     {call, "https://dav.example.org/", "anna"},
                                     "",
                                     session.Environment(),
                                     input,
                                     folder.File("in"),
                                     folder.File("out"),
                                     folder.File("err")});
    };
    // The password must be there before the lock, or NotFound would be a true answer and the test
    // would show nothing.
    ASSERT_EQ(probe("store", "stored before the lock").Out, "Found\n");
    const auto lock = probe("lock");
    ASSERT_EQ(lock.Out, "Locked\n") << lock.Err;
    for (const char* call : {"lookup", "store", "forget"}) {
        SCOPED_TRACE(call);
        const auto start = std::chrono::steady_clock::now();
        const auto result = probe(call, "after the lock");
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.Code, 0) << result.Err;
        EXPECT_EQ(result.Out, "Failed\n") << result.Err;
        // The limit also catches a call that sits waiting for an unlock prompt nobody can answer.
        EXPECT_LT(took, std::chrono::seconds(10));
    }
}

}  // namespace

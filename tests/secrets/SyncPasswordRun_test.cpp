// ordelin sync and its password: setup --password-file puts it into a real gnome-keyring (on a bus of the
// test's own), later runs against a real Radicale take it from there, forget removes it; without a secret
// service setup says so and nothing holds the password in clear.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "taskstore/TaskMessages.h"
#include "tests/support/RadicaleServer.h"
#include "tests/secrets/SecretServiceSession.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ToolRunner.h"

using secretstest::TSecretServiceSession;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with a fresh server, work
// folder and password folder. The session is made in the test itself, because one test needs a bus
// without a keyring.
class SyncPasswordRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FServer.Running()) GTEST_SKIP() << "radicale cannot start here: " << FServer.Why();
    }

    // A password file only its owner may read, outside every folder the checks below look into.
    std::string PasswordFile(const std::string& name, const std::string& password, mode_t mode = 0600) {
        // The file ends in a newline, as an editor would leave it; the runs that must log in with
        // it expect the newline not to count as part of the password.
        FPrivate.Write(name, password + "\n");
        // The mode is set after writing, because the mode at creation also depends on the umask;
        // this makes 0600 or 0644 exact.
        chmod(FPrivate.File(name).c_str(), mode);
        return FPrivate.File(name);
    }

    // Runs the tool as a user of this session would. State, database and captured output all go to
    // the work folder, where ExpectNowhereInClear looks as well.
    testsupport::TToolRun Ordelin(const TSecretServiceSession& session, std::vector<std::string> args) {
        auto environment = session.Environment();
        environment.emplace_back("XDG_STATE_HOME", FWork.File("state"));
        // Appended to every command, so {"sync", "lists"} runs as sync lists --database followed
        // by the path in the work folder.
        args.insert(args.end(), {"--database", FWork.File("Ordelin.dat")});
        return testsupport::RunTool(
            {ORDELIN_TOOL, args, FWork.Path(), environment, std::nullopt, "", FWork.File("out"), FWork.File("err")});
    }

    static std::string ConfigOf(const TSecretServiceSession& session) {
        return testsupport::Slurp(session.Root() + "/config/ordelin/sync.conf");
    }

    // Every file of the session (home, configuration, keyrings) and of the work folder (database, state).
    void ExpectNowhereInClear(const TSecretServiceSession& session, const std::string& password) {
        // FPrivate is left out on purpose, since its files hold the password in clear by design.
        for (const std::string& root : {session.Root(), FWork.Path()})
            for (const auto& [path, bytes] : testsupport::SnapshotTree(root)) {
                SCOPED_TRACE(root + "/" + path);
                EXPECT_EQ(bytes.find(password), std::string::npos);
            }
    }

    caldavtest::RadicaleServer FServer;
    testsupport::ScratchFolder FWork{"syncpw"};
    // A folder of its own: inside FWork the password files would trip the search for clear text.
    testsupport::ScratchFolder FPrivate{"syncpw-private"};
};

TEST_F(SyncPasswordRunTest, SetupStoresThePasswordWhichLaterRunsTakeUntilForgotten) {
    TSecretServiceSession session(TSecretServiceSession::BusAndKeyring);
    if (!session.Running()) GTEST_SKIP() << "gnome-keyring cannot start here: " << session.Why();
    const std::string url = FServer.ListUrl(), user = caldavtest::RadicaleServer::User;
    const std::string right = caldavtest::RadicaleServer::Password;

    // PasswordFile writes the file while the arguments are being built, so it exists before the
    // tool starts.
    auto setup =
        Ordelin(session, {"sync", "setup", "--url", url, "--user", user, "--password-file", PasswordFile("pw", right)});
    ASSERT_EQ(setup.Code, 0) << setup.Err;
    EXPECT_NE(setup.Out.find(TaskMessages::SyncPasswordStored), std::string::npos) << setup.Out;
    EXPECT_NE(ConfigOf(session).find("user=phone"), std::string::npos);
    // The configuration keeps the address and user for later runs, but the password must be in the
    // keyring alone.
    EXPECT_EQ(ConfigOf(session).find(right), std::string::npos);

    // Where a run's password comes from, the stored one replaced step by step.
    struct TStep {
        const char* Name;
        std::vector<std::string> Before;  // an ordelin command run first
        std::vector<std::string> Args;
        int Code;
        std::string Says;  // in the output or error
    };
    const std::string wrong = PasswordFile("wrong", "not-the-password");
    // The order matters, since each step starts from the keyring and configuration the one before
    // left. The wrong password stored in the fourth step is still there in the fifth, which
    // succeeds only because a password file wins over the stored one. Forgetting then empties the
    // keyring for the last two. Exit code 1 stands for a password the server refused, 2 for no
    // password to use.
    const std::vector<TStep> steps = {
        {"the stored password", {}, {"sync"}, 0, "Ordelin: добавлено"},
        {"the task lists, with the stored password", {}, {"sync", "lists"}, 0, url},
        // One password per address as setup was given it.
        {"another address of the same server",
         {},
         {"sync", "lists", "--url", FServer.BaseUrl()},
         2,
         TaskMessages::SyncNeedsPasswordFile},
        {"a wrong password stored over it",
         {"sync", "setup", "--url", url, "--user", user, "--password-file", wrong},
         {"sync"},
         1,
         TaskMessages::SyncWrongPassword},
        {"a password file beside the wrong one stored",
         {},
         {"sync", "--password-file", PasswordFile("pw2", right)},
         0,
         "Ordelin: добавлено"},
        {"the stored password forgotten", {"sync", "forget"}, {"sync"}, 2, TaskMessages::SyncNeedsPasswordFile},
        {"forgotten twice", {}, {"sync", "forget"}, 0, TaskMessages::SyncNoStoredPassword},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        // Only the steps that change the stored password have a command here; it must succeed, or
        // the run after it would be judged against the wrong state.
        if (!step.Before.empty()) {
            const auto before = Ordelin(session, step.Before);
            EXPECT_EQ(before.Code, 0) << before.Err;
        }
        const auto run = Ordelin(session, step.Args);
        EXPECT_EQ(run.Code, step.Code) << run.Out << run.Err;
        // The two streams are joined because a step's text may be in either: results of good runs
        // and messages of failed ones share this check.
        EXPECT_NE((run.Out + run.Err).find(step.Says), std::string::npos) << run.Out << run.Err;
    }
    ExpectNowhereInClear(session, right);
    // The wrong password went through the same path into the keyring, so it is searched for as
    // well.
    ExpectNowhereInClear(session, "not-the-password");
}

TEST_F(SyncPasswordRunTest, SetupRefusesAPasswordFileOthersMayReadAndKeepsNothing) {
    TSecretServiceSession session(TSecretServiceSession::BusAndKeyring);
    if (!session.Running()) GTEST_SKIP() << "gnome-keyring cannot start here: " << session.Why();
    // The password itself is right and only the mode is too open, so nothing but the permissions
    // can explain the refusal.
    const std::string file = PasswordFile("open", caldavtest::RadicaleServer::Password, 0644);
    const auto setup = Ordelin(session, {"sync", "setup", "--url", FServer.ListUrl(), "--user",
                                         caldavtest::RadicaleServer::User, "--password-file", file});
    EXPECT_EQ(setup.Code, 1);
    EXPECT_NE(setup.Err.find(TaskMessages::SyncPasswordFileOpen(file)), std::string::npos) << setup.Err;
    // The refusal comes before anything is saved: not even the address and user are kept.
    EXPECT_EQ(ConfigOf(session), "");
    // Address and user are given again because setup kept none. Exit code 2 then shows that the
    // password did not reach the keyring either.
    const auto run = Ordelin(session, {"sync", "--url", FServer.ListUrl(), "--user", caldavtest::RadicaleServer::User});
    EXPECT_EQ(run.Code, 2) << run.Err;
    EXPECT_NE(run.Err.find(TaskMessages::SyncNeedsPasswordFile), std::string::npos) << run.Err;
}

TEST_F(SyncPasswordRunTest, ALockedKeyringIsNamedAndNothingIsTakenForMissing) {
    TSecretServiceSession session(TSecretServiceSession::BusAndKeyring);
    if (!session.Running()) GTEST_SKIP() << "gnome-keyring cannot start here: " << session.Why();
    const std::string url = FServer.ListUrl(), user = caldavtest::RadicaleServer::User;
    const std::string file = PasswordFile("pw", caldavtest::RadicaleServer::Password);
    const auto setup = Ordelin(session, {"sync", "setup", "--url", url, "--user", user, "--password-file", file});
    // Setup runs while the keyring is still open, so a password is really stored when the lock
    // comes.
    ASSERT_EQ(setup.Code, 0) << setup.Err;
    // The desktop locks the keyring; there is no prompt here to unlock it with.
    const auto lock = testsupport::RunTool({ORDELIN_SECRET_PROBE,
                                            {"lock", "-", "-"},
                                            "",
                                            session.Environment(),
                                            std::nullopt,
                                            "",
                                            FWork.File("out"),
                                            FWork.File("err")});
    ASSERT_EQ(lock.Out, "Locked\n") << lock.Err;

    struct TStep {
        const char* Name;
        std::vector<std::string> Args;
        std::string Says;
    };
    // Reading, storing and forgetting each have a message of their own, so the user learns which
    // of them the locked keyring stopped.
    const std::vector<TStep> steps = {
        {"a run", {"sync"}, TaskMessages::SyncSecretNotRead},
        {"setup storing another password",
         {"sync", "setup", "--url", url, "--user", user, "--password-file", file},
         TaskMessages::SyncSecretNotStored},
        {"forget", {"sync", "forget"}, TaskMessages::SyncSecretNotForgotten},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        const auto run = Ordelin(session, step.Args);
        // The code must be 1 and not 2: 2 would tell the user that no password is stored, when
        // there is one that cannot be reached.
        EXPECT_EQ(run.Code, 1) << run.Out << run.Err;
        EXPECT_NE(run.Err.find(step.Says), std::string::npos) << run.Err;
    }
    // The run stopped before the server: the database was never made.
    EXPECT_EQ(FWork.Read("Ordelin.dat"), "");
}

TEST_F(SyncPasswordRunTest, WithoutASecretServiceSetupSaysSoAndThePasswordComesWithEachRun) {
    // A bus of its own with nobody offering the secret service on it.
    TSecretServiceSession session(TSecretServiceSession::BusOnly);
    // Asserted rather than skipped: this case needs no keyring daemon, only the bus.
    ASSERT_TRUE(session.Running()) << session.Why();
    const std::string url = FServer.ListUrl(), user = caldavtest::RadicaleServer::User;
    const std::string password = caldavtest::RadicaleServer::Password;
    const std::string file = PasswordFile("pw", password);

    const auto setup = Ordelin(session, {"sync", "setup", "--url", url, "--user", user, "--password-file", file});
    // Setup counts as failed although it keeps the address and user, because the password it was
    // asked to store is not stored.
    EXPECT_EQ(setup.Code, 1);
    EXPECT_NE(setup.Err.find(TaskMessages::SyncNoSecretService), std::string::npos) << setup.Err;
    // The address and user are kept all the same, the password nowhere.
    EXPECT_NE(ConfigOf(session).find("user=phone"), std::string::npos);

    struct TStep {
        const char* Name;
        std::vector<std::string> Args;
        int Code;
        std::string Says;
    };
    // The second step passes only the password file, so its success shows that address and user
    // came from the configuration. Forget ends with 1 here, unlike the 0 for a keyring that
    // answers but holds no password: without a service nobody can tell.
    const std::vector<TStep> steps = {
        {"a run without the password file", {"sync"}, 2, TaskMessages::SyncNeedsPasswordFile},
        {"a run with it", {"sync", "--password-file", file}, 0, "Ordelin: добавлено"},
        {"forget", {"sync", "forget"}, 1, TaskMessages::SyncNoSecretServiceToForget},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        const auto run = Ordelin(session, step.Args);
        EXPECT_EQ(run.Code, step.Code) << run.Out << run.Err;
        EXPECT_NE((run.Out + run.Err).find(step.Says), std::string::npos) << run.Out << run.Err;
    }
    // With no keyring to take it, the password could only have been left in a file, so the folders
    // are searched here too.
    ExpectNowhereInClear(session, password);
}

}  // namespace

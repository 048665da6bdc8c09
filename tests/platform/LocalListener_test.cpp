// The single-instance channel's socket: only its own user reaches it, it hears what is sent, it removes
// only a name a dead copy of this user's left, and neither end believes another user's process.
#ifndef _WIN32  // a Unix-domain socket's modes, owners and peer credentials are POSIX's
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/LocalConnection.h"
#include "platform/LocalListener.h"

using ordelin::platform::LocalConnection;
using ordelin::platform::LocalListener;

namespace {

// A uid nobody in the test runs as; "nobody" on Debian.
constexpr uid_t OtherUid = 65534;
constexpr gid_t OtherGid = 65534;

// A short folder of the test's own: a socket's whole path must fit in about a hundred bytes.
class LocalSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/ordelin-ls-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        FFolder = name;
    }
    void TearDown() override { std::filesystem::remove_all(FFolder); }
    std::string P(const std::string& name) const { return FFolder + "/" + name; }

    std::string FFolder;
};

// A socket bound at path whose descriptor is closed: what a copy that died leaves behind.
void LeaveDeadSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    path.copy(a.sun_path, sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(fd);
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) st.st_mode = 0;
    return st;
}

// Reads until a line has come or the connection ends, waiting at most a few seconds in all.
std::string ReadLine(LocalConnection& connection) {
    std::string got;
    for (int i = 0; i < 400 && got.find('\n') == std::string::npos; ++i) {
        const auto read = connection.ReadAvailable(got, 64 - got.size());
        if (read == LocalConnection::TRead::Ended) break;
        if (read == LocalConnection::TRead::Nothing) ::usleep(10000);
    }
    return got;
}

// Runs body in a child process as another user; its exit code (0 when body returned true).
template <class Body>
int AsOtherUser(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(OtherGid) != 0 || ::setuid(OtherUid) != 0) ::_exit(10);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LocalSocketTest, ARequestGoesFromTheConnectingEndToTheListenerAndTheNameGoesWithIt) {
    const std::string path = P("s");
    {
        LocalListener listener;
        ASSERT_TRUE(listener.Listen(path));
        EXPECT_GE(listener.Handle(), 0);
        // Closed to others before it had its name; nothing of its making is left beside it.
        const struct stat st = StatOf(path);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        int entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(FFolder)) ++entries;
        EXPECT_EQ(entries, 1);

        EXPECT_FALSE(listener.Accept()) << "nobody has connected yet";
        LocalConnection client = LocalConnection::Connect(path);
        ASSERT_TRUE(client);
        EXPECT_TRUE(client.PeerIsThisUser());
        ASSERT_TRUE(client.Send("raise\n", 1000));
        LocalConnection served = listener.Accept();
        ASSERT_TRUE(served);
        EXPECT_TRUE(served.PeerIsThisUser());
        EXPECT_EQ(ReadLine(served), "raise\n");
        // The client's end closes: the listener's end hears the end, and a send to a gone end fails
        // without a signal.
        client.Close();
        std::string rest;
        EXPECT_EQ(served.ReadAvailable(rest, 64), LocalConnection::TRead::Ended);
        EXPECT_FALSE(served.Send(std::string(1 << 20, 'x'), 200));
    }
    EXPECT_EQ(StatOf(path).st_mode, 0u) << "the listener removes its name when it goes";
    EXPECT_FALSE(LocalConnection::Connect(path));
}

TEST_F(LocalSocketTest, NobodyListeningMeansNoConnection) {
    struct Case {
        const char* Name;
        std::string Path;
        void (*Make)(const std::string&);
    };
    const Case cases[] = {
        {"no such name", P("none"), [](const std::string&) {}},
        {"a socket left by a copy that died", P("dead"), [](const std::string& p) { LeaveDeadSocket(p); }},
        {"a plain file", P("file"), [](const std::string& p) { std::ofstream(p) << "x"; }},
        {"a path too long for a socket", P(std::string(120, 'n')), [](const std::string&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make(c.Path);
        EXPECT_FALSE(LocalConnection::Connect(c.Path));
    }
}

TEST_F(LocalSocketTest, OnlyADeadSocketOfTheUsersOwnGivesWayToANewListener) {
    // A dead copy's socket is replaced.
    LeaveDeadSocket(P("dead"));
    LocalListener listener;
    ASSERT_TRUE(listener.Listen(P("dead")));
    LocalConnection client = LocalConnection::Connect(P("dead"));
    ASSERT_TRUE(client);
    EXPECT_TRUE(listener.Accept());

    // Anything else under the name stays, and the listen fails.
    std::ofstream(P("file")) << "keep";
    LocalListener onFile;
    EXPECT_FALSE(onFile.Listen(P("file")));
    EXPECT_TRUE(S_ISREG(StatOf(P("file")).st_mode));
    // A second listener on a live name: the first keeps it.
    LocalListener second;
    EXPECT_FALSE(second.Listen(P("dead")));
    EXPECT_TRUE(LocalConnection::Connect(P("dead")));
    EXPECT_FALSE(LocalListener().Listen(P(std::string(120, 'n'))));
    EXPECT_FALSE(LocalListener().Listen(P("no-folder/s")));
}

TEST_F(LocalSocketTest, ClosingLeavesANameSomeoneElseTookMeanwhile) {
    LocalListener listener;
    ASSERT_TRUE(listener.Listen(P("s")));
    // The name is taken over: removed and made again by another listener.
    ASSERT_EQ(::unlink(P("s").c_str()), 0);
    LocalListener other;
    ASSERT_TRUE(other.Listen(P("s")));
    listener.Close();
    EXPECT_TRUE(LocalConnection::Connect(P("s"))) << "the other listener's name was removed";
    EXPECT_TRUE(other.Accept());
}

TEST_F(LocalSocketTest, AnotherUsersSocketIsNeitherRemovedNorBelieved) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // A shared folder, as /tmp is.
    ASSERT_EQ(::chmod(FFolder.c_str(), 01777), 0);
    const std::string theirs = P("theirs");
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The other user listens under the name and says whether anyone sent it a byte.
        ::close(ready[0]);
        ::close(done[1]);
        if (::setgid(OtherGid) != 0 || ::setuid(OtherUid) != 0) ::_exit(10);
        // Not blocking, so that the count below ends with the queue.
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        theirs.copy(a.sun_path, sizeof a.sun_path - 1);
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 4) != 0) ::_exit(11);
        ::chmod(theirs.c_str(), 0777);
        if (::write(ready[1], "y", 1) != 1) ::_exit(12);
        char byte = 0;
        if (::read(done[0], &byte, 1) < 0) ::_exit(13);
        // Whatever connected waits in the queue; anything it sent is there to read.
        int heard = 0;
        for (;;) {
            const int c = ::accept4(s, nullptr, nullptr, SOCK_NONBLOCK);
            if (c < 0) break;
            heard += ::recv(c, &byte, 1, 0) == 1;
            ::close(c);
        }
        ::_exit(heard ? 1 : 0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other user could not listen";
    LocalConnection client = LocalConnection::Connect(theirs);
    ASSERT_TRUE(client);
    EXPECT_FALSE(client.PeerIsThisUser()) << "another user's socket is believed";
    LocalListener listener;
    EXPECT_FALSE(listener.Listen(theirs)) << "another user's socket gave way";
    EXPECT_TRUE(S_ISSOCK(StatOf(theirs).st_mode));
    EXPECT_EQ(StatOf(theirs).st_uid, OtherUid);
    client.Close();
    ASSERT_EQ(::write(done[1], "y", 1), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's socket heard a byte";
    ::close(ready[0]);
    ::close(done[1]);
}

TEST_F(LocalSocketTest, AnotherUsersConnectionIsRefusedOrClosedUnread) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
    for (const auto& [name, mode] : {std::pair{"as made: the socket's mode keeps them out", 0600},
                                     std::pair{"opened to all: the peer check keeps them out", 0666}}) {
        SCOPED_TRACE(name);
        LocalListener listener;
        ASSERT_TRUE(listener.Listen(P("s")));
        ASSERT_EQ(::chmod(P("s").c_str(), static_cast<mode_t>(mode)), 0);
        const std::string path = P("s");
        const int connected = AsOtherUser([&path] {
            LocalConnection c = LocalConnection::Connect(path);
            return c && c.Send("raise\n", 1000);
        });
        EXPECT_EQ(connected, mode == 0600 ? 1 : 0);
        EXPECT_FALSE(listener.Accept()) << "another user's connection was handed on";
        // The user's own connection after it is still heard.
        LocalConnection own = LocalConnection::Connect(path);
        ASSERT_TRUE(own);
        ASSERT_TRUE(own.Send("raise\n", 1000));
        LocalConnection served = listener.Accept();
        ASSERT_TRUE(served);
        EXPECT_EQ(ReadLine(served), "raise\n");
    }
}

}  // namespace
#endif

// The single-instance channel on Windows: a named pipe that this listener makes first or not at all, open
// to this user's account alone, whose waiting connections and bytes an event loop sees through events,
// and whose calls never wait longer than they say.
#ifdef _WIN32

#include <aclapi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/LocalConnection.h"
#include "platform/LocalListener.h"
#include "platform/UserSocket.h"
#include "tests/windows/WinTestSupport.h"

namespace {

using ordelin::platform::LocalConnection;
using ordelin::platform::LocalListener;
using ordelin::platform::LocalPipeName;
using TRead = LocalConnection::TRead;

// A name of the test's own, as the window makes one: a path in the temporary folder, Cyrillic and all.
std::string FreshName(const char* tag) {
    static int made = 0;
    return wintest::SystemTempFolder() + "Ordelin-канал-" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++made);
}

bool IsSignalled(std::intptr_t handle, DWORD waitMs = 0) {
    return WaitForSingleObject(reinterpret_cast<HANDLE>(handle), waitMs) == WAIT_OBJECT_0;
}

// Reads until want bytes have come or the connection ends, a few seconds at most, room bytes a call.
std::string ReadUpTo(LocalConnection& connection, std::size_t want, std::size_t room = 64) {
    std::string got;
    for (int i = 0; i < 400 && got.size() < want; ++i) {
        const TRead read = connection.ReadAvailable(got, room);
        if (read == TRead::Ended) break;
        if (read == TRead::Nothing) IsSignalled(connection.Handle(), 10);
    }
    return got;
}

// Reads until the end is heard, a few seconds at most; false when it never came.
bool HearsTheEnd(LocalConnection& connection) {
    std::string ignored;
    for (int i = 0; i < 400; ++i) {
        const TRead read = connection.ReadAvailable(ignored, 64);
        if (read == TRead::Ended) return true;
        if (read == TRead::Nothing) IsSignalled(connection.Handle(), 10);
    }
    return false;
}

TEST(WinLocalChannel, PipeNamesComeFromPaths) {
    struct Case {
        const char* Name;
        std::string Path, Pipe;
    };
    const Case cases[] = {
        {"a path in the temporary folder", "C:\\Users\\Иван\\Temp\\Ordelin-ab12",
         "\\\\.\\pipe\\C:/Users/Иван/Temp/Ordelin-ab12"},
        {"forward slashes stay", "C:/Temp/Ordelin-x", "\\\\.\\pipe\\C:/Temp/Ordelin-x"},
        {"a pipe's name is used as it is", "\\\\.\\pipe\\Ordelin-x", "\\\\.\\pipe\\Ordelin-x"},
        {"in any case", "\\\\.\\PIPE\\Ordelin-x", "\\\\.\\PIPE\\Ordelin-x"},
        {"no name", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LocalPipeName(c.Path), c.Pipe);
    }
}

TEST(WinLocalChannel, ARequestGoesThroughThePipeAndTheEventsSayWhenToLook) {
    const std::string name = FreshName("request");
    LocalListener listener;
    ASSERT_TRUE(listener.Listen(name));
    ASSERT_NE(listener.Handle(), -1);
    EXPECT_FALSE(IsSignalled(listener.Handle())) << "signalled with nobody connected";
    EXPECT_FALSE(listener.Accept()) << "nobody has connected yet";

    LocalConnection client = LocalConnection::Connect(name);
    ASSERT_TRUE(client);
    EXPECT_TRUE(client.PeerIsThisUser());
    EXPECT_TRUE(IsSignalled(listener.Handle(), 2000)) << "the waiting connection is not signalled";
    ASSERT_TRUE(client.Send("raise\n", 1000));
    LocalConnection served = listener.Accept();
    ASSERT_TRUE(served);
    EXPECT_TRUE(served.PeerIsThisUser());
    EXPECT_FALSE(IsSignalled(listener.Handle())) << "still signalled after the connection was taken";

    // Before its first read the event says to look; a small room leaves the rest for the next call.
    EXPECT_TRUE(IsSignalled(served.Handle()));
    EXPECT_EQ(ReadUpTo(served, 6, 4), "raise\n");
    std::string none;
    EXPECT_EQ(served.ReadAvailable(none, 64), TRead::Nothing);
    EXPECT_EQ(none, "");
    EXPECT_FALSE(IsSignalled(served.Handle())) << "signalled with nothing to read";
    ASSERT_TRUE(client.Send("more", 1000));
    EXPECT_TRUE(IsSignalled(served.Handle(), 2000)) << "the bytes that came are not signalled";
    EXPECT_EQ(ReadUpTo(served, 4), "more");

    // The client goes: the served end hears the end, and a send to it fails.
    client.Close();
    EXPECT_TRUE(IsSignalled(served.Handle(), 2000));
    EXPECT_TRUE(HearsTheEnd(served));
    EXPECT_FALSE(served.Send(std::string(1 << 20, 'x'), 200));

    // The listener still listens after handing a connection on.
    LocalConnection again = LocalConnection::Connect(name);
    ASSERT_TRUE(again);
    ASSERT_TRUE(again.Send("raise\n", 1000));
    LocalConnection servedAgain = listener.Accept();
    ASSERT_TRUE(servedAgain);
    EXPECT_EQ(ReadUpTo(servedAgain, 6), "raise\n");
    // Closed with a read under way: the read is called back, and the client hears the end.
    EXPECT_EQ(servedAgain.ReadAvailable(none, 64), TRead::Nothing);
    servedAgain.Close();
    EXPECT_EQ(servedAgain.Handle(), -1);
    EXPECT_TRUE(HearsTheEnd(again));
}

TEST(WinLocalChannel, ASendToAnEndThatNeverReadsGivesUpInTime) {
    const std::string name = FreshName("full");
    LocalListener listener;
    ASSERT_TRUE(listener.Listen(name));
    LocalConnection client = LocalConnection::Connect(name);
    ASSERT_TRUE(client);
    LocalConnection served = listener.Accept();
    ASSERT_TRUE(served);
    // Far more than the pipe holds, with nobody reading: the write is called back at the deadline.
    EXPECT_FALSE(client.Send(std::string(8 << 20, 'x'), 300));
    // The connection still works afterwards in the other direction.
    ASSERT_TRUE(served.Send("ok\n", 1000));
    EXPECT_EQ(ReadUpTo(client, 3), "ok\n");
}

TEST(WinLocalChannel, NobodyListeningMeansNoConnectionAtOnce) {
    const std::string closed = FreshName("closed");
    {
        LocalListener gone;
        ASSERT_TRUE(gone.Listen(closed));
    }
    // A listener whose one waiting instance a client holds, not yet accepted: nobody free to answer.
    const std::string busy = FreshName("busy");
    LocalListener listener;
    ASSERT_TRUE(listener.Listen(busy));
    LocalConnection first = LocalConnection::Connect(busy);
    ASSERT_TRUE(first);

    struct Case {
        const char* Name;
        std::string Path;
    };
    const Case cases[] = {
        {"no such name", FreshName("none")},
        {"a listener that closed", closed},
        {"a listener with no instance free", busy},
        {"no name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Not a speed figure: a connect that waited for a listener would take the system's pipe wait.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(LocalConnection::Connect(c.Path));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "the connect waited";
    }
    // Once the waiting one is taken, the next instance answers.
    EXPECT_TRUE(listener.Accept());
    EXPECT_TRUE(LocalConnection::Connect(busy));
}

TEST(WinLocalChannel, ANameIsTakenOnceAndFreedOnClose) {
    const std::string name = FreshName("taken");
    LocalListener first;
    ASSERT_TRUE(first.Listen(name));
    LocalListener second;
    EXPECT_FALSE(second.Listen(name)) << "a second listener took a name in use";
    EXPECT_FALSE(second.IsListening());
    EXPECT_EQ(second.Handle(), -1);
    LocalConnection client = LocalConnection::Connect(name);
    ASSERT_TRUE(client);
    EXPECT_TRUE(first.Accept()) << "the first listener lost its connection to the refused one";
    client.Close();

    // Another program's pipe under the name, made without asking to be first and open to all: refused too.
    const std::string theirs = FreshName("theirs");
    const HANDLE other = CreateNamedPipeW(wintest::Wide(LocalPipeName(theirs)).c_str(), PIPE_ACCESS_DUPLEX,
                                          PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    LocalListener onTheirs;
    EXPECT_FALSE(onTheirs.Listen(theirs));
    CloseHandle(other);

    // Closed, the name is free: a new listener takes it and is reached.
    first.Close();
    EXPECT_FALSE(first.IsListening());
    EXPECT_FALSE(LocalConnection::Connect(name));
    LocalListener next;
    ASSERT_TRUE(next.Listen(name));
    EXPECT_TRUE(LocalConnection::Connect(name));
    EXPECT_TRUE(next.Accept());
}

TEST(WinLocalChannel, OnlyThisUsersAccountMayOpenThePipe) {
    const std::string name = FreshName("acl");
    LocalListener listener;
    ASSERT_TRUE(listener.Listen(name));
    // A client that asks to read the pipe's access list as well.
    const HANDLE pipe = CreateFileW(wintest::Wide(LocalPipeName(name)).c_str(), GENERIC_READ | READ_CONTROL, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr) << "no access list: everyone may open the pipe";
    EXPECT_EQ(dacl->AceCount, 1);
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &ace));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    const std::vector<unsigned char> self = ordelin::platform::ThisUserSid();
    ASSERT_FALSE(self.empty());
    const auto* sid = reinterpret_cast<const unsigned char*>(&allowed->SidStart);
    EXPECT_EQ(std::vector<unsigned char>(sid, sid + self.size()), self) << "the access is for another account";
    LocalFree(descriptor);
    CloseHandle(pipe);
}

}  // namespace
#endif

#pragma once
// One end of a connection over a local socket, owned: closed when it goes. The single-instance channel
// speaks over it with a few bytes each way, so it offers only what that needs: a connect that never
// waits for a listener that is not there, a send bounded in time, a read that never waits, and who is
// at the other end (PeerIsThisUser), asked before a byte is sent or believed. On Windows the socket is a
// named pipe read and written overlapped, so that none of these calls waits longer than it says.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ordelin::platform {

// How an event loop waits on the Handle() of a LocalListener or a LocalConnection here.
enum class TLocalWait {
    Readable,   // POSIX: a descriptor that turns readable, for a read notifier (QSocketNotifier)
    Signalled,  // Windows: an event HANDLE that is signalled, for a handle waiter (QWinEventNotifier)
};
TLocalWait LocalWaitKind();

class LocalConnection {
public:
    LocalConnection();
    // Takes over a connected socket (POSIX) or named pipe (Windows).
    explicit LocalConnection(std::intptr_t handle);
    ~LocalConnection();
    LocalConnection(LocalConnection&& other) noexcept;
    LocalConnection& operator=(LocalConnection&& other) noexcept;
    LocalConnection(const LocalConnection&) = delete;
    LocalConnection& operator=(const LocalConnection&) = delete;

    // Connects to the socket at path; closed when nobody listens there (no such name, a name a dead
    // copy left, a listener with a full queue) or the name is no socket. On Windows path names a pipe
    // (LocalPipeName), and a listener with no instance free right now counts as nobody.
    static LocalConnection Connect(const std::string& path);

    bool IsOpen() const { return FHandle != Closed; }
    explicit operator bool() const { return IsOpen(); }
    // What an event loop watches for bytes to read (see LocalWaitKind); -1 when closed. POSIX: the
    // descriptor. Windows: an event, signalled while ReadAvailable has news (bytes or the end) and
    // before its first call; it is waited on, never read or closed by the caller.
    std::intptr_t Handle() const;
    // Whether the process at the other end runs as this user.
    bool PeerIsThisUser() const;

    // Sends all of bytes within timeoutMs; false when the other end went or the time ran out.
    bool Send(const std::string& bytes, int timeoutMs);

    enum class TRead {
        Bytes,    // some bytes were appended
        Nothing,  // nothing has arrived yet
        Ended,    // the other end closed, or the connection failed
    };
    // Appends what has arrived, at most room bytes, without waiting.
    TRead ReadAvailable(std::string& into, std::size_t room);

    void Close();

private:
    // Windows: the events, the overlapped read under way and what it brought; none on POSIX.
    struct TPipeIo;

    static constexpr std::intptr_t Closed = -1;
    std::intptr_t FHandle = Closed;
    std::unique_ptr<TPipeIo> FIo;
};

}  // namespace ordelin::platform

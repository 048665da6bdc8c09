#pragma once
// One end of a connection over a local socket, owned: closed when it goes. The single-instance channel
// speaks over it with a few bytes each way, so it offers only what that needs: a connect that never
// waits for a listener that is not there, a send bounded in time, a read that never waits, and who is
// at the other end (PeerIsThisUser), asked before a byte is sent or believed.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ordelin::platform {

class LocalConnection {
public:
    LocalConnection() = default;
    explicit LocalConnection(std::intptr_t handle) : FHandle(handle) {}
    ~LocalConnection();
    LocalConnection(LocalConnection&& other) noexcept;
    LocalConnection& operator=(LocalConnection&& other) noexcept;
    LocalConnection(const LocalConnection&) = delete;
    LocalConnection& operator=(const LocalConnection&) = delete;

    // Connects to the socket at path; closed when nobody listens there (no such name, a name a dead
    // copy left, a listener with a full queue) or the name is no socket.
    static LocalConnection Connect(const std::string& path);

    bool IsOpen() const { return FHandle != Closed; }
    explicit operator bool() const { return IsOpen(); }
    // The descriptor, for an event loop to watch for bytes to read; -1 when closed.
    std::intptr_t Handle() const { return FHandle; }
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
    static constexpr std::intptr_t Closed = -1;
    std::intptr_t FHandle = Closed;
};

}  // namespace ordelin::platform

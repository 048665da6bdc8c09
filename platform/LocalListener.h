#pragma once
// The listening end of a local socket that only its own user may reach: the socket is made with no
// access for others before it takes its name, so no one can connect in the moment between the two, and
// every connection it hands on has been asked who holds its other end. A name already there is removed
// first only when it is this user's own socket that nobody listens on, left by a copy that died; the
// caller holds the lock that says no live copy should be there. A live socket, another user's socket or
// any other file under the name is left alone, and the listen fails.
#include <cstdint>
#include <string>

#include "platform/LocalConnection.h"

namespace ordelin::platform {

class LocalListener {
public:
    LocalListener() = default;
    // Stops listening and removes the name, if it is still this listener's own socket.
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    // Listens at path (a full path). False when the name is taken by something else, the folder
    // refuses, or the system has no local sockets.
    bool Listen(const std::string& path);
    bool IsListening() const { return FHandle != Closed; }
    // The descriptor, for an event loop to watch for a waiting connection; -1 when not listening.
    std::intptr_t Handle() const { return FHandle; }

    // The next waiting connection of this user's own, taken without waiting; closed when none is left.
    // Connections from other users are closed unread on the way.
    LocalConnection Accept();

    void Close();

private:
    static constexpr std::intptr_t Closed = -1;
    std::intptr_t FHandle = Closed;
    std::string FPath;
    // The socket's identity, so that closing never removes a name someone else has taken since.
    std::uint64_t FDevice = 0, FInode = 0;
};

}  // namespace ordelin::platform

#pragma once
// The listening end of a local socket that only its own user may reach: the socket is made with no
// access for others before it takes its name, so no one can connect in the moment between the two, and
// every connection it hands on has been asked who holds its other end. A name already there is removed
// first only when it is this user's own socket that nobody listens on, left by a copy that died; the
// caller holds the lock that says no live copy should be there. A live socket, another user's socket or
// any other file under the name is left alone, and the listen fails.
// On Windows the name is a named pipe (LocalPipeName): made first by this listener or not at all, open to
// this user's account alone, closed to other computers. A pipe's name goes with its last handle, so a
// copy that died leaves none behind; one instance always waits, made before a connected one is handed on.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/LocalConnection.h"

namespace ordelin::platform {

class LocalListener {
public:
    LocalListener();
    // Stops listening and removes the name, if it is still this listener's own socket.
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    // Listens at path (a full path). False when the name is taken by something else, the folder
    // refuses, or the system has no local sockets.
    bool Listen(const std::string& path);
    bool IsListening() const { return FHandle != Closed; }
    // What an event loop watches for a waiting connection (see LocalWaitKind); -1 when not listening.
    // POSIX: the descriptor. Windows: an event, signalled while a connection waits for Accept.
    std::intptr_t Handle() const;

    // The next waiting connection of this user's own, taken without waiting; closed when none is left.
    // Connections from other users are closed unread on the way.
    LocalConnection Accept();

    void Close();

private:
    // Windows: the waiting pipe instance's overlapped connect, its event and the pipe's access list.
    struct TPipeWait;

    static constexpr std::intptr_t Closed = -1;
    // POSIX: the listening descriptor. Windows: the pipe instance waiting for a client.
    std::intptr_t FHandle = Closed;
    std::unique_ptr<TPipeWait> FWait;
    std::string FPath;
    // The socket's identity, so that closing never removes a name someone else has taken since.
    std::uint64_t FDevice = 0, FInode = 0;
};

}  // namespace ordelin::platform

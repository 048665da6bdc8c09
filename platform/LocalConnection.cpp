#include "platform/LocalConnection.h"

#include "platform/UserSocket.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#endif

namespace ordelin::platform {

LocalConnection::~LocalConnection() { Close(); }

LocalConnection::LocalConnection(LocalConnection&& other) noexcept : FHandle(other.FHandle) { other.FHandle = Closed; }

LocalConnection& LocalConnection::operator=(LocalConnection&& other) noexcept {
    if (this != &other) {
        Close();
        FHandle = other.FHandle;
        other.FHandle = Closed;
    }
    return *this;
}

bool LocalConnection::PeerIsThisUser() const { return IsOpen() && ordelin::platform::PeerIsThisUser(FHandle); }

#ifdef _WIN32

// The Windows window has no local channel yet (its listener never listens), so there is nothing to
// connect to: a second start then says that another window has the database.
LocalConnection LocalConnection::Connect(const std::string& /*path*/) { return {}; }

bool LocalConnection::Send(const std::string& /*bytes*/, int /*timeoutMs*/) { return false; }

LocalConnection::TRead LocalConnection::ReadAvailable(std::string& /*into*/, std::size_t /*room*/) {
    return TRead::Ended;
}

void LocalConnection::Close() { FHandle = Closed; }

#else

LocalConnection LocalConnection::Connect(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    LocalConnection connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (connection.FHandle < 0) {
        connection.FHandle = Closed;
        return {};
    }
    const int fd = static_cast<int>(connection.FHandle);
    // A local connect completes at once or fails at once; no wait for a listener that is not there.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    return connection;
}

bool LocalConnection::Send(const std::string& bytes, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t sent = 0;
    while (IsOpen() && sent < bytes.size()) {
        // No SIGPIPE when the other end has gone: the answer is false instead.
        const ssize_t n = ::send(static_cast<int>(FHandle), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd one{static_cast<int>(FHandle), POLLOUT, 0};
        if (::poll(&one, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
    }
    return IsOpen();
}

LocalConnection::TRead LocalConnection::ReadAvailable(std::string& into, std::size_t room) {
    if (!IsOpen()) return TRead::Ended;
    if (room == 0) return TRead::Nothing;
    char buffer[256];
    const std::size_t want = room < sizeof buffer ? room : sizeof buffer;
    for (;;) {
        const ssize_t n = ::recv(static_cast<int>(FHandle), buffer, want, MSG_DONTWAIT);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            return TRead::Bytes;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return TRead::Nothing;
        return TRead::Ended;
    }
}

void LocalConnection::Close() {
    if (IsOpen()) ::close(static_cast<int>(FHandle));
    FHandle = Closed;
}

#endif

}  // namespace ordelin::platform

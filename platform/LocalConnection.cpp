#include "platform/LocalConnection.h"

#include "platform/UserSocket.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>

#include "platform/WideText.h"
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#endif

namespace ordelin::platform {

#ifdef _WIN32

// The read under way keeps its buffer and its OVERLAPPED here, at an address that stays while the
// connection object moves.
struct LocalConnection::TPipeIo {
    HANDLE ReadEvent = nullptr;
    HANDLE WriteEvent = nullptr;
    OVERLAPPED Read{};
    bool Pending = false;  // a ReadFile is under way, or done and not yet collected
    bool Ended = false;
    DWORD Got = 0, Taken = 0;  // what the last read brought, and how much of it was handed on
    char Buffer[256];
};

TLocalWait LocalWaitKind() { return TLocalWait::Signalled; }

LocalConnection::LocalConnection(std::intptr_t handle) : FHandle(handle) {
    if (!IsOpen()) return;
    auto io = std::make_unique<TPipeIo>();
    // Manual events; the read event starts signalled, so that a loop's first look reads.
    io->ReadEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    io->WriteEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!io->ReadEvent || !io->WriteEvent) {
        if (io->ReadEvent) CloseHandle(io->ReadEvent);
        if (io->WriteEvent) CloseHandle(io->WriteEvent);
        CloseHandle(reinterpret_cast<HANDLE>(FHandle));
        FHandle = Closed;
        return;
    }
    io->Read.hEvent = io->ReadEvent;
    FIo = std::move(io);
}

std::intptr_t LocalConnection::Handle() const {
    return IsOpen() && FIo ? reinterpret_cast<std::intptr_t>(FIo->ReadEvent) : Closed;
}

LocalConnection LocalConnection::Connect(const std::string& path) {
    const std::string name = LocalPipeName(path);
    if (name.empty()) return {};
    // No WaitNamedPipe: a listener with no free instance counts as absent, and the caller tries again.
    // Identification only: the listener may ask who we are, never act as us.
    const HANDLE pipe = CreateFileW(ToWide(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return {};
    return LocalConnection(reinterpret_cast<std::intptr_t>(pipe));
}

bool LocalConnection::Send(const std::string& bytes, int timeoutMs) {
    if (!IsOpen() || !FIo) return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const HANDLE pipe = reinterpret_cast<HANDLE>(FHandle);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        OVERLAPPED write{};
        write.hEvent = FIo->WriteEvent;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - sent, 1 << 16));
        if (!WriteFile(pipe, bytes.data() + sent, chunk, nullptr, &write) && GetLastError() != ERROR_IO_PENDING)
            return false;  // the other end has gone
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const bool done =
            WaitForSingleObject(FIo->WriteEvent, left > 0 ? static_cast<DWORD>(left) : 0) == WAIT_OBJECT_0;
        // Out of time: the write is called back, and waited for, since it uses this OVERLAPPED.
        if (!done) CancelIoEx(pipe, &write);
        DWORD n = 0;
        if (!GetOverlappedResult(pipe, &write, &n, TRUE)) return false;
        sent += n;
        if (sent < bytes.size() && (!done || Clock::now() >= deadline)) return false;
    }
    return true;
}

LocalConnection::TRead LocalConnection::ReadAvailable(std::string& into, std::size_t room) {
    if (!IsOpen() || !FIo) return TRead::Ended;
    if (room == 0) return TRead::Nothing;
    TPipeIo& io = *FIo;
    const HANDLE pipe = reinterpret_cast<HANDLE>(FHandle);
    for (;;) {
        if (io.Taken < io.Got) {
            // The event stays signalled while part of the last read is left.
            const DWORD n = static_cast<DWORD>(std::min<std::size_t>(room, io.Got - io.Taken));
            into.append(io.Buffer + io.Taken, n);
            io.Taken += n;
            if (io.Taken == io.Got) io.Got = io.Taken = 0;
            return TRead::Bytes;
        }
        if (io.Ended) return TRead::Ended;
        if (io.Pending) {
            DWORD n = 0;
            if (!GetOverlappedResult(pipe, &io.Read, &n, FALSE)) {
                if (GetLastError() == ERROR_IO_INCOMPLETE) return TRead::Nothing;
                io.Pending = false;
                io.Ended = true;  // the other end closed (ERROR_BROKEN_PIPE) or the pipe failed
                SetEvent(io.ReadEvent);
                return TRead::Ended;
            }
            io.Pending = false;
            io.Got = n;
            io.Taken = 0;
            continue;
        }
        // The next read; it resets the event, which its completion signals, at once or later.
        if (!ReadFile(pipe, io.Buffer, sizeof io.Buffer, nullptr, &io.Read) && GetLastError() != ERROR_IO_PENDING) {
            io.Ended = true;
            SetEvent(io.ReadEvent);
            return TRead::Ended;
        }
        io.Pending = true;
    }
}

void LocalConnection::Close() {
    if (IsOpen()) {
        const HANDLE pipe = reinterpret_cast<HANDLE>(FHandle);
        if (FIo && FIo->Pending) {
            // The read writes into FIo until it is called back: wait for that before freeing it.
            CancelIoEx(pipe, &FIo->Read);
            DWORD n = 0;
            GetOverlappedResult(pipe, &FIo->Read, &n, TRUE);
        }
        CloseHandle(pipe);
    }
    if (FIo) {
        CloseHandle(FIo->ReadEvent);
        CloseHandle(FIo->WriteEvent);
        FIo.reset();
    }
    FHandle = Closed;
}

#else

// Nothing of its own to keep beside the descriptor.
struct LocalConnection::TPipeIo {};

TLocalWait LocalWaitKind() { return TLocalWait::Readable; }

LocalConnection::LocalConnection(std::intptr_t handle) : FHandle(handle) {}

std::intptr_t LocalConnection::Handle() const { return FHandle; }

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

// Below the bodies: the Windows state must be a whole type where it is freed.
LocalConnection::LocalConnection() = default;

LocalConnection::~LocalConnection() { Close(); }

LocalConnection::LocalConnection(LocalConnection&& other) noexcept : FHandle(other.FHandle), FIo(std::move(other.FIo)) {
    other.FHandle = Closed;
}

LocalConnection& LocalConnection::operator=(LocalConnection&& other) noexcept {
    if (this != &other) {
        Close();
        FHandle = other.FHandle;
        FIo = std::move(other.FIo);
        other.FHandle = Closed;
    }
    return *this;
}

bool LocalConnection::PeerIsThisUser() const { return IsOpen() && ordelin::platform::PeerIsThisUser(FHandle); }

}  // namespace ordelin::platform

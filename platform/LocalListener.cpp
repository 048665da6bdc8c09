#include "platform/LocalListener.h"

#include "platform/UserSocket.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

#include "platform/WideText.h"
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ordelin::platform {

#ifdef _WIN32

struct LocalListener::TPipeWait {
    std::wstring Name;
    // The access list every instance is made with: this user's account alone, full access.
    std::vector<unsigned char> Acl;
    SECURITY_DESCRIPTOR Descriptor{};
    SECURITY_ATTRIBUTES Attributes{};
    HANDLE Event = nullptr;  // manual; signalled while a client waits for Accept
    OVERLAPPED Connect{};
    bool Pending = false;    // a ConnectNamedPipe is under way
    bool Connected = false;  // the waiting instance has its client

    // The descriptor that lets no account but this one open the pipe or add an instance to it.
    bool MakeDescriptor() {
        const std::vector<unsigned char> sid = ThisUserSid();
        if (sid.empty()) return false;
        const DWORD size = static_cast<DWORD>(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sid.size());
        Acl.assign(size, 0);
        auto* acl = reinterpret_cast<ACL*>(Acl.data());
        auto* user = const_cast<unsigned char*>(sid.data());
        if (!InitializeAcl(acl, size, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user) ||
            !InitializeSecurityDescriptor(&Descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&Descriptor, TRUE, acl, FALSE))
            return false;
        Attributes.nLength = sizeof Attributes;
        Attributes.lpSecurityDescriptor = &Descriptor;
        Attributes.bInheritHandle = FALSE;
        return true;
    }

    // One more instance of the pipe; the first must be the one that makes the name, or none is made.
    HANDLE NewInstance(bool first) {
        const DWORD open = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
        return CreateNamedPipeW(Name.c_str(), open,
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, &Attributes);
    }

    // Starts waiting for a client on the instance; false when the instance cannot wait.
    bool StartConnect(HANDLE pipe) {
        ResetEvent(Event);
        Connect = OVERLAPPED{};
        Connect.hEvent = Event;
        Pending = Connected = false;
        if (!ConnectNamedPipe(pipe, &Connect)) {
            switch (GetLastError()) {
            case ERROR_IO_PENDING: Pending = true; return true;
            case ERROR_PIPE_CONNECTED:  // a client came between the instance and the wait
            case ERROR_NO_DATA:         // and has gone already: Accept hands it on, and it reads as ended
                break;
            default: return false;
            }
        }
        Connected = true;
        SetEvent(Event);
        return true;
    }
};

std::intptr_t LocalListener::Handle() const {
    return IsListening() && FWait ? reinterpret_cast<std::intptr_t>(FWait->Event) : Closed;
}

bool LocalListener::Listen(const std::string& path) {
    Close();
    const std::string name = LocalPipeName(path);
    if (name.empty()) return false;
    auto wait = std::make_unique<TPipeWait>();
    wait->Name = ToWide(name);
    if (!wait->MakeDescriptor()) return false;
    wait->Event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!wait->Event) return false;
    // Fails (ERROR_ACCESS_DENIED) when the name is anyone's already, this user's other copy included.
    // Where the system lets the first-instance flag pass (Wine 8 does), counting the instances still
    // tells: any but ours means the name was someone else's first.
    const HANDLE pipe = wait->NewInstance(true);
    DWORD instances = 0;
    if (pipe == INVALID_HANDLE_VALUE ||
        !GetNamedPipeHandleStateW(pipe, nullptr, &instances, nullptr, nullptr, nullptr, 0) || instances != 1 ||
        !wait->StartConnect(pipe)) {
        if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
        CloseHandle(wait->Event);
        return false;
    }
    FHandle = reinterpret_cast<std::intptr_t>(pipe);
    FPath = path;
    FWait = std::move(wait);
    return true;
}

LocalConnection LocalListener::Accept() {
    while (IsListening()) {
        const HANDLE pipe = reinterpret_cast<HANDLE>(FHandle);
        if (FWait->Pending) {
            DWORD unused = 0;
            if (!GetOverlappedResult(pipe, &FWait->Connect, &unused, FALSE)) {
                if (GetLastError() == ERROR_IO_INCOMPLETE) return {};
                // A client that came and went: the instance waits again.
                DisconnectNamedPipe(pipe);
                if (!FWait->StartConnect(pipe)) Close();
                continue;
            }
            FWait->Pending = false;
            FWait->Connected = true;
        }
        if (!FWait->Connected) return {};
        // The next instance is made before this one is handed on, so the name never lapses.
        const HANDLE next = FWait->NewInstance(false);
        LocalConnection connection(FHandle);
        if (next == INVALID_HANDLE_VALUE) {
            FHandle = Closed;
            Close();
        } else {
            FHandle = reinterpret_cast<std::intptr_t>(next);
            if (!FWait->StartConnect(next)) Close();
        }
        // Another user's connection is closed here, before anything it sent is read.
        if (connection.PeerIsThisUser()) return connection;
    }
    return {};
}

void LocalListener::Close() {
    if (FWait) {
        const HANDLE pipe = reinterpret_cast<HANDLE>(FHandle);
        if (IsListening() && FWait->Pending) {
            // The connect refers to FWait's OVERLAPPED until it is called back.
            CancelIoEx(pipe, &FWait->Connect);
            DWORD unused = 0;
            GetOverlappedResult(pipe, &FWait->Connect, &unused, TRUE);
        }
        CloseHandle(FWait->Event);
        FWait.reset();
    }
    if (IsListening()) CloseHandle(reinterpret_cast<HANDLE>(FHandle));
    FHandle = Closed;
    FPath.clear();
}

#else

// Nothing of its own to keep beside the descriptor.
struct LocalListener::TPipeWait {};

std::intptr_t LocalListener::Handle() const { return FHandle; }

namespace {

bool FitsAddress(const std::string& path) { return !path.empty() && path.size() < sizeof(sockaddr_un::sun_path); }

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    return address;
}

bool SetNonBlocking(int fd) { return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0; }

// A socket of this user's own under path.
bool IsOwnSocket(const std::string& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

bool LocalListener::Listen(const std::string& path) {
    Close();
    const std::size_t slash = path.rfind('/');
    if (!FitsAddress(path) || slash == std::string::npos) return false;
    struct stat st {};
    // Left by a copy that died: only the lock's holder gets here, so no live copy should listen on it;
    // one that still answers (a folder without locks lets two copies run) keeps its name.
    if (IsOwnSocket(path, st)) {
        if (LocalConnection::Connect(path)) return false;
        ::unlink(path.c_str());
    }

    // Made and closed to others in a folder of its own beside the name, then linked under the name,
    // which fails rather than replace whatever another program put there meanwhile.
    std::string folder = path.substr(0, slash + 1) + ".ordelin-XXXXXX";
    if (!::mkdtemp(folder.data())) return false;
    const std::string made = folder + "/s";
    bool ok = FitsAddress(made);
    const int fd = ok ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    if (fd >= 0) {
        const sockaddr_un address = AddressOf(made);
        ok = SetNonBlocking(fd) && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             ::chmod(made.c_str(), 0600) == 0 && ::listen(fd, 16) == 0 && ::link(made.c_str(), path.c_str()) == 0;
        ::unlink(made.c_str());
    } else {
        ok = false;
    }
    ::rmdir(folder.c_str());
    if (ok) ok = IsOwnSocket(path, st);
    if (!ok) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    FHandle = fd;
    FPath = path;
    FDevice = static_cast<std::uint64_t>(st.st_dev);
    FInode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

LocalConnection LocalListener::Accept() {
    while (IsListening()) {
        const int fd = ::accept(static_cast<int>(FHandle), nullptr, nullptr);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return {};
        }
        LocalConnection connection(fd);
        if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || !SetNonBlocking(fd)) continue;
        // Another user's connection is closed here, before anything it sent is read.
        if (connection.PeerIsThisUser()) return connection;
    }
    return {};
}

void LocalListener::Close() {
    if (!IsListening()) return;
    struct stat st {};
    if (IsOwnSocket(FPath, st) && static_cast<std::uint64_t>(st.st_dev) == FDevice &&
        static_cast<std::uint64_t>(st.st_ino) == FInode)
        ::unlink(FPath.c_str());
    ::close(static_cast<int>(FHandle));
    FHandle = Closed;
    FPath.clear();
}

#endif

// Below the bodies: the Windows state must be a whole type where it is freed.
LocalListener::LocalListener() = default;

LocalListener::~LocalListener() { Close(); }

}  // namespace ordelin::platform

#include "platform/LocalListener.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ordelin::platform {

LocalListener::~LocalListener() { Close(); }

#ifdef _WIN32

// No local channel on Windows yet: the listen fails, and a second start says that another window has
// the database instead of bringing it forward. The instance lock still keeps one window per database.
bool LocalListener::Listen(const std::string& /*path*/) { return false; }

LocalConnection LocalListener::Accept() { return {}; }

void LocalListener::Close() { FHandle = Closed; }

#else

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

}  // namespace ordelin::platform

#include "platform/UserSocket.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/AsciiCase.h"
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/FileSystem.h"
#endif

namespace ordelin::platform {

#ifdef _WIN32

std::string PrivateSocketFolder() { return {}; }

namespace {

// The user SID of a process's token, as bytes; empty when it cannot be read.
std::vector<unsigned char> UserOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    std::vector<unsigned char> info(256);
    DWORD size = 0;
    bool ok = GetTokenInformation(token, TokenUser, info.data(), static_cast<DWORD>(info.size()), &size);
    if (!ok && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        info.resize(size);
        ok = GetTokenInformation(token, TokenUser, info.data(), static_cast<DWORD>(info.size()), &size);
    }
    CloseHandle(token);
    if (!ok) return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
    const DWORD length = GetLengthSid(sid);
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + length);
}

}  // namespace

std::vector<unsigned char> ThisUserSid() { return UserOf(GetCurrentProcess()); }

std::string LocalPipeName(const std::string& path) {
    static constexpr char Prefix[] = "\\\\.\\pipe\\";
    if (path.empty()) return {};
    if (path.size() > sizeof Prefix - 1 && AsciiLower(path.substr(0, sizeof Prefix - 1)) == Prefix) return path;
    std::string name = Prefix + path;
    for (std::size_t i = sizeof Prefix - 1; i < name.size(); ++i)
        if (name[i] == '\\') name[i] = '/';
    return name;
}

bool PeerIsThisUser(std::intptr_t socketDescriptor) {
    const HANDLE pipe = reinterpret_cast<HANDLE>(socketDescriptor);
    ULONG server = 0, client = 0;
    // One of the two is this process; the other end is the one to check.
    if (!GetNamedPipeServerProcessId(pipe, &server) || !GetNamedPipeClientProcessId(pipe, &client)) return false;
    const DWORD other = server == GetCurrentProcessId() ? client : server;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, other);
    if (!process) return false;
    const std::vector<unsigned char> peer = UserOf(process);
    CloseHandle(process);
    const std::vector<unsigned char> self = UserOf(GetCurrentProcess());
    return !self.empty() && peer == self;
}

#else

namespace {

// A folder of this user's own that nobody else may enter or change.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// A socket's whole path must fit its address; a folder that leaves no room for the name is no use.
bool RoomForName(const std::string& folder) { return folder.size() + 48 < sizeof(sockaddr_un::sun_path); }

std::string WithSeparator(std::string path) {
    if (path.back() != '/') path += '/';
    return path;
}

}  // namespace

std::string PrivateSocketFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && IsPrivateFolder(runtime) && RoomForName(runtime)) return WithSeparator(runtime);
    const std::string own = TempDirectory() + "ordelin-" + std::to_string(::geteuid());
    ::mkdir(own.c_str(), 0700);  // fails when it stands already: checked below either way
    if (IsPrivateFolder(own) && RoomForName(own)) return WithSeparator(own);
    return {};
}

std::string LocalPipeName(const std::string& path) { return path; }

std::vector<unsigned char> ThisUserSid() { return {}; }

bool PeerIsThisUser(std::intptr_t socketDescriptor) {
    const int fd = static_cast<int>(socketDescriptor);
#if defined(SO_PEERCRED)
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return false;
    return peer.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(fd, &uid, &gid) != 0) return false;
    return uid == ::geteuid();
#endif
}

#endif

}  // namespace ordelin::platform

#pragma once
// Where a program's local socket may live so that only its own user can reach it, and whether the other
// end of a connected socket belongs to this user. Another local user can predict any name derived from
// the user and a folder; a socket made under that name in a shared temporary folder would otherwise be
// spoken to as if it were ours. So the socket goes into the user's own runtime folder, and a connection
// is trusted only once the system has said who holds its other end.
#include <cstdint>
#include <string>
#include <vector>

namespace ordelin::platform {

// A folder only this user may enter, ending in the separator: $XDG_RUNTIME_DIR when it is a real folder
// of the user's with no access for others, else "ordelin-<uid>" in the temporary folder, made 0700 when
// missing and used only when it is that. Empty when neither is (another user made the folder first) or
// on Windows, where a pipe's name lives in the system's own namespace.
std::string PrivateSocketFolder();

// Whether the process at the other end of the connected local socket runs as this user (SO_PEERCRED,
// getpeereid). False when the system cannot tell. On Windows, whether the named pipe's other process
// runs under this user's account.
bool PeerIsThisUser(std::intptr_t socketDescriptor);

// The name a local socket at path has. POSIX: path itself. Windows: the named pipe "\\.\pipe\" followed
// by path with its backslashes written as slashes (a pipe's own name takes none), or path as it is when
// it names a pipe already; pipe names are the system's, not files, so no folder need exist.
std::string LocalPipeName(const std::string& path);

// Windows: the security identifier of the account this process runs as, as bytes; empty when it cannot
// be read, and on POSIX.
std::vector<unsigned char> ThisUserSid();

}  // namespace ordelin::platform

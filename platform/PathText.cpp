/*
 * Splits and tidies UTF-8 path text without asking the file system, and IsPathSeparator decides
 * for the other functions where a name ends.
 */
#include "platform/PathText.h"

namespace ordelin::platform {

bool IsPathSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

std::string WithPlatformSeparators(std::string_view Path) {
    std::string out(Path);
    // A drive's colon counts as a separator on Windows but must survive here: "C:/a" becomes
    // "C:\a".
    for (char& c : out)
        if (c != ':' && IsPathSeparator(c)) c = PathSeparator;
    return out;
}

std::size_t NetworkPrefixLength(std::string_view Path) {
#ifdef _WIN32
    if (Path.size() >= 2 && IsPathSeparator(Path[0]) && Path[0] != ':' && IsPathSeparator(Path[1]) && Path[1] != ':')
        return 2;
#else
    (void)Path;
#endif
    return 0;
}

std::string FolderPartOf(std::string_view Path) {
    std::size_t i = Path.size();
    while (i > 0 && !IsPathSeparator(Path[i - 1])) --i;
    return std::string(Path.substr(0, i));
}

std::string ParentFolder(std::string_view Path) {
    // "dir/name" gives "dir/" here and "dir" in the end; "/name" gives "/", which stays whole.
    std::string folder = FolderPartOf(Path);
    if (folder.empty()) return ".";
    // Keep a root ("/" or "C:\") whole; drop the separator of any other folder.
    if (folder.size() > 1 && folder.back() != ':' && !(folder.size() == 3 && folder[1] == ':')) folder.pop_back();
    return folder;
}

}  // namespace ordelin::platform

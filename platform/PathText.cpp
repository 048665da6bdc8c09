/*
 * Finds and rewrites the separators in path text by looking at its characters alone, without
 * asking the file system; ParentFolder builds on FolderPartOf, which scans back from the end.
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
    // A colon marks a drive, so it is kept even where it counts as a separator.
    for (char& c : out)
        if (c != ':' && IsPathSeparator(c)) c = PathSeparator;
    return out;
}

std::string FolderPartOf(std::string_view Path) {
    std::size_t i = Path.size();
    while (i > 0 && !IsPathSeparator(Path[i - 1])) --i;
    return std::string(Path.substr(0, i));
}

std::string ParentFolder(std::string_view Path) {
    std::string folder = FolderPartOf(Path);
    if (folder.empty()) return ".";
    // Keep a root ("/" or "C:\") whole; drop the separator of any other folder.
    if (folder.size() > 1 && folder.back() != ':' && !(folder.size() == 3 && folder[1] == ':')) folder.pop_back();
    return folder;
}

}  // namespace ordelin::platform

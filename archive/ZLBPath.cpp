/*
 * Splits and rewrites path strings purely as text, without looking at the file system. FolderPart
 * and NamePart both cut at NameStart, so joined together they give the path back unchanged.
 */
#include "archive/ZLBPath.h"

#include <algorithm>

#include "platform/FileSystem.h"

namespace ZLBPath {

bool IsDelimiter(char c) { return c == '/' || c == '\\' || c == ':'; }

namespace {
// The index just past the last delimiter: 8 for C:\data\x.txt, 0 without a delimiter, and the full
// length for a path ending in one, whose name is then empty.
std::size_t NameStart(std::string_view Path) {
    std::size_t i = Path.size();
    while (i > 0 && !IsDelimiter(Path[i - 1])) --i;
    return i;
}
}  // namespace

std::string FolderPart(std::string_view Path) { return std::string(Path.substr(0, NameStart(Path))); }

std::string NamePart(std::string_view Path) { return std::string(Path.substr(NameStart(Path))); }

std::string DropDrive(std::string_view Folder) {
    const std::size_t colon = Folder.find(':');
    return std::string(colon == std::string_view::npos ? Folder : Folder.substr(colon + 1));
}

std::string ToStoredSeparators(std::string_view Path) {
    std::string out(Path);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::string ToPlatformSeparators(std::string_view Path) {
    // Colons are left as they are, although IsDelimiter counts them.
    std::string out(Path);
    for (char& c : out)
        if (c == '/' || c == '\\') c = ordelin::platform::PathSeparator;
    return out;
}

}  // namespace ZLBPath

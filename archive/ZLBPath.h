#pragma once
// Path and name helpers of the archive component.
// A given path splits into folder part and name part at its last '/', '\\' or ':' on every platform.
#include <string>
#include <string_view>

namespace ZLBPath {

bool IsDelimiter(char c);
// Everything up to and including the last delimiter; empty when there is none.
std::string FolderPart(std::string_view Path);
// Everything after the last delimiter.
std::string NamePart(std::string_view Path);
// Drops every character up to and including the first colon (nothing when there is none).
std::string DropDrive(std::string_view Folder);
// Turns '/' into '\\', the separator that stored paths use.
std::string ToStoredSeparators(std::string_view Path);
// Turns '\\' and '/' into the platform's separator.
std::string ToPlatformSeparators(std::string_view Path);

}  // namespace ZLBPath

#pragma once
// Paths as this system writes them: its separator, and the folder part of a path. Paths are UTF-8.
// On POSIX only '/' separates folders (a backslash is an ordinary character of a name); on Windows
// '\\', '/' and the ':' of a drive do.
#include <string>
#include <string_view>

namespace ordelin::platform {

#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
#else
inline constexpr char PathSeparator = '/';
#endif

bool IsPathSeparator(char c);

// Whether this system's file names match whatever their letters' case (Windows): one folder under any
// spelling of its name, so whatever keys on a folder folds its name first.
#ifdef _WIN32
inline constexpr bool FileNamesIgnoreCase = true;
#else
inline constexpr bool FileNamesIgnoreCase = false;
#endif

// Path with every separator written as PathSeparator ('/' becomes '\\' on Windows; on POSIX the text
// stays as it is, backslashes included).
std::string WithPlatformSeparators(std::string_view Path);

// How many leading separators open a network path and stay as they are when separators are tidied:
// two for "\\\\server\\share" on Windows, none on POSIX (where "//" is only the root).
std::size_t NetworkPrefixLength(std::string_view Path);

// Path up to and including its last separator ("dir/" for "dir/name"); empty when it names no folder.
std::string FolderPartOf(std::string_view Path);

// The folder that holds Path, in the form a system call takes: "." when Path names no folder, and
// without the trailing separator unless the folder is a root ("/", "C:\", "C:").
std::string ParentFolder(std::string_view Path);

}  // namespace ordelin::platform

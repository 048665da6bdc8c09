#pragma once

#include <string>

namespace ordelin::platform {

#ifdef _WIN32
inline constexpr char PathDelim = '\\';
#else
inline constexpr char PathDelim = '/';
#endif

// The process's current directory in UTF-8, with no trailing separator unless it is a root
// ("/", "C:\"). Throws std::system_error when the system cannot tell it (for example, the
// directory has been removed).
std::string CurrentDirectory();

}  // namespace ordelin::platform

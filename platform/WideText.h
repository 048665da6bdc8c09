#pragma once
// UTF-8 to the UTF-16 that the Win32 API takes, and back. Windows only: POSIX passes UTF-8 through.
#ifdef _WIN32
#include <string>
#include <string_view>

namespace ordelin::platform {

std::wstring ToWide(std::string_view Utf8);
std::string FromWide(std::wstring_view Wide);

}  // namespace ordelin::platform
#endif

#pragma once
// Whether a bare file name is one that CreateTempFile makes for a prefix: on POSIX the prefix and six
// characters of mkstemp's set (letters and digits); on Windows the prefix cut to three characters, one to
// four hexadecimal digits and ".tmp" (GetTempFileName's form). Used to find what a killed process left,
// so it says no to any name that the file layer would not have made.
#include <string_view>

namespace ordelin::platform {

bool IsTempFileName(std::string_view Name, std::string_view Prefix);

}  // namespace ordelin::platform

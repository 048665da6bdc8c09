#pragma once

#include <string>

#include "platform/PathText.h"

namespace ordelin::platform {

// The process's current directory in UTF-8, with no trailing separator unless it is a root
// ("/", "C:\"). Throws std::system_error when the system cannot tell it (for example, the
// directory has been removed).
std::string CurrentDirectory();

}  // namespace ordelin::platform

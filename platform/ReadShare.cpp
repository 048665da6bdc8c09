// The POSIX body stands in for the share mode; the Windows body leaves the refusal to the system.
#include "platform/ReadShare.h"

#ifndef _WIN32
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/FileError.h"
#endif

namespace ordelin::platform {

#ifdef _WIN32
void RefuseWriterWhileReading(const std::string&, const std::string&) {}
#else
void RefuseWriterWhileReading(const std::string& target, const std::string& heldOpen) {
    std::error_code same;
    if (std::filesystem::equivalent(target, heldOpen, same)) ThrowFileError("Cannot create file", target, EBUSY);
}
#endif

}  // namespace ordelin::platform

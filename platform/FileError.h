#pragma once
// The file layer's one exception: names the operation, the file and the system's reason.
#include <stdexcept>
#include <string>

namespace ordelin::platform {

class FileError : public std::runtime_error {
public:
    // Code is the system's error number (errno on POSIX, GetLastError() on Windows);
    // Reason is the system's text for it.
    FileError(const std::string& Operation, const std::string& Path, int Code, const std::string& Reason)
        : std::runtime_error(Operation + " \"" + Path + "\": " + Reason), FPath(Path), FCode(Code) {}

    const std::string& Path() const noexcept { return FPath; }
    int Code() const noexcept { return FCode; }

private:
    std::string FPath;
    int FCode;
};

}  // namespace ordelin::platform

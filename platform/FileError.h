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

// Throws FileError for a failed Operation on Path, with the system's text for Code
// (an errno value on POSIX; on Windows a GetLastError() value, or an errno value when FromErrno).
[[noreturn]] void ThrowFileError(const std::string& Operation, const std::string& Path, int Code,
                                 bool FromErrno = false);

}  // namespace ordelin::platform

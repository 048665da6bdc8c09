#include "platform/TempFileName.h"

#include "platform/AsciiCase.h"

namespace ordelin::platform {

namespace {

[[maybe_unused]] bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

[[maybe_unused]] bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

#ifdef _WIN32

bool IsTempFileName(std::string_view Name, std::string_view Prefix) {
    // Names compare without regard to case there, as the folder does.
    const std::string_view prefix = Prefix.substr(0, 3);
    if (Name.size() < prefix.size() + 1 + 4) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (AsciiLower(Name[i]) != AsciiLower(prefix[i])) return false;
    const std::string_view rest = Name.substr(prefix.size());
    const std::size_t dot = rest.size() - 4;
    if (dot < 1 || dot > 4) return false;
    const std::string_view ext = rest.substr(dot);
    if (ext[0] != '.' || AsciiLower(ext[1]) != 't' || AsciiLower(ext[2]) != 'm' || AsciiLower(ext[3]) != 'p')
        return false;
    for (std::size_t i = 0; i < dot; ++i)
        if (!IsHexDigit(rest[i])) return false;
    return true;
}

#else

bool IsTempFileName(std::string_view Name, std::string_view Prefix) {
    if (Name.size() != Prefix.size() + 6 || Name.substr(0, Prefix.size()) != Prefix) return false;
    for (char c : Name.substr(Prefix.size()))
        if (!IsAsciiAlnum(c)) return false;
    return true;
}

#endif

}  // namespace ordelin::platform

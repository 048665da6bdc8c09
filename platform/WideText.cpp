/*
 * Runs each Win32 conversion twice, first to measure the result and then to fill a string of that
 * size.
 */
#include "platform/WideText.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace ordelin::platform {

std::wstring ToWide(std::string_view Utf8) {
    // The Win32 call fails on a zero length, so empty text is answered here.
    if (Utf8.empty()) return {};
    // With an explicit length, the input needs no terminator and the count includes none.
    const int n = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), out.data(), n);
    return out;
}

std::string FromWide(std::wstring_view Wide) {
    if (Wide.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, Wide.data(), static_cast<int>(Wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Wide.data(), static_cast<int>(Wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace ordelin::platform
#endif

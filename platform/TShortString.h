#pragma once
// A length-prefixed string of code page 1251 bytes in a fixed field of N + 1 bytes: one length byte,
// then the characters, no terminator. Bytes behind the length are not significant and stay as they are.
// The task record's fields and the archive's directory entries are made of it, byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace ordelin::platform {

template <std::size_t N>
struct TShortString {
    static_assert(N > 0 && N <= 255, "the length must fit its byte");
    static constexpr std::size_t Capacity = N;

    std::uint8_t Length;
    char Chars[N];

    // The stored characters; a length byte above N (a foreign file) is read as N.
    std::string_view View() const { return std::string_view(Chars, std::min<std::size_t>(Length, N)); }
    bool Empty() const { return Length == 0; }

    // Stores bytes already in code page 1251; anything beyond N is cut without notice.
    void Assign(std::string_view bytes) {
        const std::size_t n = std::min(bytes.size(), N);
        if (n > 0) std::memcpy(Chars, bytes.data(), n);
        Length = static_cast<std::uint8_t>(n);
    }
    void Clear() { Length = 0; }
};

// Records holding it are copied to and from files as raw bytes.
static_assert(sizeof(TShortString<255>) == 256 && alignof(TShortString<255>) == 1);
static_assert(std::is_standard_layout_v<TShortString<99>> && std::is_trivially_copyable_v<TShortString<99>>);

}  // namespace ordelin::platform

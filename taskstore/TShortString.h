#pragma once
// A length-prefixed string of code page 1251 bytes in a fixed field of N + 1 bytes: one length byte,
// then the characters, no terminator. Bytes behind the length are not significant and stay as they are.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

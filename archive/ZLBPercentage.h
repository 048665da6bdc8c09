#pragma once
// Progress percentage: Pos / Max × 100 in extended precision, rounded to the nearest integer with
// halves going to the even neighbour (1 of 8 is 12, 3 of 8 is 38).
#include <cmath>
#include <cstdint>

inline int ZLBPercentage(std::int64_t Pos, std::int64_t Max) {
    if (Max <= 0) return 0;
    const long double q = static_cast<long double>(Pos) / static_cast<long double>(Max) * 100.0L;
    // nearbyint rounds in the current mode, to nearest with ties to even unless someone changed it.
    return static_cast<int>(std::nearbyint(q));
}

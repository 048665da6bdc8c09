#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ordelin::platform {

// Value types with the numbers the Windows registry gives them; other numbers may occur in data
// and are kept as they are.
enum TRegDataType : std::uint32_t {
    rdNone = 0,
    rdString = 1,  // REG_SZ
    rdExpandString = 2,
    rdBinary = 3,   // REG_BINARY
    rdInteger = 4,  // REG_DWORD, little-endian
    rdMultiString = 7,
    rdQWord = 11,  // REG_QWORD, little-endian
};

// A typed value as the registry keeps it. For rdString the data is the UTF-8 text without a
// terminator; for every other type it is the raw bytes.
struct TRegValue {
    TRegDataType Type = rdNone;
    std::vector<std::uint8_t> Data;

    friend bool operator==(const TRegValue&, const TRegValue&) = default;
};

}  // namespace ordelin::platform

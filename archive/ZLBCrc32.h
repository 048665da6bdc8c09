#pragma once
// The standard CRC-32 (zlib's, PNG's) over a buffer, continued from Crc: 0 starts a new one, and the
// result of one call continues in the next, so a stream can be taken in pieces.
#include <cstddef>
#include <cstdint>

std::uint32_t ZLBCrc32(std::uint32_t Crc, const void* Data, std::size_t Count);

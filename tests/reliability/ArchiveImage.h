#pragma once
// Archive files put together byte by byte, sound or deliberately broken, for the tests and fuzz
// targets that feed the reader. Nothing here goes through the archive component's writer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ZLBTypes.h"

namespace reliability {

std::uint32_t Crc32(std::string_view bytes);
// One zlib stream of the bytes at the given level.
std::string Deflate(std::string_view bytes, int level = 9);
// The Size bytes that a zlib stream inflates to; throws when it is damaged or yields another length.
std::string Inflate(std::string_view stream, std::size_t size);

// A directory entry with the name fields set from raw code page 1251 bytes (cut to 255).
TZLBFileEntry MakeEntry(std::string_view name, std::string_view path = {});

class ArchiveImage {
public:
    // Appends a member's data behind the others and its entry behind theirs; returns its index.
    // A compressed member is kept as a zlib stream whatever its length.
    int AddMember(std::string_view name, std::string_view content, bool compressed = true);

    std::string Data;                    // the member data area
    std::vector<TZLBFileEntry> Entries;  // the registry, in order
    bool CompressRegistry = true;

    // The registry as it would be stored: plain entries or one zlib stream of them.
    std::string RegistryBytes() const;
    // Data area, registry and trailer, with the trailer's CRC matching what stands before it.
    std::string Bytes() const;
};

// The trailer of a complete archive image.
TZLBArchiveInfo TrailerOf(const std::string& bytes);
void SetTrailer(std::string& bytes, const TZLBArchiveInfo& info);
// Recomputes the trailer's ArchiveCRC over everything before it, as a forger would. Images shorter
// than a trailer are left alone.
void FixArchiveCrc(std::string& bytes);

}  // namespace reliability

#pragma once
// On-disk records of the archive and the enumerations of the component.
// The records are written and read as raw bytes, so their layout is fixed here to the byte.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/TShortString.h"

enum TFileCompressionLevel : std::uint8_t { fcNone, fcFastest, fcDefault, fcMaximum };

enum TZLBProgressKind : std::uint8_t { pkRegistryRead, pkExtract, pkAdd, pkReplace, pkRegistryWrite, pkIdle };

// One directory entry of the archive registry. FileName and FilePath are length-prefixed strings:
// byte 0 holds the length (at most 255), the code page 1251 characters follow.
struct TZLBFileEntry {
    ordelin::platform::TShortString<255> FileName;
    ordelin::platform::TShortString<255> FilePath;
    std::int32_t FileSize;
    std::int32_t StoredSize;
    std::int32_t DataOffset;
    std::uint32_t CRC;
    std::uint8_t Stored;
    std::uint8_t Level;
    std::uint8_t Padding[2];
};

// The trailer: the last 36 bytes of every archive file.
struct TZLBArchiveInfo {
    std::uint32_t ArchiveCRC;
    std::int32_t FileCount;
    std::int32_t Version;
    std::int32_t RegistrySize;
    std::int32_t RegistryOffset;
    std::uint8_t RegistryCompressed;
    std::uint8_t Reserved[15];
};

// The records are copied to and from the file as they lie in memory.
static_assert(std::endian::native == std::endian::little, "archive records are little-endian");

static_assert(sizeof(TZLBFileEntry) == 532);
static_assert(offsetof(TZLBFileEntry, FileName) == 0 && sizeof(TZLBFileEntry::FileName) == 256);
static_assert(offsetof(TZLBFileEntry, FilePath) == 256 && sizeof(TZLBFileEntry::FilePath) == 256);
static_assert(offsetof(TZLBFileEntry, FileSize) == 512);
static_assert(offsetof(TZLBFileEntry, StoredSize) == 516);
static_assert(offsetof(TZLBFileEntry, DataOffset) == 520);
static_assert(offsetof(TZLBFileEntry, CRC) == 524);
static_assert(offsetof(TZLBFileEntry, Stored) == 528);
static_assert(offsetof(TZLBFileEntry, Level) == 529);
static_assert(offsetof(TZLBFileEntry, Padding) == 530);

static_assert(sizeof(TZLBArchiveInfo) == 36);
static_assert(offsetof(TZLBArchiveInfo, ArchiveCRC) == 0);
static_assert(offsetof(TZLBArchiveInfo, FileCount) == 4);
static_assert(offsetof(TZLBArchiveInfo, Version) == 8);
static_assert(offsetof(TZLBArchiveInfo, RegistrySize) == 12);
static_assert(offsetof(TZLBArchiveInfo, RegistryOffset) == 16);
static_assert(offsetof(TZLBArchiveInfo, RegistryCompressed) == 20);
static_assert(offsetof(TZLBArchiveInfo, Reserved) == 21);

constexpr std::size_t ZLBEntrySize = sizeof(TZLBFileEntry);
constexpr std::size_t ZLBTrailerSize = sizeof(TZLBArchiveInfo);

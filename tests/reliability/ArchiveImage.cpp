/*
 * Builds archive images in memory and edits their trailers, with zlib doing the compression and
 * checksums. An image is the member data, then the registry of entries, then a trailer of fixed
 * size. AddMember grows the data and the registry together, and a caller may alter both before
 * Bytes joins them and computes the CRC. In finished bytes, change the trailer with TrailerOf and
 * SetTrailer first and call FixArchiveCrc last if the CRC has to match.
 */
#include "ArchiveImage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <zlib.h>

namespace reliability {

std::uint32_t Crc32(std::string_view bytes) {
    uLong c = crc32(0L, Z_NULL, 0);
    // zlib takes at most uInt bytes a call.
    while (!bytes.empty()) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), 1u << 30);
        c = crc32(c, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n));
        bytes.remove_prefix(n);
    }
    return static_cast<std::uint32_t>(c);
}

std::string Deflate(std::string_view bytes, int level) {
    // compressBound gives the worst-case length. compress2 then overwrites size with the length
    // actually used, and the string is cut to it.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

std::string Inflate(std::string_view stream, std::size_t size) {
    std::string out(size, '\0');
    uLongf got = static_cast<uLongf>(size);
    // A non-null buffer even for no bytes: zlib refuses a null one.
    unsigned char none = 0;
    const int r = uncompress(size ? reinterpret_cast<Bytef*>(out.data()) : &none, &got,
                             reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
    // A stream that yields fewer bytes still returns Z_OK, so the count is compared too; one that
    // yields more does not fit the buffer and returns an error.
    if (r != Z_OK || got != size) throw std::runtime_error("not a zlib stream of that length");
    return out;
}

TZLBFileEntry MakeEntry(std::string_view name, std::string_view path) {
    TZLBFileEntry e;
    // Entries are later copied into the image as raw bytes, so fields not set here must be 0.
    std::memset(&e, 0, sizeof e);
    e.FileName.Assign(name);
    e.FilePath.Assign(path);
    return e;
}

int ArchiveImage::AddMember(std::string_view name, std::string_view content, bool compressed) {
    TZLBFileEntry e = MakeEntry(name);
    const std::string stored = compressed ? Deflate(content) : std::string(content);
    e.FileSize = static_cast<std::int32_t>(content.size());
    e.StoredSize = static_cast<std::int32_t>(stored.size());
    // Taken before the data is appended: the first member starts at 0, the second at the stored
    // length of the first.
    e.DataOffset = static_cast<std::int32_t>(Data.size());
    // Covers the content before compression, as FileSize does; StoredSize counts what is kept in
    // Data.
    e.CRC = Crc32(content);
    e.Stored = compressed ? 0 : 1;
    e.Level = compressed ? fcMaximum : fcNone;
    Data += stored;
    Entries.push_back(e);
    return static_cast<int>(Entries.size()) - 1;
}

std::string ArchiveImage::RegistryBytes() const {
    std::string plain(Entries.size() * ZLBEntrySize, '\0');
    // An empty vector may have a null data pointer, which memcpy must not be given. With
    // CompressRegistry set, no entries still make a short zlib stream.
    if (!Entries.empty()) std::memcpy(plain.data(), Entries.data(), plain.size());
    return CompressRegistry ? Deflate(plain) : plain;
}

std::string ArchiveImage::Bytes() const {
    const std::string registry = RegistryBytes();
    TZLBArchiveInfo info;
    std::memset(&info, 0, sizeof info);
    info.FileCount = static_cast<std::int32_t>(Entries.size());
    info.Version = 1;
    // A plain registry records size 0; its length follows from FileCount times the entry size.
    info.RegistrySize = CompressRegistry ? static_cast<std::int32_t>(registry.size()) : 0;
    info.RegistryOffset = static_cast<std::int32_t>(Data.size());
    info.RegistryCompressed = CompressRegistry ? 1 : 0;
    std::string out = Data + registry;
    // Computed before the trailer is appended, so the CRC covers data and registry but not the
    // trailer that holds it.
    info.ArchiveCRC = Crc32(out);
    out.append(reinterpret_cast<const char*>(&info), sizeof info);
    return out;
}

TZLBArchiveInfo TrailerOf(const std::string& bytes) {
    if (bytes.size() < ZLBTrailerSize) throw std::logic_error("no trailer in an image this short");
    TZLBArchiveInfo info;
    std::memcpy(&info, bytes.data() + bytes.size() - ZLBTrailerSize, sizeof info);
    return info;
}

void SetTrailer(std::string& bytes, const TZLBArchiveInfo& info) {
    if (bytes.size() < ZLBTrailerSize) throw std::logic_error("no trailer in an image this short");
    std::memcpy(bytes.data() + bytes.size() - ZLBTrailerSize, &info, sizeof info);
}

void FixArchiveCrc(std::string& bytes) {
    // Returns first because TrailerOf would throw for an image this short.
    if (bytes.size() < ZLBTrailerSize) return;
    TZLBArchiveInfo info = TrailerOf(bytes);
    info.ArchiveCRC = Crc32(std::string_view(bytes).substr(0, bytes.size() - ZLBTrailerSize));
    SetTrailer(bytes, info);
}

}  // namespace reliability

#pragma once
// Shared helpers for the archive tests: a scratch folder per test, whole-file reads and writes,
// and a hand builder of archive bytes for files the component itself would never write.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "archive/TZLBArchive.h"
#include "archive/ZLBTypes.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolderTest.h"

namespace ztest {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Crc(const void* p, std::size_t n) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), static_cast<const Bytes::value_type*>(p), static_cast<uInt>(n)));
}
inline std::uint32_t Crc(const Bytes& b) { return Crc(b.data(), b.size()); }
inline std::uint32_t Crc(const std::string& s) { return Crc(s.data(), s.size()); }

inline Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    Bytes out(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return out;
}

inline void WriteAll(const std::string& path, const void* p, std::size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(p), static_cast<std::streamsize>(n));
}
inline void WriteAll(const std::string& path, const Bytes& b) { WriteAll(path, b.data(), b.size()); }
inline void WriteAll(const std::string& path, const std::string& s) { WriteAll(path, s.data(), s.size()); }

inline Bytes Deflate(const Bytes& in, int level) {
    uLongf n = compressBound(static_cast<uLong>(in.size()));
    Bytes out(n);
    EXPECT_EQ(compress2(out.data(), &n, in.data(), static_cast<uLong>(in.size()), level), Z_OK);
    out.resize(n);
    return out;
}

inline Bytes Inflate(const std::uint8_t* p, std::size_t n, std::size_t expected) {
    Bytes out(expected);
    uLongf got = static_cast<uLongf>(expected);
    uLong used = static_cast<uLong>(n);
    EXPECT_EQ(uncompress2(out.data(), &got, p, &used), Z_OK);
    out.resize(got);
    return out;
}

// Text-like bytes: words and line breaks, compressible as real task files are.
inline Bytes TextLike(std::size_t n, unsigned seed = 1) {
    static const char* words[] = {"задача ", "program ", "Ordelin ", "done ",    "2024-01-01 ",
                                  "важно ",  "cancel ",  "text ",    "archive ", "note\n"};
    std::mt19937 rng(seed);
    Bytes out(n);
    std::size_t i = 0;
    while (i < n) {
        const char* w = words[rng() % 10];
        const std::size_t len = std::min(std::strlen(w), n - i);
        std::memcpy(out.data() + i, w, len);
        i += len;
    }
    return out;
}

inline Bytes Random(std::size_t n, unsigned seed = 7) {
    std::mt19937 rng(seed);
    Bytes out(n);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::uint32_t v = rng();
        std::memcpy(out.data() + i, &v, 4);
    }
    for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(rng());
    return out;
}

using NameField = ordelin::platform::TShortString<255>;

inline void SetName(NameField& field, const std::string& s) {
    std::memset(&field, 0, sizeof field);
    field.Assign(s);
}

inline std::string Name(const NameField& field) { return std::string(field.View()); }

// All 256 bytes of a field, the length byte and what lies behind the text included.
inline Bytes FieldBytes(const NameField& field) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&field);
    return Bytes(p, p + sizeof field);
}

inline TZLBFileEntry Entry(const std::string& name, std::int32_t size, std::int32_t stored, std::int32_t offset,
                           std::uint32_t crc, std::uint8_t plain, const std::string& path = "") {
    TZLBFileEntry e{};
    SetName(e.FileName, name);
    SetName(e.FilePath, path);
    e.FileSize = size;
    e.StoredSize = stored;
    e.DataOffset = offset;
    e.CRC = crc;
    e.Stored = plain;
    return e;
}

// Data area, registry (plain or as one zlib stream) and a trailer whose CRC matches,
// so that what the test forges reaches the code behind the CRC check.
inline Bytes BuildArchive(const Bytes& data, const std::vector<TZLBFileEntry>& entries, bool compressRegistry = true,
                          const TZLBArchiveInfo* forged = nullptr) {
    Bytes file = data;
    Bytes plain(entries.size() * sizeof(TZLBFileEntry));
    if (!entries.empty()) std::memcpy(plain.data(), entries.data(), plain.size());
    TZLBArchiveInfo info{};
    info.RegistryOffset = static_cast<std::int32_t>(file.size());
    if (compressRegistry) {
        const Bytes z = Deflate(plain, 9);
        file.insert(file.end(), z.begin(), z.end());
        info.RegistrySize = static_cast<std::int32_t>(z.size());
        info.RegistryCompressed = 1;
    } else {
        file.insert(file.end(), plain.begin(), plain.end());
    }
    info.FileCount = static_cast<std::int32_t>(entries.size());
    info.Version = 1;
    if (forged) info = *forged;
    info.ArchiveCRC = Crc(file);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&info);
    file.insert(file.end(), p, p + sizeof info);
    return file;
}

// Recomputes the trailer's CRC after a test has changed bytes before it.
inline void Reseal(Bytes& file) {
    ASSERT_GE(file.size(), sizeof(TZLBArchiveInfo));
    const std::uint32_t c = Crc(file.data(), file.size() - sizeof(TZLBArchiveInfo));
    std::memcpy(file.data() + file.size() - sizeof(TZLBArchiveInfo), &c, 4);
}

inline TZLBArchiveInfo Trailer(const Bytes& file) {
    TZLBArchiveInfo info{};
    std::memcpy(&info, file.data() + file.size() - sizeof info, sizeof info);
    return info;
}

inline std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The archive tests' scratch folder, with a listing of its files and a quick way to add a member.
class ScratchTest : public ScratchFolderTest {
protected:
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), root).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Writes the file and adds it to a new or open archive at the given level.
    void AddMember(TZLBArchive& a, const std::string& path, const Bytes& content) {
        WriteAll(path, content);
        a.AddFile(path);
    }
};

}  // namespace ztest

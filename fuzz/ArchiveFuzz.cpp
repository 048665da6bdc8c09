// Opening and extracting an archive of arbitrary bytes, and rewriting its first member.
// The trailer's CRC is recomputed after each mutation, as a forger would, so that inputs get past the
// check into the registry and member readers. Bits of the trailer's reserved bytes, which no reader
// looks at, choose the settings: 1 ExtractWithPath, 2 CheckCRC, 4 also replace member 0.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveImage.h"
#include "FuzzSupport.h"
#include "HeapWatch.h"
#include "tests/support/ScratchFolder.h"
#include "archive/TZLBArchive.h"
#include "platform/Cp1251.h"
#include "platform/FileError.h"

using namespace fuzzing;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
namespace fs = std::filesystem;
namespace fsys = ordelin::platform;

namespace {

bool PlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

std::vector<TZLBFileEntry> EntriesOf(TZLBArchive& a) {
    std::vector<TZLBFileEntry> out(static_cast<std::size_t>(a.GetFileCount()));
    for (std::size_t i = 0; i < out.size(); ++i) a.GetFileEntry(static_cast<int>(i), out[i]);
    return out;
}

// Members back to back from offset 0 up to the registry, as every writer of ours lays them out.
bool Contiguous(const std::vector<TZLBFileEntry>& entries, std::int32_t registryOffset) {
    std::int64_t next = 0;
    for (const TZLBFileEntry& e : entries) {
        if (e.DataOffset != next || e.StoredSize < 0) return false;
        next += e.StoredSize;
    }
    return next == registryOffset;
}

std::string Slice(const std::string& bytes, std::int64_t offset, std::int64_t count) {
    return bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

// Replaces member 0 with new contents and checks the result: the member comes out as written, and
// the other members' stored bytes are carried over unchanged. A refused replace leaves the file.
void ReplaceFirstMember(const std::string& root, const std::string& bytes, unsigned options) {
    const std::string work = root + "/work/w.zlb";
    ResetFolder(root + "/work");
    ResetFolder(root + "/src");
    WriteFileBytes(work, bytes);

    TZLBArchive a;
    a.OpenArchive(work);
    if (a.GetFileCount() == 0) return;
    const std::vector<TZLBFileEntry> before = EntriesOf(a);
    const std::string name1251(before[0].FileName.View());
    if (!before[0].FilePath.Empty() || !PlainFileName(name1251)) return;
    const std::string name = fsys::Cp1251ToUtf8(name1251);
    if (a.FindFile(name) != 0) return;
    const std::string source = root + "/src/" + name;
    const bool fast = (options & 8) != 0;
    const std::string content =
        fast ? bytes : "replaced contents " + std::to_string(bytes.size()) + std::string(300, 'r');
    if (fast) {
        a.SetFastDeflate(true);
        a.SetCompressionLevel(static_cast<TFileCompressionLevel>((options >> 4) & 3));
    }
    try {
        WriteFileBytes(source, content);
    } catch (const std::exception&) {
        return;  // a name this file system cannot hold, say one too long once in UTF-8
    }
    const bool wasContiguous = Contiguous(before, a.ArchiveInfo().RegistryOffset);

    try {
        a.ReplaceFile(source, 0);
    } catch (const EZLBError&) {
        Require(ReadFileBytes(work) == bytes, "a refused replace changed the archive");
        Require(FirstPathOutside(root + "/work", {}, {"w.zlb"}).empty(), "a refused replace left a file behind");
        return;
    } catch (const fsys::FileError&) {
        Require(ReadFileBytes(work) == bytes, "a failed replace changed the archive");
        return;
    }
    Require(FirstPathOutside(root + "/work", {}, {"w.zlb"}).empty(), "a replace left a file behind");
    const std::vector<TZLBFileEntry> after = EntriesOf(a);
    Require(after.size() == before.size(), "a replace changed the number of members");
    const std::string rewritten = ReadFileBytes(work);
    if (wasContiguous) {
        Require(Contiguous(after, a.ArchiveInfo().RegistryOffset), "a replace wrote members with gaps");
        for (std::size_t j = 1; j < after.size(); ++j) {
            Require(std::memcmp(&after[j].FileName, &before[j].FileName, 512) == 0, "a replace renamed a member");
            Require(Slice(rewritten, after[j].DataOffset, after[j].StoredSize) ==
                        Slice(bytes, before[j].DataOffset, before[j].StoredSize),
                    "a replace changed another member's data");
        }
    }
    // Member 0 as stored in the new file: its bytes, plain or inflated, are the source's.
    const TZLBFileEntry& first = after[0];
    Require(first.FileSize == static_cast<std::int32_t>(content.size()) && first.CRC == reliability::Crc32(content),
            "the replaced member's entry does not describe the source");
    const std::string stored = Slice(rewritten, first.DataOffset, first.StoredSize);
    std::string inside;
    try {
        inside = first.Stored ? stored : reliability::Inflate(stored, content.size());
    } catch (const std::exception&) {
        Finding("the replaced member's data are no zlib stream of its size");
    }
    Require(inside == content, "the replaced member holds other bytes");

    ResetFolder(root + "/back");
    a.SetCheckCRC(true);
    a.SetExtractWithPath(false);
    try {
        a.ExtractArchive(root + "/back/");
    } catch (const EZLBError& e) {
        // Later members may be as broken as they came; the replaced one is first and must be sound.
        Require(std::string(e.what()) != "File (0) is corrupt", "the replaced member does not extract");
        Require(std::string(e.what()).rfind("File (", 0) == 0, std::string("extraction after a replace: ") + e.what());
    } catch (const fsys::FileError&) {
        // A later member under a name this file system cannot hold.
    }
    // Only a lone member's extracted file is surely its own: a later member of the same name may
    // overwrite it. The stored bytes checked above are what count.
    if (fs::exists(root + "/back/" + name) && a.GetFileCount() == 1)
        Require(ReadFileBytes(root + "/back/" + name) == content, "the replaced member extracts to other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& root = ScratchRoot("archive");
    std::string bytes(reinterpret_cast<const char*>(data), size);
    unsigned options = 0;
    if (bytes.size() >= ZLBTrailerSize) {
        options = static_cast<unsigned char>(bytes[bytes.size() - ZLBTrailerSize + 21]);
        reliability::FixArchiveCrc(bytes);
    }
    ResetFolder(root);
    ResetFolder(root + "/in");
    ResetFolder(root + "/out/deep/dest");
    const std::string input = root + "/in/a.zlb";
    WriteFileBytes(input, bytes);

    bool opened = false;
    const std::size_t peak = reliability::PeakHeapDuring([&] {
        TZLBArchive a;
        a.SetExtractWithPath(options & 1);
        a.SetCheckCRC(options & 2);
        try {
            a.OpenArchive(input);
            opened = true;
            a.ExtractArchive(root + "/out/deep/dest/");
        } catch (const EZLBError&) {
        } catch (const fsys::FileError&) {
        }
    });
    // Buffers of fixed size, and entries that the file's own bytes inflate to at a ratio a registry
    // of ours can reach.
    Require(peak <= 256 * 1024 + 210 * bytes.size(),
            "reading held " + std::to_string(peak) + " bytes for a file of " + std::to_string(bytes.size()));
    Require(ReadFileBytes(input) == bytes, "reading the archive changed it");
    const std::string outside = FirstPathOutside(root, {"out/deep/dest"}, {"in", "in/a.zlb", "out", "out/deep"});
    Require(outside.empty(), "extraction wrote outside its folder: " + outside);

    if (opened && (options & 4)) ReplaceFirstMember(root, bytes, options);
    return 0;
}

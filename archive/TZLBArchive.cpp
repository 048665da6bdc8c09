#include "archive/TZLBArchive.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "archive/EZLBError.h"
#include "archive/TZLBCompressor.h"
#include "archive/TZLBDecompressor.h"
#include "archive/ZLBCrc32.h"
#include "archive/ZLBPath.h"
#include "archive/ZLBPercentage.h"
#include "platform/AsciiCase.h"
#include "platform/Cp1251.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

namespace fsys = ordelin::platform;

namespace {

// A registry we write, of entries that differ at least in their names, never inflates to more than
// about 150 times its stored size; only a forged one does (zeros reach over 1000). The cap keeps a small
// file from claiming gigabytes of entries.
constexpr std::int64_t MaxRegistryRatio = 200;
constexpr std::size_t RegistryPiece = 4096;
constexpr std::size_t CrcPiece = 65536;

// The bytes at Start of the file must be the ones just written there, read back through the same handle:
// a write that went wrong on the way never takes the archive's place. Leaves the position at the end.
void CheckReadBack(fsys::File& Stream, std::int64_t Start, const void* Meant, std::size_t Size, const char* What) {
    std::vector<unsigned char> back(Size);
    Stream.Seek(Start);
    const std::size_t got = Size > 0 ? Stream.Read(back.data(), Size) : 0;
    Stream.Seek(0, fsys::FileSeek::End);
    if (got != Size || (Size > 0 && std::memcmp(back.data(), Meant, Size) != 0))
        throw EZLBError(TZLBErrorKind::Other, std::string("The archive ") + What + " does not read back as written");
}

}  // namespace

TZLBArchive::TZLBArchive(TComponent* AOwner) : TComponent(AOwner) {}

TZLBArchive::~TZLBArchive() {
    Destroying();
    if (!FArchiveName.empty()) CloseArchive();
}

bool TZLBArchive::OpenArchive(const std::string& ArchiveFile) {
    CloseArchive();
    FArchiveName = ArchiveFile;
    if (ArchiveFile.empty()) {
        FArchiveName.clear();
        return false;
    }
    // Only a name the system says is not there counts as not found; a failed query is a failed open.
    fsys::PathKind kind = fsys::PathKind::Missing;
    try {
        kind = fsys::QueryPath(ArchiveFile);
    } catch (const fsys::FileError&) {
        throw EZLBError(TZLBErrorKind::FileLayer, "Unable to open file (" + ArchiveFile + ")");
    }
    // A folder is no file of that name either.
    if (kind == fsys::PathKind::Missing || kind == fsys::PathKind::DanglingLink || kind == fsys::PathKind::Directory)
        throw EZLBError(TZLBErrorKind::NotFound, "Archive file not found");
    if (kind != fsys::PathKind::RegularFile)
        throw EZLBError(TZLBErrorKind::FileLayer, "Unable to open file (" + ArchiveFile + ")");

    fsys::File file;
    try {
        file = fsys::File(ArchiveFile, fsys::FileOpen::Read, fsys::FileShare::DenyWrite);
    } catch (const fsys::FileError&) {
        throw EZLBError(TZLBErrorKind::FileLayer, "Unable to open file (" + ArchiveFile + ")");
    }

    const std::uint32_t c = StreamCRC(file, static_cast<std::int64_t>(ZLBTrailerSize));
    const std::int64_t size = file.Size();
    FInfo = TZLBArchiveInfo{};
    if (size >= static_cast<std::int64_t>(ZLBTrailerSize)) {
        file.Seek(size - static_cast<std::int64_t>(ZLBTrailerSize));
        file.Read(&FInfo, ZLBTrailerSize);
    } else {
        // Too short for a trailer: the bytes there are read into an all-zero record.
        file.Seek(0);
        file.Read(&FInfo, static_cast<std::size_t>(size));
    }
    if (c != FInfo.ArchiveCRC) {
        FArchiveName.clear();
        FInfo = TZLBArchiveInfo{};
        file = fsys::File();
        throw EZLBError(TZLBErrorKind::Corrupted, "The archive file appears to be corrupted");
    }

    try {
        // The trailer is checked against the file before any of its numbers is used.
        const std::int64_t registryEnd = std::max<std::int64_t>(size - static_cast<std::int64_t>(ZLBTrailerSize), 0);
        const std::int64_t total = std::int64_t(FInfo.FileCount) * std::int64_t(ZLBEntrySize);
        const std::int64_t room = registryEnd - FInfo.RegistryOffset;
        if (FInfo.FileCount < 0 || FInfo.RegistryOffset < 0 || FInfo.RegistryOffset > registryEnd || total > INT32_MAX)
            throw EZLBError(TZLBErrorKind::FileList, "registry out of range");
        if (FInfo.RegistryCompressed == 0 ? total > room : total > room * MaxRegistryRatio)
            throw EZLBError(TZLBErrorKind::FileList, "registry out of range");

        std::vector<std::uint8_t> registry;
        if (FInfo.RegistryCompressed == 0) {
            registry.resize(static_cast<std::size_t>(total));
            file.Seek(FInfo.RegistryOffset);
            if (file.Read(registry.data(), registry.size()) != registry.size())
                throw EZLBError(TZLBErrorKind::FileList, "registry cut short");
        } else if (total > 0) {
            TZLBDecompressor inflater(file, FInfo.RegistryOffset, registryEnd);
            FProgressKind = pkRegistryRead;
            FProgressMax = static_cast<std::int32_t>(total);
            FProgressPos = 0;
            FProgressText = "Extracting archive registry";
            // Entries are taken out as each one completes, so memory grows with what really inflates
            // and the registry is never held twice.
            std::uint8_t piece[RegistryPiece];
            std::int64_t remaining = total;
            while (remaining > 0) {
                const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(remaining, RegistryPiece));
                const std::size_t got = inflater.Read(piece, want);
                FProgressPos += static_cast<std::int32_t>(got);
                DoProgress(nullptr);
                if (got < want) throw EZLBError(TZLBErrorKind::FileList, "registry cut short");
                registry.insert(registry.end(), piece, piece + got);
                const std::size_t whole = registry.size() - registry.size() % ZLBEntrySize;
                for (std::size_t off = 0; off < whole; off += ZLBEntrySize) {
                    auto entry = std::make_unique<TZLBFileEntry>();
                    std::memcpy(entry.get(), registry.data() + off, ZLBEntrySize);
                    FFileList.push_back(std::move(entry));
                }
                registry.erase(registry.begin(), registry.begin() + static_cast<std::ptrdiff_t>(whole));
                remaining -= static_cast<std::int64_t>(want);
            }
        }
        for (std::size_t off = 0; off < registry.size(); off += ZLBEntrySize) {
            auto entry = std::make_unique<TZLBFileEntry>();
            std::memcpy(entry.get(), registry.data() + off, ZLBEntrySize);
            FFileList.push_back(std::move(entry));
        }
        if (OnArchiveOpened) OnArchiveOpened(*this);
    } catch (...) {
        file = fsys::File();
        CloseArchive();
        throw EZLBError(TZLBErrorKind::FileList, "Unable to read archive file list");
    }

    file = fsys::File();
    FHoldsArchive = true;
    FProgressKind = pkIdle;
    DoProgress(nullptr);
    return true;
}

void TZLBArchive::CloseArchive() {
    while (!FFileList.empty()) FFileList.pop_back();
    FNewArchive = false;
    FHoldsArchive = false;
    FInfo = TZLBArchiveInfo{};
    FArchiveName.clear();
    FProgressKind = pkIdle;
    DoProgress(nullptr);
}

void TZLBArchive::CreateArchive(const std::string& ArchiveFile) {
    CloseArchive();
    FArchiveName = ArchiveFile;
    if (ArchiveFile.empty()) {
        FArchiveName.clear();
        return;
    }
    // Anything at the name, a dangling link too, is not to be overwritten.
    fsys::PathKind kind = fsys::PathKind::Missing;
    try {
        kind = fsys::QueryPath(ArchiveFile);
    } catch (const fsys::FileError&) {
        throw EZLBError(TZLBErrorKind::FileLayer, "Unable to open file (" + ArchiveFile + ")");
    }
    if (kind != fsys::PathKind::Missing) throw EZLBError(TZLBErrorKind::Other, "File already exists");
    FNewArchive = true;
    FHoldsArchive = true;
    if (OnArchiveOpened) OnArchiveOpened(*this);
}

int TZLBArchive::GetFileCount() {
    if (FArchiveName.empty()) throw EZLBError(TZLBErrorKind::Other, "No archive is currently open");
    return static_cast<int>(FFileList.size());
}

void TZLBArchive::GetFileEntry(int Index, TZLBFileEntry& Entry) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= FFileList.size())
        throw EZLBError(TZLBErrorKind::Other, "Index out of bounds");
    std::memcpy(&Entry, FFileList[static_cast<std::size_t>(Index)].get(), ZLBEntrySize);
}

void TZLBArchive::SetFileEntry(int Index, const TZLBFileEntry& Entry) {
    // Writing past the list would corrupt memory; refuse it as a read would be refused.
    if (Index < 0 || static_cast<std::size_t>(Index) >= FFileList.size())
        throw EZLBError(TZLBErrorKind::Other, "Index out of bounds");
    std::memcpy(FFileList[static_cast<std::size_t>(Index)].get(), &Entry, ZLBEntrySize);
}

int TZLBArchive::FindFile(const std::string& SearchName) {
    if (FArchiveName.empty()) throw EZLBError(TZLBErrorKind::Other, "No archive is currently open");
    std::string folder = ZLBPath::FolderPart(SearchName);
    if (FSavePaths) folder = ZLBPath::DropDrive(folder);
    // Entries hold code page 1251 with backslashes; the key is brought into the same form.
    const std::string key = ordelin::platform::AsciiLower(
        ordelin::platform::Utf8ToCp1251(ZLBPath::ToStoredSeparators(folder) + ZLBPath::NamePart(SearchName)));
    for (std::size_t i = 0; i < FFileList.size(); ++i) {
        const TZLBFileEntry& e = *FFileList[i];
        const std::string candidate = std::string(e.FilePath.View()) + std::string(e.FileName.View());
        if (ordelin::platform::AsciiLower(candidate) == key) return static_cast<int>(i);
    }
    return -1;
}

std::uint32_t TZLBArchive::StreamCRC(fsys::File& Stream, std::int64_t Tail) {
    const std::int64_t saved = Stream.Position();
    Stream.Seek(0);
    std::int64_t remaining = Stream.Size() - Tail;
    std::uint32_t c = 0;
    // Pieces that stay in the processor's cache between the read and the CRC.
    std::vector<unsigned char> buffer(
        static_cast<std::size_t>(std::min<std::int64_t>(std::max<std::int64_t>(remaining, 0), CrcPiece)));
    while (remaining > 0) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(remaining, CrcPiece));
        const std::size_t got = Stream.Read(buffer.data(), piece);
        c = ZLBCrc32(c, buffer.data(), got);
        if (got < piece) break;
        remaining -= static_cast<std::int64_t>(piece);
    }
    Stream.Seek(saved);
    return c;
}

void TZLBArchive::DoProgress(const TZLBCompressor* Sender) {
    if (IsDestroying() || !OnProgress) return;
    switch (FProgressKind) {
    case pkRegistryRead:
    case pkExtract: OnProgress(FProgressText, ZLBPercentage(FProgressPos, FProgressMax)); break;
    case pkAdd:
    case pkReplace:
    case pkRegistryWrite: OnProgress(FProgressText, ZLBPercentage(Sender ? Sender->TotalIn() : 0, FProgressMax)); break;
    case pkIdle:
    default: OnProgress(FArchiveName, 0); break;
    }
}

void TZLBArchive::MakeTempFileName(std::string& Name) {
    // Next to the archive, so that the finished file can replace it in one rename on the same disk.
    // The archive's name is a path of this system: split by its separators, not the stored ones.
    Name = fsys::CreateTempFile(fsys::ParentFolder(fsys::ResolveLinks(FArchiveName)), "ZLB");
}

void TZLBArchive::WriteRegistry(fsys::File& Stream) {
    TZLBArchiveInfo info{};
    std::vector<std::uint8_t> plain(FFileList.size() * ZLBEntrySize);
    for (std::size_t i = 0; i < FFileList.size(); ++i)
        std::memcpy(plain.data() + i * ZLBEntrySize, FFileList[i].get(), ZLBEntrySize);

    const std::int64_t offset = Stream.Size();
    info.RegistryOffset = static_cast<std::int32_t>(offset);
    try {
        Stream.Seek(offset);
        FProgressKind = pkRegistryWrite;
        FProgressMax = static_cast<std::int32_t>(plain.size());
        FProgressPos = 0;
        FProgressText = "Writing archive registry";
        TZLBCompressor compressor(FCompressionLevel, Stream, [this](const TZLBCompressor& s) { DoProgress(&s); });
        compressor.Write(plain.data(), plain.size());
        compressor.Finish();
        // Read back as the next open reads it: a registry that does not inflate to these entries is
        // written again, plain.
        std::vector<std::uint8_t> back(plain.size() + 1);
        TZLBDecompressor reader(Stream, offset, Stream.Size());
        if (reader.Read(back.data(), back.size()) != plain.size() ||
            (!plain.empty() && std::memcmp(back.data(), plain.data(), plain.size()) != 0))
            throw EZLBError(TZLBErrorKind::Other, "The archive registry does not read back as written");
        info.RegistrySize = static_cast<std::int32_t>(Stream.Size() - offset);
        info.RegistryCompressed = 1;
    } catch (...) {
        // Any failure of the compressed form falls back to plain entries, silently.
        Stream.Truncate(offset);
        Stream.Seek(offset);
        Stream.Write(plain.data(), plain.size());
        info.RegistryCompressed = 0;
        info.RegistrySize = 0;
        CheckReadBack(Stream, offset, plain.data(), plain.size(), "registry");
    }
    info.FileCount = static_cast<std::int32_t>(FFileList.size());
    info.Version = 1;
    info.ArchiveCRC = StreamCRC(Stream, 0);
    const std::int64_t end = Stream.Seek(0, fsys::FileSeek::End);
    Stream.Write(&info, sizeof info);
    CheckReadBack(Stream, end, &info, sizeof info, "trailer");
}

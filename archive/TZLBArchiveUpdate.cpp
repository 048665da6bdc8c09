// AddFile, ReplaceFile and BuildFileList: a new archive is built next to the old one and moved over it.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/EZLBError.h"
#include "archive/TZLBArchive.h"
#include "archive/TZLBCompressor.h"
#include "archive/TZLBDecompressor.h"
#include "archive/ZLBCrc32.h"
#include "archive/ZLBPath.h"
#include "platform/Cp1251.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/CheckedReplace.h"
#include "platform/FileSystem.h"

namespace fsys = ordelin::platform;

namespace {

constexpr std::size_t CopyPiece = 65536;

// Copies exactly Count bytes from From's position to To; a source that ends early is an error.
void CopyBytes(fsys::File& From, fsys::File& To, std::int64_t Count) {
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(Count, CopyPiece)));
    while (Count > 0) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(Count, CopyPiece));
        const std::size_t got = From.Read(buffer.data(), piece);
        if (got < piece) throw fsys::FileError("Cannot read file", From.Path(), 0, "the file ends early");
        To.Write(buffer.data(), got);
        Count -= static_cast<std::int64_t>(got);
    }
}

// What the new archive holds of a member must inflate to the bytes meant, read back through the handle
// that wrote them: a write that went wrong on the way to the file never takes the archive's place. The
// member's bytes were just written, so this reads them from the system's cache, and with the faster
// inflate costs about a tenth of the compression.
void CheckWrittenMember(fsys::File& Temp, std::int64_t Start, std::int64_t Stored, const unsigned char* Meant,
                        std::size_t Size) {
    const unsigned char* back = TZLBDecompressor::InflateWhole(Temp, Start, Start + Stored, Size);
    Temp.Seek(0, fsys::FileSeek::End);
    if (back == nullptr || std::memcmp(back, Meant, Size) != 0)
        throw EZLBError(TZLBErrorKind::Other, "The new archive does not read back as written (" + Temp.Path() + ")");
}

// The same where the member was compressed piece by piece (no faster deflate in the build): its stream
// inflated again must give as many bytes as were fed, with their CRC.
void CheckWrittenStream(fsys::File& Temp, std::int64_t Start, std::int64_t Stored, std::int64_t Size,
                        std::uint32_t Crc) {
    std::int64_t total = 0;
    std::uint32_t crc = 0;
    {
        TZLBDecompressor reader(Temp, Start, Start + Stored);
        std::vector<unsigned char> piece(CopyPiece);
        for (;;) {
            const std::size_t got = reader.Read(piece.data(), piece.size());
            if (got == 0 || total > Size) break;
            crc = ZLBCrc32(crc, piece.data(), got);
            total += static_cast<std::int64_t>(got);
        }
    }
    Temp.Seek(0, fsys::FileSeek::End);
    if (total != Size || crc != Crc)
        throw EZLBError(TZLBErrorKind::Other, "The new archive does not read back as written (" + Temp.Path() + ")");
}

[[noreturn]] void ThrowTooLarge(const std::string& Path) {
    throw fsys::FileError("Cannot add file", Path, EFBIG, "an archive and its members must stay below 2 GiB");
}

}  // namespace

fsys::File TZLBArchive::OpenArchiveForReading() {
    try {
        return fsys::File(FArchiveName, fsys::FileOpen::Read, fsys::FileShare::DenyWrite);
    } catch (const fsys::FileError&) {
        throw EZLBError(TZLBErrorKind::FileLayer, "Unable to open file (" + FArchiveName + ")");
    }
}

fsys::File TZLBArchive::OpenTempFile(std::string& Name) {
    MakeTempFileName(Name);
    try {
        return fsys::File(Name, fsys::FileOpen::ReadWrite, fsys::FileShare::DenyAll);
    } catch (...) {
        fsys::TryRemoveFile(Name);
        throw;
    }
}

void TZLBArchive::CheckTrailerUnchanged(fsys::File& Archive) {
    // The copy trusts the trailer read when the archive was opened. A file that has been replaced
    // since, or one that was never opened as an archive, must not be rebuilt from it.
    TZLBArchiveInfo now{};
    const std::int64_t size = Archive.Size();
    const std::int64_t at = std::max<std::int64_t>(size - static_cast<std::int64_t>(ZLBTrailerSize), 0);
    Archive.Seek(at);
    Archive.Read(&now, static_cast<std::size_t>(size - at));
    Archive.Seek(0);
    if (std::memcmp(&now, &FInfo, sizeof now) != 0 || FInfo.RegistryOffset > at)
        throw EZLBError(TZLBErrorKind::Corrupted, "The archive file appears to be corrupted");
}

std::string TZLBArchive::MemberKey(const std::string& SourceFile) const {
    return FSavePaths ? SourceFile : ZLBPath::NamePart(SourceFile);
}

void TZLBArchive::CompressSource(const std::string& SourceFile, fsys::File* Source, fsys::File& Temp,
                                 TZLBProgressKind Kind, TZLBFileEntry& Entry) {
    fsys::File opened;
    if (Source == nullptr) {
        try {
            opened = fsys::File(SourceFile, fsys::FileOpen::Read, fsys::FileShare::DenyWrite);
        } catch (const fsys::FileError&) {
            throw EZLBError(TZLBErrorKind::FileLayer, "Unable to open file (" + SourceFile + ")");
        }
    } else {
        Source->Seek(0);
    }
    fsys::File& source = Source != nullptr ? *Source : opened;
    const std::int64_t size = source.Size();
    if (size > INT32_MAX) ThrowTooLarge(SourceFile);

    FProgressKind = Kind;
    FProgressMax = static_cast<std::int32_t>(size);
    FProgressPos = 0;
    FProgressText = "Updating " + SourceFile;

    // The compressed form goes straight into the new archive; if it is not shorter it is cut off
    // again and the plain bytes take its place, so memory stays flat whatever the member's size
    // (only a member for the faster deflate, at most FastDeflateLimit bytes, is held whole).
    const std::int64_t start = Temp.Seek(0, fsys::FileSeek::End);
    std::uint32_t crc = 0;
    std::int64_t fed = 0;
    std::int64_t compressed = 0;
    bool finished = false;
    {
        TZLBCompressor compressor(FCompressionLevel, Temp, [this](const TZLBCompressor& s) { DoProgress(&s); });
        if (FFastDeflate && size <= FastDeflateLimit && TZLBCompressor::HasFastWhole(FCompressionLevel)) {
            // Small enough to hold: read whole, then compressed in one go by the faster deflate.
            // The buffer is left uninitialised: every byte used is read into it first. It is kept for the
            // thread while it stays within the limit, so that each save does not allocate it anew.
            thread_local std::unique_ptr<unsigned char[]> kept;
            thread_local std::size_t keptCapacity = 0;
            std::size_t capacity = static_cast<std::size_t>(size) + 1;
            if (keptCapacity < capacity) {
                kept.reset(new unsigned char[capacity]);
                keptCapacity = capacity;
            }
            std::unique_ptr<unsigned char[]> whole = std::move(kept);
            capacity = keptCapacity;
            keptCapacity = 0;
            std::size_t got = 0;
            for (;;) {
                got += source.Read(whole.get() + got, capacity - got);
                if (got < capacity) break;
                // The file has grown since its size was taken: take in what is there now.
                if (static_cast<std::int64_t>(capacity) > INT32_MAX) ThrowTooLarge(SourceFile);
                std::unique_ptr<unsigned char[]> larger(new unsigned char[capacity * 2]);
                std::memcpy(larger.get(), whole.get(), got);
                whole = std::move(larger);
                capacity *= 2;
            }
            fed = static_cast<std::int64_t>(got);
            if (fed > INT32_MAX) ThrowTooLarge(SourceFile);
            crc = ZLBCrc32(0, whole.get(), got);
            compressor.WriteWhole(whole.get(), got);
            compressor.Finish();
            finished = true;
            if (compressor.TotalOut() < fed) CheckWrittenMember(Temp, start, compressor.TotalOut(), whole.get(), got);
            if (capacity <= static_cast<std::size_t>(FastDeflateLimit) + 1) {
                kept = std::move(whole);
                keptCapacity = capacity;
            }
        } else {
            std::vector<unsigned char> buffer(CopyPiece);
            for (;;) {
                const std::size_t got = source.Read(buffer.data(), buffer.size());
                if (got == 0) break;
                fed += static_cast<std::int64_t>(got);
                if (fed > INT32_MAX) ThrowTooLarge(SourceFile);
                crc = ZLBCrc32(crc, buffer.data(), got);
                compressor.Write(buffer.data(), got);
            }
        }
        if (!finished) compressor.Finish();
        compressed = compressor.TotalOut();
        // A member small enough to hold (the database's) is read back however it was compressed.
        if (!finished && FFastDeflate && fed <= FastDeflateLimit && fed > compressed)
            CheckWrittenStream(Temp, start, compressed, fed, crc);
    }

    Entry.CRC = static_cast<std::uint32_t>(crc);
    Entry.FileSize = static_cast<std::int32_t>(fed);
    if (fed > compressed) {
        Entry.StoredSize = static_cast<std::int32_t>(compressed);
        Entry.Stored = 0;
        Entry.Level = FCompressionLevel;
    } else {
        Temp.Truncate(start);
        Temp.Seek(start);
        source.Seek(0);
        CopyBytes(source, Temp, fed);
        Entry.StoredSize = static_cast<std::int32_t>(fed);
        Entry.Stored = 1;
        Entry.Level = fcNone;
    }
}

void TZLBArchive::FinishTempFile(fsys::File& Temp) {
    if (Temp.Size() > INT32_MAX) ThrowTooLarge(FArchiveName);
    WriteRegistry(Temp);
    if (Temp.Size() > INT32_MAX) ThrowTooLarge(FArchiveName);
    // On the disk before it takes the archive's place; a failed flush is final, never retried.
    Temp.Flush();
    Temp.Close();
}

std::string TZLBArchive::WritableTarget() {
    const std::string target = fsys::ResolveLinks(FArchiveName);
    if (fsys::IsReadOnlyFile(target))
        throw EZLBError(TZLBErrorKind::ReadOnly, "Archive file is read-only (" + FArchiveName + ")");
    return target;
}

void TZLBArchive::SwapAndReopen(const std::string& TempName, const std::function<void()>& Rollback) {
    bool displacedOther = false;
    FDisplacedKeptAs.clear();
    try {
        if (!FNewArchive && OnCheckDisplaced) {
            const auto keep = [this](const std::string& path) {
                return OnKeepDisplaced ? OnKeepDisplaced(path) : path;
            };
            const fsys::CheckedReplaceResult done =
                fsys::ReplaceIfUnchanged(TempName, WritableTarget(), OnCheckDisplaced, keep);
            displacedOther = done.Outcome == fsys::ReplaceCheck::PutBack || done.Outcome == fsys::ReplaceCheck::Kept;
            FDisplacedKeptAs = done.KeptAs;
        } else if (FNewArchive) {
            // A new archive never takes the place of anything that has come to stand at its name.
            fsys::RenameFile(TempName, FArchiveName);
            fsys::SyncDirectory(fsys::ParentFolder(FArchiveName));
        } else {
            // Through the archive's links to the file they lead to: the links stay, and that file keeps
            // its mode, owner and attributes.
            fsys::AtomicReplace(TempName, WritableTarget());
        }
    } catch (...) {
        if (fsys::FileExists(TempName)) {
            // The move did not happen: the old archive is untouched, and so is the registry in memory.
            fsys::TryRemoveFile(TempName);
            Rollback();
            throw;
        }
        // The new archive is in place but its folder could not be synced: reopen it, then report.
        const std::string name = FArchiveName;
        CloseArchive();
        OpenArchive(name);
        throw;
    }
    const std::string name = FArchiveName;
    if (displacedOther) {
        // The file at the name is not the one this registry describes, whichever it is now.
        Rollback();
        CloseArchive();
        throw EZLBError(TZLBErrorKind::ChangedOutside, "Archive file was replaced by another program (" + name + ")");
    }
    CloseArchive();
    OpenArchive(name);
}

void TZLBArchive::AddFile(const std::string& SourceFile) { AddMember(SourceFile, nullptr); }

void TZLBArchive::AddFileFrom(fsys::File& Source, const std::string& SourceName) { AddMember(SourceName, &Source); }

void TZLBArchive::AddMember(const std::string& SourceFile, fsys::File* Source) {
    if (FArchiveName.empty() || !FHoldsArchive) throw EZLBError(TZLBErrorKind::Other, "No archive is currently open");
    if (FindFile(MemberKey(SourceFile)) >= 0) throw EZLBError(TZLBErrorKind::Other, "File already exists");
    if (!FNewArchive) WritableTarget();

    std::string tempName;
    fsys::File temp = OpenTempFile(tempName);

    const std::size_t countBefore = FFileList.size();
    const auto rollback = [this, countBefore] { FFileList.resize(countBefore); };
    try {
        if (!FNewArchive) {
            fsys::File archive = OpenArchiveForReading();
            CheckTrailerUnchanged(archive);
            if (FInfo.RegistryOffset > 0) CopyBytes(archive, temp, FInfo.RegistryOffset);
        }
        auto entry = std::make_unique<TZLBFileEntry>();
        std::memset(entry.get(), 0, sizeof(TZLBFileEntry));
        const std::int64_t dataOffset = temp.Seek(0, fsys::FileSeek::End);
        CompressSource(SourceFile, Source, temp, pkAdd, *entry);
        entry->FileName.Assign(fsys::Utf8ToCp1251(ZLBPath::NamePart(SourceFile)));
        if (FSavePaths) {
            fsys::TShortString<255>& path = entry->FilePath;
            path.Assign(fsys::Utf8ToCp1251(ZLBPath::ToStoredSeparators(ZLBPath::FolderPart(SourceFile))));
            // The drive goes: the rest moves forward and the bytes behind its new end stay as they were.
            const char* colon = static_cast<const char*>(std::memchr(path.Chars, ':', path.Length));
            if (colon) {
                const std::size_t n = static_cast<std::size_t>(colon - path.Chars) + 1;
                std::memmove(path.Chars, path.Chars + n, path.Length - n);
                path.Length = static_cast<std::uint8_t>(path.Length - n);
            }
        }
        entry->DataOffset = static_cast<std::int32_t>(dataOffset);
        FFileList.push_back(std::move(entry));
        FinishTempFile(temp);
    } catch (...) {
        rollback();
        temp = fsys::File();
        fsys::TryRemoveFile(tempName);
        throw;
    }
    SwapAndReopen(tempName, rollback);
}

void TZLBArchive::ReplaceFile(const std::string& SourceFile, int Index) {
    if (FArchiveName.empty() || !FHoldsArchive) throw EZLBError(TZLBErrorKind::Other, "No archive is currently open");
    if (FindFile(MemberKey(SourceFile)) != Index) throw EZLBError(TZLBErrorKind::Other, "File not found in archive");
    ReplaceMember(SourceFile, nullptr, Index);
}

void TZLBArchive::ReplaceFileFrom(fsys::File& Source, int Index) {
    if (FArchiveName.empty() || !FHoldsArchive) throw EZLBError(TZLBErrorKind::Other, "No archive is currently open");
    // The member keeps its stored name, whatever the caller's file is called.
    if (Index < 0 || Index >= GetFileCount()) throw EZLBError(TZLBErrorKind::Other, "File not found in archive");
    ReplaceMember(Source.Path(), &Source, Index);
}

void TZLBArchive::ReplaceMember(const std::string& SourceFile, fsys::File* Source, int Index) {
    TZLBFileEntry entry;
    GetFileEntry(Index, entry);
    WritableTarget();

    std::string tempName;
    fsys::File temp = OpenTempFile(tempName);

    std::vector<TZLBFileEntry> saved;
    saved.reserve(FFileList.size());
    for (const auto& e : FFileList) saved.push_back(*e);
    const auto rollback = [this, &saved] {
        for (std::size_t i = 0; i < saved.size() && i < FFileList.size(); ++i) *FFileList[i] = saved[i];
    };
    try {
        fsys::File archive = OpenArchiveForReading();
        CheckTrailerUnchanged(archive);
        // The entries that drive the copies come from the file: their ranges must lie in the data area.
        const int count = GetFileCount();
        for (int j = Index; j < count; ++j) {
            const TZLBFileEntry& e = *FFileList[static_cast<std::size_t>(j)];
            if (e.StoredSize < 0 || e.DataOffset < 0 ||
                std::int64_t(e.DataOffset) + e.StoredSize > std::int64_t(FInfo.RegistryOffset))
                throw EZLBError(TZLBErrorKind::CorruptData, "File (" + std::to_string(j) + ") is corrupt");
        }
        if (entry.DataOffset > 0) CopyBytes(archive, temp, entry.DataOffset);
        archive.Seek(entry.StoredSize, fsys::FileSeek::Current);

        CompressSource(SourceFile, Source, temp, pkReplace, entry);
        SetFileEntry(Index, entry);
        for (int j = Index + 1; j < count; ++j) {
            TZLBFileEntry later;
            GetFileEntry(j, later);
            later.DataOffset = static_cast<std::int32_t>(temp.Seek(0, fsys::FileSeek::End));
            SetFileEntry(j, later);
            if (later.StoredSize > 0) CopyBytes(archive, temp, later.StoredSize);
        }
        archive = fsys::File();
        FinishTempFile(temp);
    } catch (...) {
        rollback();
        temp = fsys::File();
        fsys::TryRemoveFile(tempName);
        throw;
    }
    SwapAndReopen(tempName, rollback);
}

void TZLBArchive::BuildFileList(const std::string& Folder, std::vector<std::string>& List) {
    if (Folder.empty()) return;
    std::string folder = Folder;
    if (folder.back() == '\\' || folder.back() == '/') folder.pop_back();

    std::vector<std::string> local;
    std::vector<fsys::DirEntry> entries;
    try {
        entries = fsys::ListDirectory(folder);
    } catch (const fsys::FileError&) {
        return;
    }
    for (const fsys::DirEntry& d : entries) {
        const std::string path = folder + fsys::PathSeparator + d.Name;
        if (d.IsDirectory) {
            if (FRecursePaths) BuildFileList(path, List);
            if (FSavePaths) local.push_back(path);
        } else if (d.IsLinkToDirectory) {
            // A folder that is never followed (a link back up would send the walk round in circles).
            if (FSavePaths) local.push_back(path);
        } else {
            local.push_back(path);
        }
    }
    List.insert(List.end(), local.begin(), local.end());
}

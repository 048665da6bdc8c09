// ExtractArchive: every member of the open archive written out below a folder.
#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "archive/TZLBArchive.h"
#include "archive/TZLBDecompressor.h"
#include "archive/ZLBCrc32.h"
#include "archive/ZLBPath.h"
#include "platform/Cp1251.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/ReadShare.h"

namespace fsys = ordelin::platform;

namespace {

constexpr std::size_t ExtractPiece = 4096;
constexpr std::size_t WriteBlock = 65536;
constexpr std::int64_t MaxInflateRatio = 1032;

bool HasUnsafeChar(const std::string& s, bool slashesToo) {
    for (const char c : s) {
        if (c == '\0' || c == ':') return true;
        if (slashesToo && (c == '/' || c == '\\')) return true;
    }
    return false;
}

// A name that can only land inside the destination folder.
bool NameIsSafe(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && !HasUnsafeChar(name, true);
}

// A stored folder that stays below the destination: no drive, no ".." step.
bool FolderIsSafe(const std::string& storedPath) {
    if (HasUnsafeChar(storedPath, false)) return false;
    const std::string path = ZLBPath::ToPlatformSeparators(storedPath);
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(fsys::PathSeparator, start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// Runs of separators shrink to one and a trailing one goes, keeping a root and, on Windows,
// the two that open a network path. The caller's folder is a path of this system: on POSIX a backslash
// in it is part of a name.
std::string TidyFolder(const std::string& text) {
    const std::string in = fsys::WithPlatformSeparators(text);
    const char sep = fsys::PathSeparator;
    std::size_t i = fsys::NetworkPrefixLength(in);
    std::string out = in.substr(0, i);
    if (i > 0)
        while (i < in.size() && in[i] == sep) ++i;
    for (; i < in.size(); ++i) {
        if (in[i] == sep && !out.empty() && out.back() == sep) continue;
        out += in[i];
    }
    if (out.size() > 1 && out.back() == sep) out.pop_back();
    return out;
}

std::string CorruptMessage(int Index) { return "File (" + std::to_string(Index) + ") is corrupt"; }

}  // namespace

bool TZLBArchive::MemberIsSound(const TZLBFileEntry& e) const {
    const std::int64_t dataEnd = FInfo.RegistryOffset;
    const std::int64_t offset = e.DataOffset;
    if (e.FileSize < 0 || e.StoredSize < 0 || offset < 0 || offset > dataEnd) return false;
    if (offset + e.StoredSize > dataEnd) return false;
    if (e.Stored != 0) return offset + e.FileSize <= dataEnd;
    return std::int64_t(e.FileSize) <= (dataEnd - offset) * MaxInflateRatio;
}

void TZLBArchive::ExtractArchive(const std::string& Folder) {
    if (FArchiveName.empty()) throw EZLBError(TZLBErrorKind::Other, "No archive is currently open");
    ReadForExtraction([&](fsys::File& archive) {
        const int count = GetFileCount();
        for (int i = 0; i < count; ++i) ExtractMember(archive, i, Folder);
    });
}

void TZLBArchive::ReadForExtraction(const std::function<void(fsys::File&)>& Work) {
    fsys::File archive = OpenArchiveForReading();
    const auto done = [&] {
        archive = fsys::File();
        FProgressKind = pkIdle;
        DoProgress(nullptr);
    };
    try {
        Work(archive);
    } catch (...) {
        done();
        throw;
    }
    done();
}

void TZLBArchive::ExtractMember(fsys::File& Archive, int Index, const std::string& Folder) {
    TZLBFileEntry e;
    GetFileEntry(Index, e);
    // Entries come from the file and are not trusted: check them before anything is written.
    const std::string rawName(e.FileName.View());
    const std::string rawPath(e.FilePath.View());
    if (!MemberIsSound(e)) throw EZLBError(TZLBErrorKind::CorruptData, CorruptMessage(Index), Index);
    // A hostile name is no damage: its own kind lets a caller say that the name was refused, and why.
    if (!NameIsSafe(rawName) || (FExtractWithPath && !FolderIsSafe(rawPath)))
        throw EZLBError(TZLBErrorKind::UnsafeName, CorruptMessage(Index), Index);

    const std::string name = fsys::Cp1251ToUtf8(rawName);
    // The caller's folder is a path of this system, used as given; only the stored folder is turned from
    // the archive's separators into this system's. It is joined on as text, as ever.
    const std::string given = TidyFolder(Folder);
    const std::string folder =
        FExtractWithPath ? TidyFolder(Folder + ZLBPath::ToPlatformSeparators(fsys::Cp1251ToUtf8(rawPath))) : given;
    if (given.empty()) throw EZLBError(TZLBErrorKind::FileLayer, "Unable to create destination path");
    // What lies below the caller's folder is made step by step, never through a link standing there.
    // When the stored folder was joined onto the last name of the caller's folder, that name is a step too.
    const char sep = fsys::PathSeparator;
    std::string base = given;
    std::string rest;
    if (folder.size() > given.size()) {
        if (folder.compare(0, given.size(), given) == 0 && (given.back() == sep || folder[given.size()] == sep)) {
            rest = folder.substr(given.size() + (given.back() == sep ? 0 : 1));
        } else {
            const std::size_t cut = given.find_last_of(sep);
            base = cut == std::string::npos ? "." : cut == 0 ? std::string(1, sep) : given.substr(0, cut);
            rest = folder.substr(cut == std::string::npos ? 0 : cut + 1);
        }
    }
    std::vector<std::string> steps;
    for (std::size_t start = 0; start < rest.size();) {
        std::size_t end = rest.find(sep, start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) steps.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    fsys::CreateDirectories(base);
    if (!fsys::DirectoryExists(base) || !fsys::CreateFoldersBelow(base, steps))
        throw EZLBError(TZLBErrorKind::FileLayer, "Unable to create destination path");

    const std::string target =
        (folder.size() == 1 && folder[0] == fsys::PathSeparator ? folder : folder + fsys::PathSeparator) + name;
    bool write = true;
    if (fsys::FileExists(target) && OnReplaceFile) {
        bool replace = false;
        OnReplaceFile(target, replace);
        write = replace;
    }
    if (!write) return;

    WriteMember(Archive, Index, e, target, Folder + name);
}

void TZLBArchive::ExtractFile(int Index, const std::string& Target) {
    if (FArchiveName.empty()) throw EZLBError(TZLBErrorKind::Other, "No archive is currently open");
    TZLBFileEntry e;
    GetFileEntry(Index, e);
    if (!MemberIsSound(e)) throw EZLBError(TZLBErrorKind::CorruptData, CorruptMessage(Index));
    ReadForExtraction([&](fsys::File& archive) { WriteMember(archive, Index, e, Target, Target); });
}

std::int64_t TZLBArchive::ExtractFileTo(int Index, fsys::File& Target, std::int64_t MaxBytes) {
    if (FArchiveName.empty()) throw EZLBError(TZLBErrorKind::Other, "No archive is currently open");
    TZLBFileEntry e;
    GetFileEntry(Index, e);
    if (!MemberIsSound(e)) throw EZLBError(TZLBErrorKind::CorruptData, CorruptMessage(Index));
    std::int64_t written = 0;
    ReadForExtraction([&](fsys::File& archive) { written = InflateMember(archive, Index, e, Target, MaxBytes); });
    return written;
}

void TZLBArchive::WriteMember(fsys::File& Archive, int Index, const TZLBFileEntry& e, const std::string& target,
                              const std::string& reportedName) {
    // A member stored under the archive's own name would empty the archive while it is being read.
    fsys::RefuseWriterWhileReading(target, FArchiveName);
    // Removed and made anew, exclusively: a link standing at the name is never written through.
    fsys::File out = fsys::CreateFileAfresh(target);
    try {
        InflateMember(Archive, Index, e, out, -1);
    } catch (...) {
        out = fsys::File();
        throw;
    }
    out.Close();
    if (OnFileExtracted) OnFileExtracted(reportedName);
}

std::int64_t TZLBArchive::InflateMember(fsys::File& Archive, int Index, const TZLBFileEntry& e, fsys::File& out,
                                        std::int64_t MaxBytes) {
    const std::string corrupt = CorruptMessage(Index);
    const std::string name = fsys::Cp1251ToUtf8(std::string(e.FileName.View()));
    std::optional<TZLBDecompressor> inflater;
    // A small member is inflated whole by the faster inflate; anything it cannot vouch for (damage
    // included) goes the piece-by-piece way, so that the bytes written and the errors stay the same.
    const unsigned char* whole = nullptr;
    if (e.Stored == 0 && e.FileSize > 0)
        whole = TZLBDecompressor::InflateWhole(Archive, e.DataOffset, FInfo.RegistryOffset,
                                               static_cast<std::size_t>(e.FileSize));
    std::size_t wholeNext = 0;
    if (!whole && e.Stored == 0)
        inflater.emplace(Archive, e.DataOffset, FInfo.RegistryOffset);
    else if (!whole)
        Archive.Seek(e.DataOffset);
    FProgressKind = pkExtract;
    FProgressMax = e.FileSize;
    FProgressPos = 0;
    FProgressText = "Extracting " + name;
    std::vector<unsigned char> buffer(ExtractPiece);
    // Pieces are gathered into larger writes; what was produced before a failure still reaches
    // the file, so a failed member's file stays as far as it came.
    std::vector<unsigned char> pending;
    pending.reserve(WriteBlock);
    // A failed write is the destination's fault (a full disk, say), not the member's: it passes on
    // as the file layer's own error, so that nobody takes a sound archive for a damaged one.
    std::exception_ptr writeFailure;
    const auto flush = [&] {
        if (pending.empty()) return;
        try {
            out.Write(pending.data(), pending.size());
        } catch (...) {
            pending.clear();  // never written twice
            writeFailure = std::current_exception();
            throw;
        }
        pending.clear();
    };
    // Past MaxBytes nothing more is written; with the check on, the rest is still inflated (in memory,
    // piece by piece) so that the member's CRC covers all of it.
    std::int64_t room = MaxBytes < 0 ? std::int64_t(e.FileSize) : std::min<std::int64_t>(MaxBytes, e.FileSize);
    const std::int64_t limit = room;
    std::int64_t remaining = FCheckCRC ? std::int64_t(e.FileSize) : room;
    std::uint32_t crc = 0;
    try {
        while (remaining > 0) {
            const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(remaining, ExtractPiece));
            const unsigned char* data = buffer.data();
            std::size_t n = piece;
            if (whole) {
                data = whole + wholeNext;
                wholeNext += piece;
            } else {
                n = inflater ? inflater->Read(buffer.data(), piece) : Archive.Read(buffer.data(), piece);
            }
            FProgressPos += static_cast<std::int32_t>(n);
            DoProgress(nullptr);
            crc = ZLBCrc32(crc, data, n);
            const std::size_t kept = static_cast<std::size_t>(std::min<std::int64_t>(room, std::int64_t(n)));
            pending.insert(pending.end(), data, data + kept);
            room -= static_cast<std::int64_t>(kept);
            if (pending.size() >= WriteBlock) flush();
            // Whole pieces count, so data that end early still end the loop.
            remaining -= static_cast<std::int64_t>(piece);
        }
        flush();
    } catch (...) {
        if (writeFailure) std::rethrow_exception(writeFailure);
        try {
            flush();
        } catch (...) {
        }
        throw EZLBError(TZLBErrorKind::CorruptData, corrupt);
    }
    if (FCheckCRC && crc != e.CRC) throw EZLBError(TZLBErrorKind::CorruptData, corrupt);
    return limit - room;
}

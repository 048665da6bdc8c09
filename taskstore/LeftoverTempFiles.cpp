#include "taskstore/LeftoverTempFiles.h"

#include <exception>

#include "archive/TZLBDecompressor.h"
#include "platform/DatabaseLock.h"
#include "platform/File.h"
#include "platform/FileStamp.h"
#include "platform/FileSystem.h"
#include "platform/TempFileName.h"
#include "taskstore/TTaskRecord.h"
#include "taskstore/TVersionStore.h"

using namespace ordelin::platform;

namespace {

// Enough records to tell a stream of task records from another zlib stream.
constexpr std::size_t RecordsLooked = 8;

bool IsZlibHeader(unsigned char cmf, unsigned char flg) {
    // Deflate with a window of at most 32 KiB, the check bits right, no preset dictionary.
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0 && (flg & 0x20) == 0;
}

}  // namespace

bool IsLeftoverTempContent(const std::string& path) {
    try {
        if (!TakeFileStamp(path, 0).Regular) return false;
        // Shut out writers: a file another process still writes is not left over.
        File file(path, FileOpen::Read, FileShare::DenyWrite);
        const std::int64_t size = file.Size();
        if (size == 0) return true;  // made, then killed before the first write
        unsigned char header[2] = {};
        if (file.Read(header, 2) != 2 || !IsZlibHeader(header[0], header[1])) return false;
        file.Seek(0);
        TZLBDecompressor inflater(file, 0, size);
        std::vector<unsigned char> records(RecordsLooked * TaskRecordSize);
        const std::size_t got = inflater.Read(records.data(), records.size());
        for (std::size_t at = 0; at + TaskRecordSize <= got; at += TaskRecordSize)
            if (records[at] > 99) return false;  // a program name longer than a record holds
        return true;
    } catch (const std::exception&) {
        return false;  // damaged data, no access: not shown to be ours
    }
}

namespace {

// The files of folder named as the file layer names temporary files with prefix.
std::vector<std::string> TempFilesIn(const std::string& folder, const char* prefix) {
    std::vector<std::string> found;
    try {
        const std::string where = folder.empty() ? std::string(".") : folder;
        std::string start = where;
        if (!IsPathSeparator(start.back())) start += PathSeparator;
        for (const DirEntry& entry : ListDirectory(where))
            if (!entry.IsDirectory && IsTempFileName(entry.Name, prefix)) found.push_back(start + entry.Name);
    } catch (const std::exception&) {
        // A folder that cannot be listed keeps what it holds.
    }
    return found;
}

void RemoveProvenOurs(const std::vector<std::string>& candidates, std::vector<std::string>& removed) {
    for (const std::string& path : candidates)
        if (IsLeftoverTempContent(path) && TryRemoveFile(path)) removed.push_back(path);
}

}  // namespace

std::vector<std::string> RemoveLeftoverTempFiles(const std::string& folder) {
    std::vector<std::string> removed;
    RemoveProvenOurs(TempFilesIn(folder, "ZLB"), removed);
    return removed;
}

std::vector<std::string> RemoveSaveLeftovers(const std::string& databasePath) {
    const std::string folder = ParentFolder(databasePath);
    std::vector<std::string> removed = RemoveLeftoverTempFiles(folder);
    try {
        // A rewrite through a link builds its new file beside the link's end.
        const std::string target = ResolveLinks(databasePath);
        const std::string targetFolder = ParentFolder(target);
        const std::vector<std::string> there =
            targetFolder == folder ? std::vector<std::string>{} : TempFilesIn(targetFolder, "ZLB");
        if (!there.empty()) {
            // Another database of that folder saves under that folder's lock, not under ours.
            DatabaseLock lock(DatabaseLock::LockPathFor(target));
            if (lock.TryLock(LockRange::Operation) == LockOutcome::Taken) RemoveProvenOurs(there, removed);
        }
    } catch (const std::exception&) {
        // A link that cannot be followed leaves nothing to clean there.
    }
    // A version is copied in whole under a "keep" name before it takes a version's name.
    const std::string versions = TVersionStore::FolderFor(databasePath);
    if (!IsSymbolicLink(versions) && DirectoryExists(versions))
        RemoveProvenOurs(TempFilesIn(versions, "keep"), removed);
    return removed;
}

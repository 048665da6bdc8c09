#include "taskstore/LeftoverTempFiles.h"

#include <exception>

#include "archive/TZLBDecompressor.h"
#include "platform/File.h"
#include "platform/FileStamp.h"
#include "platform/FileSystem.h"
#include "platform/TempFileName.h"
#include "taskstore/TTaskRecord.h"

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

std::vector<std::string> RemoveLeftoverTempFiles(const std::string& folder) {
    std::vector<std::string> removed;
    try {
        const std::string where = folder.empty() ? std::string(".") : folder;
        std::string prefix = where;
        if (!IsPathSeparator(prefix.back())) prefix += PathSeparator;
        for (const DirEntry& entry : ListDirectory(where)) {
            if (entry.IsDirectory || !IsTempFileName(entry.Name, "ZLB")) continue;
            const std::string path = prefix + entry.Name;
            if (IsLeftoverTempContent(path) && TryRemoveFile(path)) removed.push_back(path);
        }
    } catch (const std::exception&) {
        // A folder that cannot be listed keeps what it holds.
    }
    return removed;
}

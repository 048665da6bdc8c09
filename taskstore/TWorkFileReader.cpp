#include "taskstore/TWorkFileReader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

using ordelin::platform::File;
using ordelin::platform::FileOpen;
using ordelin::platform::FileShare;

TWorkFileReader::TWorkFileReader(const std::string& path)
    : FFile(path, FileOpen::Read, FileShare::DenyWrite),
      FCount(FFile.Size() / static_cast<std::int64_t>(TaskRecordSize)) {}

namespace {

File CheckedWorkFile(File made, const std::string& path) {
    const File named(path, FileOpen::Read, FileShare::All);
    if (!made.IsSameFile(named))
        throw std::runtime_error("The work file \"" + path + "\" was replaced by another file");
    made.Seek(0);
    return made;
}

}  // namespace

TWorkFileReader::TWorkFileReader(File made, const std::string& path)
    : FFile(CheckedWorkFile(std::move(made), path)), FCount(FFile.Size() / static_cast<std::int64_t>(TaskRecordSize)) {}

void TWorkFileReader::ReadNext(TTaskRecord& target) {
    std::size_t left = FBuffer.size() - FNext;
    if (left < TaskRecordSize) {
        // Only the whole records counted at the start are fetched; what follows them stays unread.
        // A piece left over from a short read is kept, so records stay the file's consecutive bytes.
        const std::int64_t records = std::max<std::int64_t>(std::min(RecordsPerRead, FCount - FFetched), 1);
        if (left > 0) std::memmove(FBuffer.data(), FBuffer.data() + FNext, left);
        FBuffer.resize(left + static_cast<std::size_t>(records) * TaskRecordSize);
        FBuffer.resize(left + FFile.Read(FBuffer.data() + left, FBuffer.size() - left));
        FFetched += records;
        FNext = 0;
        left = FBuffer.size();
    }
    if (left < TaskRecordSize) {
        // As a direct read of the record would have done: what there was lands in the record.
        if (left > 0) std::memcpy(&target, FBuffer.data() + FNext, left);
        FNext += left;
        throw std::runtime_error("The work file \"" + FFile.Path() + "\" ended inside a record");
    }
    std::memcpy(&target, FBuffer.data() + FNext, TaskRecordSize);
    FNext += TaskRecordSize;
}

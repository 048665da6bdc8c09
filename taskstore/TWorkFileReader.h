#pragma once
// Reads the work file record by record. A trailing piece shorter than a record is never read.
// Records are fetched from the file a few hundred at a time, so that a load of a full table costs a
// handful of reads instead of one per record.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"
#include "taskstore/TTaskRecord.h"

class TWorkFileReader {
public:
    // Throws the file layer's error when the file cannot be opened.
    explicit TWorkFileReader(const std::string& path);
    // Reads the file the caller made and holds open (made), from its start. The name is opened once
    // more only to prove it still means that file: anything put in its place meanwhile is refused.
    TWorkFileReader(ordelin::platform::File made, const std::string& path);

    // Whole records in the file.
    std::int64_t RecordCount() const { return FCount; }
    // Reads the next record straight into target; throws when the file ends early.
    void ReadNext(TTaskRecord& target);
    void Close() { FFile.Close(); }

private:
    static constexpr std::int64_t RecordsPerRead = 256;

    ordelin::platform::File FFile;
    std::int64_t FCount;
    std::int64_t FFetched = 0;  // records fetched from the file so far
    std::vector<unsigned char> FBuffer;
    std::size_t FNext = 0;  // offset of the next record in FBuffer
};

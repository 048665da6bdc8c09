#pragma once
// Reads the work file record by record. A trailing piece shorter than a record is never read.
#include <cstdint>
#include <string>

#include "platform/File.h"
#include "taskstore/TTaskRecord.h"

class TWorkFileReader {
public:
    // Throws the file layer's error when the file cannot be opened.
    explicit TWorkFileReader(const std::string& path);

    // Whole records in the file.
    std::int64_t RecordCount() const { return FCount; }
    // Reads the next record straight into target; throws when the file ends early.
    void ReadNext(TTaskRecord& target);
    void Close() { FFile.Close(); }

private:
    ordelin::platform::File FFile;
    std::int64_t FCount;
};

#include "taskstore/TWorkFileReader.h"

#include <stdexcept>

using ordelin::platform::File;
using ordelin::platform::FileOpen;
using ordelin::platform::FileShare;

TWorkFileReader::TWorkFileReader(const std::string& path)
    : FFile(path, FileOpen::Read, FileShare::DenyWrite),
      FCount(FFile.Size() / static_cast<std::int64_t>(TaskRecordSize)) {}

void TWorkFileReader::ReadNext(TTaskRecord& target) {
    if (FFile.Read(&target, TaskRecordSize) != TaskRecordSize)
        throw std::runtime_error("The work file \"" + FFile.Path() + "\" ended inside a record");
}

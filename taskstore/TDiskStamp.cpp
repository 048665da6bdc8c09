/*
 * Takes a file's stamp with its last ZLBTrailerSize bytes and matches those against an archive's
 * trailer.
 */
#include "taskstore/TDiskStamp.h"

#include <cstring>

ordelin::platform::FileStamp TDiskStamp::Read(const std::string& path) {
    return ordelin::platform::TakeFileStamp(path, ZLBTrailerSize);
}

bool TDiskStamp::HasTrailer(const ordelin::platform::FileStamp& stamp, const TZLBArchiveInfo& trailer) {
    // The size test must come first: memcmp would read past a shorter tail.
    return stamp.Exists && stamp.Tail.size() == ZLBTrailerSize &&
           std::memcmp(stamp.Tail.data(), &trailer, ZLBTrailerSize) == 0;
}

/*
 * Takes a stamp of a file with its last bytes, then tests those bytes without opening the archive:
 * for equality with a known trailer, or only for believable values.
 */
#include "taskstore/TDiskStamp.h"

#include <cstring>

ordelin::platform::FileStamp TDiskStamp::Read(const std::string& path) {
    return ordelin::platform::TakeFileStamp(path, ZLBTrailerSize);
}

bool TDiskStamp::HasTrailer(const ordelin::platform::FileStamp& stamp, const TZLBArchiveInfo& trailer) {
    // The length is checked first, so a shorter tail gives false and memcmp never reads past it.
    return stamp.Exists && stamp.Tail.size() == ZLBTrailerSize &&
           std::memcmp(stamp.Tail.data(), &trailer, ZLBTrailerSize) == 0;
}

bool TDiskStamp::PlausibleTrailer(const ordelin::platform::FileStamp& stamp) {
    if (!stamp.Regular || stamp.Size < static_cast<std::int64_t>(ZLBTrailerSize) || stamp.Tail.size() != ZLBTrailerSize)
        return false;
    TZLBArchiveInfo info{};
    std::memcpy(&info, stamp.Tail.data(), ZLBTrailerSize);
    // What lies ahead of the trailer bounds the fields below: a file of exactly ZLBTrailerSize
    // bytes leaves 0, so only zero count, offset and size pass.
    const std::int64_t before = stamp.Size - static_cast<std::int64_t>(ZLBTrailerSize);
    // Each member takes a directory entry of 532 bytes (less when compressed, but never nothing).
    return info.FileCount >= 0 && info.FileCount <= before && info.RegistryOffset >= 0 && info.RegistrySize >= 0 &&
           static_cast<std::int64_t>(info.RegistryOffset) + info.RegistrySize <= before && info.RegistryCompressed <= 1;
}

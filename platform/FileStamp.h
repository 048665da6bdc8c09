#pragma once
// What tells one version of a file from another without reading it whole: which file it is (device and
// inode, or the volume and file index on Windows), its size, its modification time and its last few bytes
// (an archive's trailer, which holds the CRC of everything before it). All of it is taken through one
// open handle, so the parts describe one and the same file even while its name is moved elsewhere.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ordelin::platform {

struct FileStamp {
    bool Exists = false;   // false: nothing stood at the path; every other field is empty
    bool Regular = false;  // a plain file, not a folder, FIFO or device
    std::uint64_t Device = 0;
    std::uint64_t Index = 0;
    std::int64_t Size = 0;
    std::int64_t Modified = 0;  // nanoseconds (POSIX) or 100-nanosecond ticks (Windows) since the system's epoch
    std::string Tail;           // the last bytes of the file, as many as asked for (fewer in a shorter file)

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at Path (links followed, as a load follows them). Nothing at the path gives a
// stamp with Exists false; any other failure throws FileError.
FileStamp TakeFileStamp(const std::string& Path, std::size_t TailBytes);

}  // namespace ordelin::platform

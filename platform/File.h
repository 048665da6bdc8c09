#pragma once
// An open file: read, write, seek, size, flush to disk, close. Paths are UTF-8.
// Every failure throws FileError. Share modes take effect on Windows; POSIX has none.
// Only regular files open: a folder, a FIFO or a device is refused at once, never waited on.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ordelin::platform {

enum class FileOpen {
    Read,            // an existing file, read only
    ReadWrite,       // an existing file, read and write
    CreateTruncate,  // create the file, or empty an existing one; read and write
    CreateNew        // create a file where nothing stands, not even a link; read and write
};

enum class FileShare {
    DenyWrite,  // others may read, nobody else may write
    DenyAll,    // nobody else may open the file
    All         // others may read, write and delete
};

enum class FileSeek { Begin, Current, End };

class File {
public:
    File() = default;
    // CreateMode: the permission bits a file this call creates starts with (POSIX; the umask still
    // applies). A file that holds tasks is made no more readable than the database it belongs to.
    File(const std::string& Path, FileOpen Mode, FileShare Share = FileShare::DenyWrite, unsigned CreateMode = 0666);
    ~File();  // closes quietly; call Close() to learn of a failed close

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const noexcept;
    const std::string& Path() const noexcept { return FPath; }

    // Reads up to Count bytes; returns how many were read (fewer only at the end of the file).
    std::size_t Read(void* Buffer, std::size_t Count);
    // Writes all Count bytes or throws.
    void Write(const void* Buffer, std::size_t Count);
    // Moves the position; returns the new position from the start.
    std::int64_t Seek(std::int64_t Offset, FileSeek Origin = FileSeek::Begin);
    std::int64_t Position() const;
    std::int64_t Size() const;
    // Whether both handles are open on one and the same file (device and file number), whatever the
    // names they were opened by. Refuses a name that has come to mean another file since.
    bool IsSameFile(const File& Other) const;
    // Cuts or extends the file to Length bytes; the position is unchanged.
    void Truncate(std::int64_t Length);
    // Pushes the file's data to the disk (fsync / FlushFileBuffers).
    void Flush();
    // Closes the file; throws when the system reports a failure. Closing a closed file does nothing.
    void Close();

private:
#ifdef _WIN32
    void* FHandle = nullptr;
#else
    int FFd = -1;
#endif
    std::string FPath;
};

}  // namespace ordelin::platform

#pragma once
// Reads one zlib stream from a file, taking input only from a given range of bytes, so that a
// damaged archive can never make it read past the area that holds the stream.
#include <cstdint>
#include <vector>

#include <zlib.h>

namespace ordelin::platform {
class File;
}

class TZLBDecompressor {
public:
    TZLBDecompressor(ordelin::platform::File& Source, std::int64_t Start, std::int64_t End);
    ~TZLBDecompressor();
    TZLBDecompressor(const TZLBDecompressor&) = delete;
    TZLBDecompressor& operator=(const TZLBDecompressor&) = delete;

    // Inflates up to Count bytes; returns fewer only when the stream or its input range has ended.
    // Damaged data throws EZLBError.
    std::size_t Read(void* Buffer, std::size_t Count);

private:
    ordelin::platform::File& FSource;
    std::int64_t FNext;
    std::int64_t FEnd;
    std::vector<unsigned char> FInput;
    z_stream FStream{};
    bool FEnded = false;
};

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

    // Inflates, in one go, a stream of exactly Size bytes whose input lies in [Start, End) of Source,
    // where the build has a faster inflate (libdeflate) and both fit in WholeLimit bytes. Returns the
    // bytes, in a buffer of the thread's kept until its next call; null when it cannot say (no faster
    // inflate, too large, a stream that is damaged or of another length), so that the caller reads the
    // member piece by piece as ever and meets the damage the same way.
    static const unsigned char* InflateWhole(ordelin::platform::File& Source, std::int64_t Start, std::int64_t End,
                                             std::size_t Size);
    static constexpr std::int64_t WholeLimit = 4 << 20;

private:
    ordelin::platform::File& FSource;
    std::int64_t FNext;
    std::int64_t FEnd;
    std::vector<unsigned char> FInput;
    z_stream FStream{};
    bool FEnded = false;
};

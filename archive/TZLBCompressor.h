#pragma once
// The compressing stream: one zlib stream at a component level, handed on to a file in blocks of
// 65,536 bytes. After each full block it calls OnBlock, which reports progress.
// Input comes either in pieces through Write, or all at once through WriteWhole, which may use a faster
// deflate (libdeflate) that writes the same kind of stream; a stream takes one way or the other.
#include <cstdint>
#include <functional>
#include <vector>

#include <zlib.h>

#include "archive/ZLBTypes.h"

namespace ordelin::platform {
class File;
}

class TZLBCompressor {
public:
    static constexpr std::size_t BlockSize = 65536;

    TZLBCompressor(TFileCompressionLevel Level, ordelin::platform::File& Dest,
                   std::function<void(const TZLBCompressor&)> OnBlock);
    ~TZLBCompressor();
    TZLBCompressor(const TZLBCompressor&) = delete;
    TZLBCompressor& operator=(const TZLBCompressor&) = delete;

    void Write(const void* Data, std::size_t Count);
    // The stream's whole input in one piece; Finish follows. Every byte is taken in at once, so each
    // full block handed on reports all of them.
    void WriteWhole(const void* Data, std::size_t Count);
    // Ends the stream and hands on what is left; raises no progress.
    void Finish();
    // Whether WriteWhole has a faster deflate than zlib's for this level.
    static bool HasFastWhole(TFileCompressionLevel Level);

    std::int64_t TotalIn() const { return FTotalIn; }
    std::int64_t TotalOut() const { return FTotalOut; }

    static int ZlibLevel(TFileCompressionLevel Level);

private:
    void HandOn(std::size_t Count);
    void HandOnBlocks(const unsigned char* Data, std::size_t Count);

    TFileCompressionLevel FLevel;
    z_stream FStream{};
    bool FWhole = false;               // WriteWhole made the stream
    std::vector<unsigned char> FTail;  // its part behind the last full block, handed on by Finish
    ordelin::platform::File& FDest;
    std::function<void(const TZLBCompressor&)> FOnBlock;
    std::vector<unsigned char> FBuffer;
    std::int64_t FTotalIn = 0;
    std::int64_t FTotalOut = 0;
};

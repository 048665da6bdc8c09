#pragma once
// The compressing stream: one zlib stream at a component level, handed on to a file in blocks of
// 65,536 bytes. After each full block it calls OnBlock, which reports progress.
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
    // Ends the stream and hands on what is left; raises no progress.
    void Finish();

    std::int64_t TotalIn() const { return FTotalIn; }
    std::int64_t TotalOut() const { return FTotalOut; }

    static int ZlibLevel(TFileCompressionLevel Level);

private:
    void HandOn(std::size_t Count);

    z_stream FStream{};
    ordelin::platform::File& FDest;
    std::function<void(const TZLBCompressor&)> FOnBlock;
    std::vector<unsigned char> FBuffer;
    std::int64_t FTotalIn = 0;
    std::int64_t FTotalOut = 0;
};

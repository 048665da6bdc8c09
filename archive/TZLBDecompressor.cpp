/*
 * Inflates a zlib stream piece by piece from a byte range of a file. Read can be called
 * repeatedly: unused input stays in FInput, and FNext marks where the next refill starts.
 */
#include "archive/TZLBDecompressor.h"

#include <algorithm>
#include <string>

#include "archive/EZLBError.h"
#include "platform/File.h"

// An End before Start becomes an empty range, from which Read returns 0.
TZLBDecompressor::TZLBDecompressor(ordelin::platform::File& Source, std::int64_t Start, std::int64_t End)
    : FSource(Source), FNext(Start), FEnd(std::max(Start, End)), FInput(16384) {
    const int r = inflateInit(&FStream);
    if (r != Z_OK) throw EZLBError(TZLBErrorKind::Other, std::string("Cannot start decompression: ") + zError(r));
}

TZLBDecompressor::~TZLBDecompressor() { inflateEnd(&FStream); }

std::size_t TZLBDecompressor::Read(void* Buffer, std::size_t Count) {
    auto* out = static_cast<unsigned char*>(Buffer);
    std::size_t done = 0;
    while (done < Count && !FEnded) {
        if (FStream.avail_in == 0) {
            const std::int64_t left = FEnd - FNext;
            if (left <= 0) break;
            // A range of 40,000 bytes is asked for as 16,384, 16,384 and 7,232 when each read is
            // filled.
            const std::size_t ask = static_cast<std::size_t>(std::min<std::int64_t>(left, std::int64_t(FInput.size())));
            // Seeking before every refill keeps this reader independent of where other users left
            // the file position.
            FSource.Seek(FNext);
            const std::size_t got = FSource.Read(FInput.data(), ask);
            if (got == 0) break;
            FNext += static_cast<std::int64_t>(got);
            FStream.next_in = FInput.data();
            FStream.avail_in = static_cast<uInt>(got);
        }
        const std::size_t ask = std::min<std::size_t>(Count - done, 1u << 30);
        FStream.next_out = out + done;
        FStream.avail_out = static_cast<uInt>(ask);
        const int r = inflate(&FStream, Z_NO_FLUSH);
        done += ask - FStream.avail_out;
        if (r == Z_STREAM_END) {
            // Stays set, so later calls return 0 and bytes behind the stream are ignored.
            FEnded = true;
        } else if (r != Z_OK && r != Z_BUF_ERROR) {
            throw EZLBError(TZLBErrorKind::CorruptData,
                            std::string("Damaged compressed data: ") + (FStream.msg ? FStream.msg : zError(r)));
        }
    }
    return done;
}

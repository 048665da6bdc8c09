#include "archive/TZLBCompressor.h"

#include <algorithm>
#include <string>

#include "archive/EZLBError.h"
#include "platform/File.h"

namespace {
[[noreturn]] void ThrowZlib(const char* what, int code, const z_stream& s) {
    throw EZLBError(std::string(what) + ": " + (s.msg ? s.msg : zError(code)));
}
}  // namespace

int TZLBCompressor::ZlibLevel(TFileCompressionLevel Level) {
    switch (Level) {
        case fcNone: return 0;
        case fcFastest: return 1;
        case fcMaximum: return 9;
        case fcDefault:
        default: return Z_DEFAULT_COMPRESSION;
    }
}

TZLBCompressor::TZLBCompressor(TFileCompressionLevel Level, ordelin::platform::File& Dest,
                               std::function<void(const TZLBCompressor&)> OnBlock)
    : FDest(Dest), FOnBlock(std::move(OnBlock)), FBuffer(BlockSize) {
    const int r = deflateInit(&FStream, ZlibLevel(Level));
    if (r != Z_OK) ThrowZlib("Cannot start compression", r, FStream);
    FStream.next_out = FBuffer.data();
    FStream.avail_out = static_cast<uInt>(BlockSize);
}

TZLBCompressor::~TZLBCompressor() { deflateEnd(&FStream); }

void TZLBCompressor::HandOn(std::size_t Count) {
    FDest.Write(FBuffer.data(), Count);
    FTotalOut += static_cast<std::int64_t>(Count);
    FStream.next_out = FBuffer.data();
    FStream.avail_out = static_cast<uInt>(BlockSize);
}

void TZLBCompressor::Write(const void* Data, std::size_t Count) {
    auto* p = static_cast<const unsigned char*>(Data);
    while (Count > 0) {
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(Count, 1u << 30));
        FStream.next_in = const_cast<unsigned char*>(p);
        FStream.avail_in = chunk;
        while (FStream.avail_in > 0) {
            const uInt before = FStream.avail_in;
            const int r = deflate(&FStream, Z_NO_FLUSH);
            if (r != Z_OK && r != Z_BUF_ERROR) ThrowZlib("Compression failed", r, FStream);
            FTotalIn += before - FStream.avail_in;
            if (FStream.avail_out == 0) {
                HandOn(BlockSize);
                if (FOnBlock) FOnBlock(*this);
            }
        }
        p += chunk;
        Count -= chunk;
    }
}

void TZLBCompressor::Finish() {
    FStream.next_in = nullptr;
    FStream.avail_in = 0;
    for (;;) {
        const int r = deflate(&FStream, Z_FINISH);
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) ThrowZlib("Compression failed", r, FStream);
        const std::size_t produced = BlockSize - FStream.avail_out;
        if (r == Z_STREAM_END) {
            if (produced) HandOn(produced);
            return;
        }
        if (produced) HandOn(produced);
    }
}

/*
 * Compresses a caller's bytes into one zlib stream and passes it to a file in 65,536-byte blocks,
 * by one of two routes. On the zlib route, Write feeds deflate, HandOn empties the output buffer
 * each time it fills, and Finish drains what deflate still holds. On the libdeflate route,
 * WriteWhole builds the entire stream in memory, HandOnBlocks passes on its full blocks, and
 * Finish writes the remainder. FWhole records which route was taken. The stream is complete only
 * once Finish has returned.
 */
#include "archive/TZLBCompressor.h"

#include <algorithm>
#include <memory>
#include <string>

#include "archive/EZLBError.h"
#include "platform/File.h"

#ifdef ORDELIN_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {
// zlib fills in msg only for some errors, so the generic text for the code stands in when it is
// null.
[[noreturn]] void ThrowZlib(const char* what, int code, const z_stream& s) {
    throw EZLBError(TZLBErrorKind::Other, std::string(what) + ": " + (s.msg ? s.msg : zError(code)));
}
}  // namespace

int TZLBCompressor::ZlibLevel(TFileCompressionLevel Level) {
    switch (Level) {
    case fcNone: return 0;
    case fcFastest: return 1;
    case fcMaximum: return 9;
    case fcDefault:
    // A value outside the enum compresses at zlib's default level; HasFastWhole is false for it,
    // so it always takes the zlib route.
    default: return Z_DEFAULT_COMPRESSION;
    }
}

bool TZLBCompressor::HasFastWhole(TFileCompressionLevel Level) {
#ifdef ORDELIN_HAVE_LIBDEFLATE
    // Level 0 stays with zlib: its stored blocks are never shorter than the member anyway.
    return Level == fcFastest || Level == fcDefault || Level == fcMaximum;
#else
    (void)Level;
    return false;
#endif
}

TZLBCompressor::TZLBCompressor(TFileCompressionLevel Level, ordelin::platform::File& Dest,
                               std::function<void(const TZLBCompressor&)> OnBlock)
    : FLevel(Level), FDest(Dest), FOnBlock(std::move(OnBlock)), FBuffer(BlockSize) {
    // FStream is zero-initialised, and its null allocator fields make zlib use its own allocation
    // functions.
    const int r = deflateInit(&FStream, ZlibLevel(Level));
    if (r != Z_OK) ThrowZlib("Cannot start compression", r, FStream);
    FStream.next_out = FBuffer.data();
    FStream.avail_out = static_cast<uInt>(BlockSize);
}

// Frees zlib's state without flushing: a stream dropped before Finish stays cut short in the file.
TZLBCompressor::~TZLBCompressor() { deflateEnd(&FStream); }

// Resetting next_out and avail_out gives deflate an empty buffer again; without it the next call
// would have no room for output.
void TZLBCompressor::HandOn(std::size_t Count) {
    FDest.Write(FBuffer.data(), Count);
    FTotalOut += static_cast<std::int64_t>(Count);
    FStream.next_out = FBuffer.data();
    FStream.avail_out = static_cast<uInt>(BlockSize);
}

void TZLBCompressor::Write(const void* Data, std::size_t Count) {
    auto* p = static_cast<const unsigned char*>(Data);
    while (Count > 0) {
        // avail_in is a uInt, narrower than size_t on 64-bit platforms, so large input goes in
        // pieces of at most 1 GiB: 2.5 GiB takes three rounds.
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(Count, 1u << 30));
        FStream.next_in = const_cast<unsigned char*>(p);
        FStream.avail_in = chunk;
        while (FStream.avail_in > 0) {
            const uInt before = FStream.avail_in;
            const int r = deflate(&FStream, Z_NO_FLUSH);
            // Z_BUF_ERROR only means that no progress was possible, and the stream can go on.
            if (r != Z_OK && r != Z_BUF_ERROR) ThrowZlib("Compression failed", r, FStream);
            FTotalIn += before - FStream.avail_in;
            // A full buffer is emptied at once, so every deflate call, including the first in
            // Finish, starts with room. The totals are updated before OnBlock runs and already
            // cover this block.
            if (FStream.avail_out == 0) {
                HandOn(BlockSize);
                if (FOnBlock) FOnBlock(*this);
            }
        }
        p += chunk;
        Count -= chunk;
    }
}

void TZLBCompressor::HandOnBlocks(const unsigned char* Data, std::size_t Count) {
    while (Count >= BlockSize) {
        FDest.Write(Data, BlockSize);
        FTotalOut += static_cast<std::int64_t>(BlockSize);
        Data += BlockSize;
        Count -= BlockSize;
        if (FOnBlock) FOnBlock(*this);
    }
    // The remainder is copied because Data points into a buffer that the thread's next WriteWhole
    // reuses. A stream of 150,000 bytes goes out as two blocks, leaving 18,928 bytes here.
    FTail.assign(Data, Data + Count);
}

#ifdef ORDELIN_HAVE_LIBDEFLATE
namespace {
// One compressor per level for the life of the thread: each is a large allocation that a save would
// otherwise set up and fault in anew every time.
libdeflate_compressor* WholeCompressor(int level) {
    struct Cache {
        libdeflate_compressor* c[13] = {};
        ~Cache() {
            for (libdeflate_compressor* p : c) libdeflate_free_compressor(p);
        }
    };
    thread_local Cache cache;
    // A reference to the slot, so that a new compressor stays in the cache. After a failed
    // allocation the slot is still null and the next call tries again.
    libdeflate_compressor*& c = cache.c[level];
    if (!c) c = libdeflate_alloc_compressor(level);
    if (!c) throw EZLBError(TZLBErrorKind::Other, "Cannot start compression: out of memory");
    return c;
}
}  // namespace
#endif

void TZLBCompressor::WriteWhole(const void* Data, std::size_t Count) {
#ifdef ORDELIN_HAVE_LIBDEFLATE
    if (HasFastWhole(FLevel)) {
        // zlib's levels 1, 6 (its default) and 9 map onto libdeflate's levels of the same number.
        libdeflate_compressor* c = WholeCompressor(FLevel == fcFastest ? 1 : FLevel == fcDefault ? 6 : 9);
        // With the worst-case size as room, the output always fits, however poorly the data
        // compresses.
        const std::size_t bound = libdeflate_zlib_compress_bound(c, Count);
        // Kept for the thread, as the compressor is: a save's few hundred kilobytes are not allocated anew.
        thread_local std::vector<unsigned char> out;
        if (out.size() < bound) out.resize(bound);
        const std::size_t n = libdeflate_zlib_compress(c, Data, Count, out.data(), bound);
        if (n == 0) throw EZLBError(TZLBErrorKind::Other, "Compression failed");
        // From here on Finish must leave FStream alone: it has seen no input and would add a
        // second, empty stream.
        FWhole = true;
        FTotalIn = static_cast<std::int64_t>(Count);
        HandOnBlocks(out.data(), n);
        return;
    }
#endif
    Write(Data, Count);
}

void TZLBCompressor::Finish() {
    if (FWhole) {
        if (!FTail.empty()) FDest.Write(FTail.data(), FTail.size());
        FTotalOut += static_cast<std::int64_t>(FTail.size());
        FTail.clear();
        return;
    }
    FStream.next_in = nullptr;
    FStream.avail_in = 0;
    for (;;) {
        const int r = deflate(&FStream, Z_FINISH);
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) ThrowZlib("Compression failed", r, FStream);
        // Counted from the start of the buffer, so it includes output that earlier Write calls
        // left there.
        const std::size_t produced = BlockSize - FStream.avail_out;
        if (r == Z_STREAM_END) {
            if (produced) HandOn(produced);
            return;
        }
        // Without Z_STREAM_END there is more to come, so the buffer is emptied and deflate is
        // called again with Z_FINISH.
        if (produced) HandOn(produced);
    }
}

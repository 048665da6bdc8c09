/*
 * Inflates a zlib stream held in a byte range of a file, either piecewise or in one go. An
 * instance keeps its own file position and zlib state, so successive Read calls continue where the
 * last one stopped. InflateWhole is static and uses none of that: it works in buffers kept per
 * thread and returns null when it cannot deliver exactly the size asked for.
 */
#include "archive/TZLBDecompressor.h"

#include <algorithm>
#include <string>

#include "archive/EZLBError.h"
#include "platform/File.h"

#ifdef ORDELIN_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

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
            const std::size_t ask = static_cast<std::size_t>(std::min<std::int64_t>(left, std::int64_t(FInput.size())));
            // Seeking before each refill keeps the reader independent of where other users of the
            // same File have left its position.
            FSource.Seek(FNext);
            const std::size_t got = FSource.Read(FInput.data(), ask);
            // The file ends before the range does: Read returns what it has so far and does not
            // throw.
            if (got == 0) break;
            FNext += static_cast<std::int64_t>(got);
            FStream.next_in = FInput.data();
            FStream.avail_in = static_cast<uInt>(got);
        }
        const std::size_t ask = std::min<std::size_t>(Count - done, 1u << 30);
        FStream.next_out = out + done;
        FStream.avail_out = static_cast<uInt>(ask);
        const int r = inflate(&FStream, Z_NO_FLUSH);
        // Counted before the result is examined, because the call that reports the end of the
        // stream may also deliver its last bytes.
        done += ask - FStream.avail_out;
        if (r == Z_STREAM_END) {
            // Later calls return 0, and any bytes of the range behind the stream are ignored.
            FEnded = true;
        } else if (r != Z_OK && r != Z_BUF_ERROR) {
            throw EZLBError(TZLBErrorKind::CorruptData,
                            std::string("Damaged compressed data: ") + (FStream.msg ? FStream.msg : zError(r)));
        }
    }
    return done;
}

#ifdef ORDELIN_HAVE_LIBDEFLATE
namespace {
// Kept for the life of the thread: a load of the database inflates the same few hundred kilobytes every
// time, and fresh buffers would be allocated and faulted in anew each time.
struct WholeInflate {
    libdeflate_decompressor* Decompressor = nullptr;
    std::vector<unsigned char> Input, Output;
    ~WholeInflate() {
        if (Decompressor) libdeflate_free_decompressor(Decompressor);
    }
};
}  // namespace
#endif

const unsigned char* TZLBDecompressor::InflateWhole(ordelin::platform::File& Source, std::int64_t Start,
                                                    std::int64_t End, std::size_t Size) {
#ifdef ORDELIN_HAVE_LIBDEFLATE
    const std::int64_t span = End - Start;
    // Both sizes are checked before anything is allocated, so neither buffer grows past
    // WholeLimit, 4,194,304 bytes, whatever sizes are passed in.
    if (Start < 0 || span <= 0 || span > WholeLimit || Size == 0 || Size > std::size_t(WholeLimit)) return nullptr;
    thread_local WholeInflate state;
    if (!state.Decompressor) state.Decompressor = libdeflate_alloc_decompressor();
    if (!state.Decompressor) return nullptr;
    // The buffers only grow, so they may be larger than this stream needs; the calls below
    // therefore pass got and Size, not the vectors' sizes.
    if (state.Input.size() < std::size_t(span)) state.Input.resize(std::size_t(span));
    if (state.Output.size() < Size) state.Output.resize(Size);
    Source.Seek(Start);
    std::size_t got = 0;
    // A single Read may return less than asked for, so it repeats until the range is filled or the
    // file ends.
    while (got < std::size_t(span)) {
        const std::size_t n = Source.Read(state.Input.data() + got, std::size_t(span) - got);
        if (n == 0) break;
        got += n;
    }
    // Never more than Size bytes are written: a longer stream reports no room and is left to zlib.
    std::size_t out = 0;
    const libdeflate_result r = libdeflate_zlib_decompress_ex(state.Decompressor, state.Input.data(), got,
                                                              state.Output.data(), Size, nullptr, &out);
    // Because out is passed, libdeflate reports success for a stream shorter than Size too; only
    // this comparison turns it away.
    if (r != LIBDEFLATE_SUCCESS || out != Size) return nullptr;
    return state.Output.data();
#else
    (void)Source;
    (void)Start;
    (void)End;
    (void)Size;
    return nullptr;
#endif
}

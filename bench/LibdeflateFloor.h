#pragma once
// The floor a save and a load are held against, the same in the store's and the window's benchmarks:
// the table's image as it stands compressed at level 9 with libdeflate and inflated once.
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "taskstore/TaskSlots.h"

namespace bench {

inline void LibdeflateLevel9Floor(benchmark::State& state) {
    std::vector<unsigned char> image(TTaskSlots::Count * 368);
    std::memcpy(image.data(), &TaskSlots[0], image.size());
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(9);
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::vector<unsigned char> packed(libdeflate_zlib_compress_bound(compressor, image.size()));
    std::vector<unsigned char> unpacked(image.size());
    std::size_t packedSize = 0;
    for (auto _ : state) {
        packedSize = libdeflate_zlib_compress(compressor, image.data(), image.size(), packed.data(), packed.size());
        if (packedSize == 0) state.SkipWithError("deflate");
        if (libdeflate_zlib_decompress(decompressor, packed.data(), packedSize, unpacked.data(), unpacked.size(),
                                       nullptr) != LIBDEFLATE_SUCCESS)
            state.SkipWithError("inflate");
        benchmark::DoNotOptimize(unpacked.data());
    }
    libdeflate_free_compressor(compressor);
    libdeflate_free_decompressor(decompressor);
    if (unpacked != image) state.SkipWithError("round trip differs");
    state.counters["packed_bytes"] = static_cast<double>(packedSize);
}

}  // namespace bench

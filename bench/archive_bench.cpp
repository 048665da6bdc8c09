// The archive component against plain zlib on the same bytes: StreamCRC against crc32 over 64 MiB,
// AddFile against deflate and ExtractArchive against inflate of a 64 MiB text-like member, and the
// replace of a full task table with either deflate.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchTasks.h"
#include "archive/TZLBArchive.h"
#include "archive/TZLBCompressor.h"
#include "platform/File.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t MemberSize = 64u << 20;

// Task-file-like text: short words, dates and line breaks, in Cyrillic and Latin.
const std::vector<unsigned char>& Member() {
    // The text is built on the first call and kept until the program ends, so the reference stays
    // valid and the file and memory benchmarks work on the same bytes.
    static const std::vector<unsigned char> bytes = [] {
        static const char* words[] = {"задача ",   "program ", "Ordelin ", "готово ", "2024-03-14 ", "важно ",
                                      "отменено ", "text ",    "archive ", "note\n",  "fix ",        "release "};
        // The fixed seed gives the same text in each run, so figures from different runs can be
        // compared. The 12 in the loop must match the number of entries in words, or the index
        // leaves words out or runs past the array.
        std::mt19937 rng(42);
        std::vector<unsigned char> out(MemberSize);
        std::size_t i = 0;
        while (i < out.size()) {
            const char* w = words[rng() % 12];
            // The last word is cut to the room left, so the copy ends exactly at the end of the
            // buffer.
            const std::size_t n = std::min(std::strlen(w), out.size() - i);
            std::memcpy(out.data() + i, w, n);
            i += n;
        }
        return out;
    }();
    return bytes;
}

const fs::path& Folder() {
    // Set up once, on first use. The process id in the name keeps runs at the same time apart. The
    // stream is a temporary, so the member is flushed and closed before the path is returned.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("ordelin-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        std::ofstream(d / "member.txt", std::ios::binary)
            .write(reinterpret_cast<const char*>(Member().data()), static_cast<std::streamsize>(MemberSize));
        return d;
    }();
    return dir;
}

std::string At(const std::string& name) { return (Folder() / name).string(); }

void BM_StreamCRC(benchmark::State& state) {
    TZLBArchive a;
    // Opened outside the loop, so that opening is not timed. The zlib counterpart gets its bytes
    // from memory instead of a file.
    ordelin::platform::File f(At("member.txt"), ordelin::platform::FileOpen::Read);
    for (auto _ : state) benchmark::DoNotOptimize(a.StreamCRC(f, 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MemberSize));
}

void BM_ZlibCrc32(benchmark::State& state) {
    const auto& m = Member();
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, m.data(), static_cast<uInt>(m.size())));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MemberSize));
}

void BM_AddFile(benchmark::State& state) {
    const auto level = static_cast<TFileCompressionLevel>(state.range(0));
    Folder();
    for (auto _ : state) {
        // Each round adds to a newly created archive. Removing the last one and creating the next
        // is kept out of the time; on the first round there is nothing to remove, which fs::remove
        // accepts.
        state.PauseTiming();
        fs::remove(At("add.zlb"));
        TZLBArchive a;
        a.SetCompressionLevel(level);
        a.CreateArchive(At("add.zlb"));
        state.ResumeTiming();
        a.AddFile(At("member.txt"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MemberSize));
}

void BM_ZlibDeflate(benchmark::State& state) {
    const auto level = static_cast<TFileCompressionLevel>(state.range(0));
    const auto& m = Member();
    std::vector<unsigned char> out(compressBound(static_cast<uLong>(m.size())));
    for (auto _ : state) {
        // compress2 reads n as the room in out and overwrites it with the packed length, so it has
        // to be set again in each round.
        uLongf n = static_cast<uLongf>(out.size());
        compress2(out.data(), &n, m.data(), static_cast<uLong>(m.size()), TZLBCompressor::ZlibLevel(level));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MemberSize));
}

void BM_ExtractArchive(benchmark::State& state) {
    const auto level = static_cast<TFileCompressionLevel>(state.range(0));
    const std::string name = At("extract" + std::to_string(level) + ".zlb");
    TZLBArchive a;
    // The library may call this function several times while it settles the number of iterations.
    // The archive is built by the first call for a level and reused by the later ones; the level
    // in its name keeps the two apart.
    if (!fs::exists(name)) {
        a.SetCompressionLevel(level);
        a.CreateArchive(name);
        a.AddFile(At("member.txt"));
    }
    a.OpenArchive(name);
    const std::string out = (Folder() / "out").string() + "/";
    for (auto _ : state) a.ExtractArchive(out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MemberSize));
}

void BM_ZlibInflate(benchmark::State& state) {
    const auto level = static_cast<TFileCompressionLevel>(state.range(0));
    const auto& m = Member();
    std::vector<unsigned char> z(compressBound(static_cast<uLong>(m.size())));
    uLongf zn = static_cast<uLongf>(z.size());
    // Packed once, before the loop, so only inflate is timed. On return zn holds the packed length
    // that uncompress needs, not the size of the buffer.
    compress2(z.data(), &zn, m.data(), static_cast<uLong>(m.size()), TZLBCompressor::ZlibLevel(level));
    std::vector<unsigned char> back(m.size());
    for (auto _ : state) {
        uLongf n = static_cast<uLongf>(back.size());
        uncompress(back.data(), &n, z.data(), zn);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MemberSize));
}

// The save's part of the archive: member 0, a full table of 1000 tasks (368,000 bytes), replaced at
// fcMaximum, with zlib (fast 0) and with the faster deflate for members held whole (fast 1).
void BM_ReplaceTaskFile(benchmark::State& state) {
    // The table has to be filled before the next calls, as WriteLiveSlots writes the work file
    // from TaskSlots.
    bench::FillTaskTable(5);
    const std::string db = At("tasks.zlb");
    const std::string work = db + ".unp";
    bench::WriteDatabaseFile(db);
    WriteLiveSlots(work, TaskSlots);
    TZLBArchive a;
    a.OpenArchive(db);
    a.SetCompressionLevel(fcMaximum);
    a.SetFastDeflate(state.range(0) != 0);
    for (auto _ : state) a.ReplaceFile(work, 0);
    TZLBFileEntry e;
    a.GetFileEntry(0, e);
    // 1000 tasks of 368 bytes make 368,000. A member of another size, or one stored without
    // compression, would give a time that means nothing here, so the run is reported as an error.
    if (e.FileSize != 368000 || e.Stored != 0) state.SkipWithError("the member was not stored compressed");
    state.counters["stored_bytes"] = e.StoredSize;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 368000);
}

BENCHMARK(BM_ReplaceTaskFile)->ArgName("fast")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamCRC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond);
// UseRealTime takes the rate and the iteration count from the wall clock, since CPU time would
// leave out the waits for the disk.
BENCHMARK(BM_AddFile)->Arg(fcDefault)->Arg(fcMaximum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibDeflate)->Arg(fcDefault)->Arg(fcMaximum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractArchive)->Arg(fcDefault)->Arg(fcMaximum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibInflate)->Arg(fcDefault)->Arg(fcMaximum)->Unit(benchmark::kMillisecond);

// Removes the scratch folder once every benchmark has run.
struct Cleanup {
    // Runs after main has returned. The path is built again because the static inside Folder() is
    // created later than this object and so is already destroyed here. With the error code nothing
    // is thrown for a failed removal, and a missing folder is no error.
    ~Cleanup() {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("ordelin-bench-" + std::to_string(::getpid())), ec);
    }
} cleanup;

}  // namespace

BENCHMARK_MAIN();

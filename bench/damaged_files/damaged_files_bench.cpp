// What a damaged viewer file or take-away record costs before it is refused: a 4 MB
// stored block that claims the viewer file's largest payload (512 MB) and inflates to
// it, damaged at its very end (the checksum) or at its start. Reported per refusal: the
// time, and in "peak_MB" how far the process's peak memory rose during the runs.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "players/launcher/VQStoredBytes.h"

namespace {

constexpr size_t kClaimed = size_t(512) << 20;

// The zlib stream of kClaimed bytes that compress about 128 to 1: each 4 KB holds 24
// random bytes and zeros.
const std::vector<uint8_t>& DamagedFileStream() {
    static const std::vector<uint8_t> stream = [] {
        std::vector<uint8_t> chunk(4096), out(size_t(8) << 20);
        std::mt19937 random(7);
        z_stream z{};
        deflateInit(&z, Z_DEFAULT_COMPRESSION);
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        for (size_t done = 0; done < kClaimed; done += chunk.size()) {
            for (int i = 0; i < 24; ++i) chunk[size_t(i)] = uint8_t(random());
            z.next_in = chunk.data();
            z.avail_in = uInt(chunk.size());
            deflate(&z, done + chunk.size() < kClaimed ? Z_NO_FLUSH : Z_FINISH);
        }
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        return out;
    }();
    return stream;
}

long PeakMemoryKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Refuse(benchmark::State& state, bool damagedAtEnd) {
    std::vector<uint8_t> stream = DamagedFileStream();
    if (damagedAtEnd)
        stream.back() ^= 1;
    else
        stream[0] = 0x79;
    ResetPeakMemory();
    const long before = PeakMemoryKb();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        const bool loaded = VQStoredBytes::Load(stream.data(), stream.size(), kClaimed, kClaimed, out);
        benchmark::DoNotOptimize(loaded);
        if (loaded) state.SkipWithError("a damaged block was read");
    }
    state.counters["stored_MB"] = double(stream.size()) / (1 << 20);
    state.counters["peak_MB"] = double(PeakMemoryKb() - before) / 1024;
}

void RefuseDamagedAtEnd(benchmark::State& state) { Refuse(state, true); }
void RefuseDamagedAtStart(benchmark::State& state) { Refuse(state, false); }

// A good block of the same size, for comparison: what reading it whole costs.
void ReadGood(benchmark::State& state) {
    const std::vector<uint8_t>& stream = DamagedFileStream();
    ResetPeakMemory();
    const long before = PeakMemoryKb();
    for (auto _ : state) {
        std::vector<uint8_t> out;
        if (!VQStoredBytes::Load(stream.data(), stream.size(), kClaimed, kClaimed, out))
            state.SkipWithError("the good block was refused");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["peak_MB"] = double(PeakMemoryKb() - before) / 1024;
}

}  // namespace

BENCHMARK(RefuseDamagedAtEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RefuseDamagedAtStart)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadGood)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();

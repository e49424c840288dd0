// Throughput of the archive's typed values and of storage streams: writing a
// document stream by stream (with the save that renames the new file over the old),
// reading it back, and saving after deleting half of its streams (whose blocks the
// save clears).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStreamFile.h"

namespace {

void ArchiveValues(benchmark::State& state) {
    const int count = 100000;
    for (auto _ : state) {
        VQMemoryFile file(1 << 20);
        {
            VQArchive out(&file, VQArchive::store);
            for (int i = 0; i < count; ++i) {
                out.WriteU32(uint32_t(i));
                out.WriteU16(uint16_t(i));
                out.WriteBits(i & 0x7F, 7);
                out.WriteDouble(i * 0.5);
            }
            out.Close();
        }
        file.Seek(0, 0);
        VQArchive in(&file, VQArchive::load);
        uint64_t sum = 0;
        for (int i = 0; i < count; ++i) {
            sum += in.ReadU32() + in.ReadU16() + in.ReadUBits(7);
            sum += uint64_t(in.ReadDouble());
        }
        benchmark::DoNotOptimize(sum);
        state.SetBytesProcessed(state.bytes_processed() + int64_t(file.GetLength()) * 2);
    }
}
BENCHMARK(ArchiveValues)->Unit(benchmark::kMillisecond);

std::string ScratchFile() {
    char pattern[] = "/tmp/vq-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return "/tmp/vq-bench.vqcs";
    return std::string(pattern) + "/doc.vqcs";
}

// A new document of count streams "S0", "S1", ... holding the bytes.
void WriteDocument(const std::string& path, int count, const std::vector<uint8_t>& bytes) {
    VQStorage storage;
    storage.Open(VQString::FromUtf8(path), VQStorage::kOpenCreate);
    for (int i = 0; i < count; ++i) {
        VQStreamFile file;
        file.Open(&storage, VQString::Formatted(u"S%d", i), VQStorage::kStreamWrite);
        file.Write(bytes.data(), uint32_t(bytes.size()));
        file.Close();
    }
    storage.Close();
}

// state.range(0) streams of state.range(1) bytes each.
void StorageSave(benchmark::State& state) {
    const std::string path = ScratchFile();
    const std::vector<uint8_t> bytes(size_t(state.range(1)), 0x5A);
    for (auto _ : state) WriteDocument(path, int(state.range(0)), bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
    ::unlink(path.c_str());
    ::rmdir(path.substr(0, path.rfind('/')).c_str());
}
BENCHMARK(StorageSave)->Args({10, 100000})->Args({200, 1000})->Unit(benchmark::kMillisecond);

void StorageRead(benchmark::State& state) {
    const std::string path = ScratchFile();
    const std::vector<uint8_t> bytes(size_t(state.range(1)), 0x5A);
    WriteDocument(path, int(state.range(0)), bytes);
    std::vector<uint8_t> back(bytes.size());
    for (auto _ : state) {
        // Opening checks every chain and the free list.
        VQStorage storage;
        storage.Open(VQString::FromUtf8(path), VQStorage::kOpenRead);
        for (int i = 0; i < state.range(0); ++i) {
            VQStreamFile file;
            file.Open(&storage, VQString::Formatted(u"S%d", i), VQStorage::kStreamRead);
            benchmark::DoNotOptimize(file.Read(back.data(), uint32_t(back.size())));
        }
        storage.Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
    ::unlink(path.c_str());
    ::rmdir(path.substr(0, path.rfind('/')).c_str());
}
BENCHMARK(StorageRead)->Args({10, 100000})->Args({200, 1000})->Unit(benchmark::kMillisecond);

// A document of state.range(0) streams of state.range(1) bytes; each iteration opens it
// for update, deletes every other stream and saves.
void StorageSaveAfterDeletes(benchmark::State& state) {
    const std::string path = ScratchFile();
    const std::string original = path + ".original";
    const std::vector<uint8_t> bytes(size_t(state.range(1)), 0x5A);
    WriteDocument(original, int(state.range(0)), bytes);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(original, path, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        VQStorage storage;
        storage.Open(VQString::FromUtf8(path), VQStorage::kOpenUpdate);
        for (int i = 0; i < state.range(0); i += 2) storage.RemoveStream(VQString::Formatted(u"S%d", i));
        storage.Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) / 2 * state.range(1));
    ::unlink(path.c_str());
    ::unlink(original.c_str());
    ::rmdir(path.substr(0, path.rfind('/')).c_str());
}
BENCHMARK(StorageSaveAfterDeletes)->Args({200, 40000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// How the presentation engine grows with the show: the show of scale_show.h at 200,
// 2,000 and 20,000 scenes, loaded in the document form and in the players' form, started
// on the sample theme, and stepped with the arrow keys at the end of its main line. Each
// should grow near linearly with the scenes (a step not at all).
//
// Each benchmark does its work once before it is timed: the 20,000-scene runs are timed
// once or twice, and a first run also pays for the process's fresh memory (page faults
// that a virtual machine makes costly), which the many runs of the smaller sizes share
// out.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

#include "bench/presentation/scale_show.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/state/VQPresentationState.h"
#include "presentation/testing/VQPresentationHarness.h"

using namespace scale_bench;

namespace {

constexpr uint16_t kLeft = 37, kRight = 39;

// Reads the stored show into a new presentation and lets it go.
void LoadOnce(const Bytes& stored, bool document) {
    VQPresentation* loaded = NewPresentation();
    ReadInto(*loaded, stored, document);
    loaded->Release();
}

// The show stored in one form, read again and again.
void LoadForm(benchmark::State& state, bool document) {
    Bytes stored;
    {
        ScaleShow show(int(state.range(0)));
        stored = document ? StoreDocument(*show.p) : StorePlayback(*show.p);
    }
    LoadOnce(stored, document);
    for (auto _ : state) {
        VQPresentation* loaded = NewPresentation();
        ReadInto(*loaded, stored, document);
        benchmark::DoNotOptimize(loaded->GetHeadPoint());
        state.PauseTiming();
        loaded->Release();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(stored.size());
}

void BM_LoadDocumentForm(benchmark::State& state) { LoadForm(state, true); }
void BM_LoadPlayersForm(benchmark::State& state) { LoadForm(state, false); }

// A show in the players' form on the sample theme, as the Viewer plays it.
struct PlayedShow {
    VQPresentationHarness h;
    explicit PlayedShow(int scenes) {
        Bytes stored;
        {
            ScaleShow show(scenes);
            stored = StorePlayback(*show.p);
        }
        h.OpenTheme(VQPresentationHarness::ThemePath("plain"));
        h.LoadBytes(stored.data(), stored.size());
    }
};

void BM_StartShow(benchmark::State& state) {
    PlayedShow show(int(state.range(0)));
    show.h.Start();
    show.h.Stop();
    for (auto _ : state) {
        show.h.Start();
        state.PauseTiming();
        show.h.Stop();
        state.ResumeTiming();
    }
}

// Right and Left by turns between the last two scenes of the main line: each key
// rebuilds the stage at the scene it reaches.
void BM_StepAtTheEnd(benchmark::State& state) {
    PlayedShow show(int(state.range(0)));
    VQPresentation* p = show.h.Presentation();
    VQPresentationPlaybackPoint* last = p->GetHeadPoint();
    while (last->GetNext()) last = last->GetNext();
    show.h.Start();
    p->SetCurrentPlaybackPoint(last->GetPrevious());
    p->ApplyCurrentPoint(&show.h.Renderer(), true, nullptr);
    bool forward = true;
    for (int warm = 0; warm < 2; ++warm) show.h.Key(warm == 0 ? kRight : kLeft);
    for (auto _ : state) {
        show.h.Key(forward ? kRight : kLeft);
        forward = !forward;
    }
    state.counters["scene"] = double(p->GetCurrentPlaybackPoint() == last);
}


// Memory: the heap in use (glibc's count) before and after.
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A show of N empty scenes read in the players' form and started, as a viewer file of
// them plays: the heap each scene takes once read and once playing.
void BM_MemoryOfEmptyScenes(benchmark::State& state) {
    const auto scenes = size_t(state.range(0));
    Bytes stored;
    {
        std::unique_ptr<VQPresentationPlaybackPoint> head(
            VQPresentationHarness::BuildChain(std::vector<VQHarnessScene>(scenes)));
        VQPresentation* source = NewPresentation();
        VQMemoryFile file(1u << 22);
        VQArchive archive(&file, VQArchive::store | VQArchive::noFlushOnDelete);
        source->SerializePlayback(archive, false, head.get());
        archive.Close();
        stored.assign(file.GetData(), file.GetData() + file.GetLength());
        source->Release();
    }
    double read = 0, playing = 0;
    for (auto _ : state) {
        VQPresentationHarness h;
        h.OpenTheme(VQPresentationHarness::ThemePath("plain"));
        const size_t before = HeapInUse();
        h.LoadBytes(stored.data(), stored.size());
        const size_t loaded = HeapInUse();
        h.Start();
        const size_t started = HeapInUse();
        read = double(loaded - before) / double(scenes);
        playing = double(started - before) / double(scenes);
    }
    state.counters["bytes_per_scene_read"] = read;
    state.counters["bytes_per_scene_playing"] = playing;
}

// The show of scale_show.h in the players' form: the heap it takes once read, for each
// scene, action and actor on a scene's stage together.
void BM_MemoryOfAShow(benchmark::State& state) {
    Bytes stored;
    {
        ScaleShow show(int(state.range(0)));
        stored = StorePlayback(*show.p);
    }
    size_t points = 0, actions = 0, places = 0, bytes = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        VQPresentation* loaded = NewPresentation();
        ReadInto(*loaded, stored, false);
        bytes = HeapInUse() - before;
        points = actions = places = 0;
        loaded->GetHeadPoint()->ForEach([&](VQPresentationPlaybackPoint* p) {
            ++points;
            if (p->GetActions()) actions += size_t(p->GetActions()->GetCount());
            places += size_t(p->GetState().mElements.GetCount());
        });
        loaded->Release();
    }
    state.counters["scenes"] = double(points);
    state.counters["actions"] = double(actions);
    state.counters["stage_places"] = double(places);
    state.counters["bytes"] = double(bytes);
}

}  // namespace

BENCHMARK(BM_LoadDocumentForm)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlayersForm)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartShow)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepAtTheEnd)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryOfEmptyScenes)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryOfAShow)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

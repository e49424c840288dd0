// The sample presentation at the end of its line, nothing moving: the cost of one tick of
// the view at each frame the player asks for (the Viewer wakes only for these while the
// show stands idle), and how many such ticks a second of show asks for.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "player/headless/VQEngineSession.h"
#include "players/view/VQPlaybackView.h"
#include "players/viewer/VQViewerDocument.h"
#include "resources/VQBuiltinMovies.h"

namespace {

// A window that shows 1920 x 1080 pixels full screen and counts nothing but the ticks
// asked for.
class IdleBenchHost : public VQPlaybackViewHost {
public:
    VQManualTimerClock clock;
    int64_t nextTickMs = -1;
    void Repaint(const VQRect&) override {}
    void SetCursorShape(VQCursorShape) override {}
    bool IsFullScreen() const override { return true; }
    void SetFullScreen(bool) override {}
    void FitClientSize(int32_t, int32_t) override {}
    void GetClientSize(int32_t& width, int32_t& height) const override {
        width = 1920;
        height = 1080;
    }
    VQPoint GetPointerPosition() const override { return VQPoint(0, 0); }
    void StartFrameTimer(uint32_t periodMs) override { nextTickMs = clock.NowNanoseconds() / 1000000 + periodMs; }
    void StopFrameTimer() override { nextTickMs = -1; }
    void SetNextTick(int64_t dueMs) override { nextTickMs = dueMs; }
    void PostExit() override {}
};

// Runs the view's ticks when it asks for them, for ms of show; the number of ticks.
int RunTicks(IdleBenchHost& host, VQPlaybackView& view, int64_t ms) {
    const int64_t end = host.clock.NowNanoseconds() / 1000000 + ms;
    int ticks = 0;
    while (host.nextTickMs >= 0 && host.nextTickMs <= end) {
        host.clock.Set(host.nextTickMs * 1000000);
        view.OnTick();
        ++ticks;
    }
    host.clock.Set(end * 1000000);
    return ticks;
}

void BM_IdleShowFrameTick(benchmark::State& state) {
    VQBuiltinMovies::Register();
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType);
    VQViewerDocument document(VQPlayerProgram::viewer);
    if (!document.OpenDocument(VQ_SAMPLE_FILE)) {
        state.SkipWithError("the sample presentation is missing (build sample_presentation)");
        return;
    }
    IdleBenchHost host;
    host.clock.Set(int64_t(1000) * 1000000);
    VQPlaybackView view(host, host.clock);
    view.Play(document.GetContent(), "0.1.001");
    // To the end of the line: the Right arrow puts each next scene up at once.
    RunTicks(host, view, 2000);
    for (int i = 0; i < 40; ++i) {
        view.OnKey(316, 0, true);
        view.OnKey(316, 0, false);
        RunTicks(host, view, 100);
    }
    RunTicks(host, view, 3000);
    const int ticksPerSecond = RunTicks(host, view, 10000) / 10;
    for (auto _ : state) {
        host.clock.Set(host.nextTickMs * 1000000);
        view.OnTick();
    }
    state.counters["ticks_per_second"] = ticksPerSecond;
}
BENCHMARK(BM_IdleShowFrameTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

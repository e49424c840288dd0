// Loads any movie into a player and plays a few frames with its scripts running, drawing
// every frame: the player is the first thing every untrusted movie reaches. Every input
// must end in frames played or a clear refusal, never in a crash, a leak, a hang or an
// unbounded allocation.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "player/core/VQPlayerFrameClock.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/exec/VQActionEngine.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {
// A small view keeps every frame cheap to draw whatever stage size the movie declares.
constexpr int32_t kViewSide = 160;
constexpr int kFrames = 6;

bool StartOnce() {
    InitRasterWorkers(1);
    // A runaway script stops quickly instead of looking like a hang.
    VQActionEngine::Get().SetTimeLimit(std::chrono::milliseconds(250));
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartOnce();
    (void)started;
    VQRenderer player(0);
    if (!player.LoadMovieBytes(data, size, u"fuzz.swf", 0)) return 0;
    const VQRect view = player.GetViewRect();
    player.SetViewRect(VQRect(0, 0, std::clamp(view.right - view.left, 1, kViewSide),
                              std::clamp(view.bottom - view.top, 1, kViewSide)),
                       false);
    int64_t period = 83;
    if (VQPlayerDisplayObject* level = player.GetLevelInstance(0))
        if (auto* sprite = VQDynamicCast<VQRenderSpriteDef>(level->GetDefinition()))
            period = VQPlayerFrameClock::PeriodOf(sprite->GetFrameRate());
    // The frames, and a tick between two of them (intervals, queued loads).
    for (int frame = 0; frame < kFrames; ++frame) {
        player.Tick(frame * period, true);
        player.Tick(frame * period + period / 2, true);
    }
    return 0;
}

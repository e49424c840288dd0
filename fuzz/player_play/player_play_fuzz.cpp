// Loads any movie into a player and plays a few frames with its scripts running, drawing
// every frame, with mouse and key events between the frames (drawn from the input's own
// bytes, so an input always replays the same): the player is the first thing every
// untrusted movie reaches. Every input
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
constexpr int kEventsPerFrame = 4;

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
    // A generator seeded by the input's bytes picks the events.
    uint64_t state = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) state = (state ^ data[i]) * 1099511628211ull;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    bool buttonDown = false;
    // The frames, and a tick between two of them (intervals, queued loads).
    for (int frame = 0; frame < kFrames; ++frame) {
        player.Tick(frame * period, true);
        for (int e = 0; e < kEventsPerFrame; ++e) {
            const uint64_t r = next();
            // Points a little beyond the view too: they must hit nothing.
            const int32_t x = int32_t((r >> 8) % (kViewSide + 40)) - 20;
            const int32_t y = int32_t((r >> 24) % (kViewSide + 40)) - 20;
            VQRect out;
            switch (r % 8) {
            case 0:
            case 1:
            case 2: player.OnMouse(VQPoint(x, y), 3, buttonDown, false, &out); break;
            case 3:
                buttonDown = true;
                player.OnMouse(VQPoint(x, y), 4, true, ((r >> 40) & 3) == 0, &out);
                break;
            case 4:
                buttonDown = false;
                player.OnMouse(VQPoint(x, y), 5, false, false, &out);
                break;
            case 5:
            case 6: {
                static const uint16_t kKeys[] = {8, 9, 13, 16, 27, 32, 37, 38, 39, 40, 45, 46, 'A', 'Z', '1'};
                const uint16_t key = kKeys[(r >> 40) % std::size(kKeys)];
                const uint16_t character = key >= 'A' || key == 32 || key == 13 || key == 8 ? key : 0;
                player.OnKey(key, character, (r % 8) == 5 ? 6 : 7, &out);
                break;
            }
            default:
                // Paused, events draw at once.
                player.PausePlayback(false);
                player.OnMouse(VQPoint(x, y), 3, buttonDown, false, &out);
                player.ResumePlayback();
                break;
            }
        }
        player.Tick(frame * period + period / 2, true);
    }
    return 0;
}

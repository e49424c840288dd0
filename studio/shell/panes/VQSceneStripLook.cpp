/*
 * Chooses the colours that mark the current scene, the act's own thumbnail and a running show, and
 * blends such a colour into a 24-bit pixel buffer. The choosing functions answer nothing when no
 * blend is wanted, so callers must test the result before blending.
 */
#include "studio/shell/panes/VQSceneStripLook.h"

#include <algorithm>

namespace StripColours = VQSceneStripColours;

// The mask drops the bit each channel shifts into its lower neighbour: 0x0100FF shifts to 0x00807F
// and is masked to 0x00007F.
uint32_t VQHalfColour(uint32_t rgb) { return (rgb >> 1) & 0x7F7F7F; }

std::optional<uint32_t> VQSceneThumbnailTint(bool playing, bool current, bool actPoint) {
    if (actPoint) return playing ? StripColours::kActPlaying : current ? StripColours::kActCurrent : StripColours::kAct;
    if (!playing && !current) return std::nullopt;
    if (!playing) return StripColours::kFace;
    return current ? VQHalfColour(StripColours::kShadow) : StripColours::kDarkShadow;
}

std::optional<uint32_t> VQSceneStripShade(bool playing, int32_t sceneCount) {
    if (!playing || sceneCount <= 0) return std::nullopt;
    return StripColours::kDarkShadow;
}

void VQBlendPanePixels(const VQPaneTarget& target, int32_t fx, int32_t fy, int32_t fw, int32_t fh, uint32_t colour,
                       uint8_t opacity) {
    // Clipping happens in window coordinates; the target's origin is subtracted only when the
    // pixel address is formed.
    const int32_t left = std::max(fx, target.x), right = std::min(fx + fw, target.x + target.width);
    const int32_t top = std::max(fy, target.y), bottom = std::min(fy + fh, target.y + target.height);
    if (!target.rgb || left >= right || top >= bottom) return;
    const uint32_t channels[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
    for (int32_t y = top; y < bottom; ++y) {
        uint8_t* pixel = target.rgb + size_t(y - target.y) * target.stride + size_t(left - target.x) * 3;
        for (int32_t x = left; x < right; ++x)
            for (int c = 0; c < 3; ++c, ++pixel)
                *pixel = uint8_t((channels[c] * opacity + *pixel * (255u - opacity) + 127) / 255);
    }
}

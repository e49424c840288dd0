#pragma once
// How the scene strip looks while a show plays on the stage and while it does not: each
// thumbnail's preview is copied as it is or blended at half opacity over a tint, and the
// whole strip darkens under the dark shadow at half opacity while a show plays (its
// clicks and commands are off then).

#include <cstdint>
#include <optional>

#include "studio/shell/panes/VQThumbnailPainter.h"

namespace VQSceneStripColours {
// The face, shadow and dark shadow of the bars.
constexpr uint32_t kFace = VQThumbnailColours::kFace;
constexpr uint32_t kShadow = 0xA0A0A0;
constexpr uint32_t kDarkShadow = VQThumbnailColours::kDarkShadow;
// The act's own thumbnail: while a show plays, current, and otherwise.
constexpr uint32_t kActPlaying = 0x704040;  // RGB(112, 64, 64)
constexpr uint32_t kActCurrent = 0x908080;  // RGB(144, 128, 128)
constexpr uint32_t kAct = 0xC0A0A0;         // RGB(192, 160, 160)
}  // namespace VQSceneStripColours

// The tint a thumbnail's preview is blended over (0xRRGGBB), or nothing when the preview
// is copied as it is. actPoint: the act's own thumbnail, the strip's first.
std::optional<uint32_t> VQSceneThumbnailTint(bool playing, bool current, bool actPoint);
// Each of red, green and blue halved.
uint32_t VQHalfColour(uint32_t rgb);

constexpr uint8_t kSceneTintOpacity = 128;
// The colour blended over the whole strip, or nothing: only while a show plays and the
// strip shows scenes.
std::optional<uint32_t> VQSceneStripShade(bool playing, int32_t sceneCount);

// Blends colour 0xRRGGBB at opacity (0..255) over the rectangle (fx, fy, fw, fh) of the
// window; pixels outside the target are skipped.
void VQBlendPanePixels(const VQPaneTarget& target, int32_t fx, int32_t fy, int32_t fw, int32_t fh, uint32_t colour,
                       uint8_t opacity);

/*
 * Paints a strip of round badges in memory on first use and copies single badges from it onto
 * 32-bit pictures. Get builds the strip and keeps it for the rest of the process; Draw cuts one
 * square out of it and clips it against the target. A strip that could not be created stays
 * invalid, and Draw then does nothing.
 */
#include "assets/design/VQBadgeStrip.h"

#include <cstring>

#include "assets/design/VQCAssetDesignElement.h"
#include "foundation/image/VQMemoryDIB.h"

namespace {
constexpr int32_t kSize = VQCAssetDesignElement::kBadgeSize;
constexpr int32_t kCount = VQCAssetDesignElement::kBadgeCount;

// A round badge with a light rim in the badge's colour (blue, green, orange, then greys),
// transparent around it; bytes are blue, green, red, alpha.
VQMemoryDIB* MakeStrip() {
    static const uint8_t colours[kCount][3] = {{0xC0, 0x70, 0x20}, {0x30, 0xA0, 0x30}, {0x20, 0x80, 0xE0},
                                              {0x80, 0x80, 0x80}, {0x60, 0x60, 0x60}, {0x40, 0x40, 0x40}};
    auto* strip = new VQMemoryDIB;
    if (!strip->Create(kSize * kCount, kSize, 32)) return strip;
    const int32_t centre = kSize / 2;
    for (int32_t y = 0; y < kSize; ++y) {
        uint8_t* row = strip->GetRow(y);
        // Clears the row to alpha 0, which Draw later takes as "leave the target pixel alone".
        std::memset(row, 0, size_t(kSize * kCount) * 4);
        for (int32_t badge = 0; badge < kCount; ++badge) {
            for (int32_t x = 0; x < kSize; ++x) {
                const int32_t dx = x - centre, dy = y - centre;
                const int32_t distance = dx * dx + dy * dy;
                // With a size of 20 the centre is 10: squared distances up to 81 belong to the
                // badge, and those above 49 form the rim. A pixel 8 to the left of the centre
                // gives 64 and is white.
                if (distance > (centre - 1) * (centre - 1)) continue;
                uint8_t* pixel = row + size_t(badge * kSize + x) * 4;
                const bool rim = distance > (centre - 3) * (centre - 3);
                for (int channel = 0; channel < 3; ++channel)
                    pixel[channel] = rim ? 0xFF : colours[badge][channel];
                pixel[3] = 0xFF;
            }
        }
    }
    return strip;
}
}  // namespace

const VQMemoryDIB& VQBadgeStrip::Get() {
    static const VQMemoryDIB* strip = MakeStrip();
    return *strip;
}

void VQBadgeStrip::Draw(VQMemoryDIB& target, int32_t index, int32_t left, int32_t top) {
    const VQMemoryDIB& strip = Get();
    if (index < 0 || index >= kCount || !strip.IsValid() || !target.IsValid() || target.GetBitsPerPixel() != 32) return;
    for (int32_t y = 0; y < kSize; ++y) {
        const int32_t ty = top + y;
        if (ty < 0 || ty >= target.GetHeight()) continue;
        const uint8_t* source = strip.GetRow(y) + size_t(index * kSize) * 4;
        uint8_t* destination = target.GetRow(ty);
        for (int32_t x = 0; x < kSize; ++x) {
            const int32_t tx = left + x;
            // Pixels are copied whole or skipped, without blending.
            if (tx < 0 || tx >= target.GetWidth() || source[x * 4 + 3] == 0) continue;
            std::memcpy(destination + size_t(tx) * 4, source + size_t(x) * 4, 4);
        }
    }
}

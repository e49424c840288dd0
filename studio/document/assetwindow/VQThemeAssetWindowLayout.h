#pragma once
// The theme asset window's layout: the preview's toolbar across the top (reaching 7
// pixels past the left edge, which hides the toolbar's gripper room) and the preview
// below it. The window remembers the pane's height in the theme (its width in width
// mode, which the Studio never sets).

#include <cstdint>

#include "foundation/geometry/VQRect.h"

struct VQThemeAssetWindowLayout {
    static constexpr int32_t kToolbarHeight = 32;
    static constexpr int32_t kToolbarOverhang = 7;

    // Rectangles as (left, top, right, bottom) in the window's client pixels.
    VQRect toolbar;
    VQRect preview;
    // The value the theme remembers for its asset pane.
    int32_t remembered = 0;

    static VQThemeAssetWindowLayout For(int32_t width, int32_t height, bool widthMode = false);
};

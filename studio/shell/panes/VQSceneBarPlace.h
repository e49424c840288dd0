#pragma once
// Where a scene's bar goes over the scene strip: along the bottom of its thumbnail, cut
// to the strip's client area. The bar is a window of its own above the strip's pixels,
// and a window placed beyond the strip's edge must never lie over a neighbouring pane
// and take its clicks: the bar's window covers only the visible part of its thumbnail's
// bar, and is hidden while none of it is visible.

#include <cstdint>

#include "studio/shell/panes/VQPaneGeometry.h"

struct VQSceneBarPlace {
    bool shown = false;
    // The bar's window in the strip's client area, always within it (empty when hidden).
    VQPaneRect window;
    // Where the whole bar's top left corner lies in that window (0 or less on a side
    // that was cut): the toolbar and the edit sit there, under their thumbnail still.
    int32_t offsetX = 0, offsetY = 0;
    bool operator==(const VQSceneBarPlace&) const = default;
};

// thumbnail: the thumbnail's rectangle in the strip's client area (scroll applied); the
// bar is its bottom barHeight pixels.
VQSceneBarPlace VQPlaceSceneBar(const VQPaneRect& thumbnail, int32_t barHeight, int32_t clientWidth,
                                int32_t clientHeight);

/*
 * Cuts a thumbnail's bottom bar to the strip's client area. The whole bar's edges are worked out
 * first, then intersected with the client; the offsets keep what the cut removed on the left and
 * top.
 */
#include "studio/shell/panes/VQSceneBarPlace.h"

#include <algorithm>

VQSceneBarPlace VQPlaceSceneBar(const VQPaneRect& thumbnail, int32_t barHeight, int32_t clientWidth,
                                int32_t clientHeight) {
    // 64-bit edges: a thumbnail scrolled far away never wraps round into view.
    const int64_t height = std::clamp<int64_t>(barHeight, 0, std::max<int32_t>(thumbnail.height, 0));
    const int64_t barLeft = thumbnail.x, barRight = int64_t(thumbnail.x) + std::max<int32_t>(thumbnail.width, 0);
    const int64_t barBottom = int64_t(thumbnail.y) + std::max<int32_t>(thumbnail.height, 0);
    const int64_t barTop = barBottom - height;
    const int64_t left = std::max<int64_t>(barLeft, 0), top = std::max<int64_t>(barTop, 0);
    const int64_t right = std::min<int64_t>(barRight, std::max<int32_t>(clientWidth, 0));
    const int64_t bottom = std::min<int64_t>(barBottom, std::max<int32_t>(clientHeight, 0));
    VQSceneBarPlace place;
    // Edges that merely touch count as hidden.
    if (right <= left || bottom <= top) return place;
    place.shown = true;
    place.window = {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
    // A thumbnail at x = -30 gives a window at 0 and an offset of -30, so the controls stay
    // aligned with it.
    place.offsetX = int32_t(barLeft - left);
    place.offsetY = int32_t(barTop - top);
    return place;
}

/*
 * Takes off the margins and the bottom reserve, lets the stage fill the remaining room in the
 * direction that limits it, and centres the result above the reserve.
 */
#include "studio/shell/frame/VQThemeViewLayout.h"

std::optional<VQRect> VQThemeViewLayout::StageRect(int32_t width, int32_t height, int32_t aspectWidth,
                                                  int32_t aspectHeight) {
    if (aspectWidth < 1 || aspectHeight < 1) return std::nullopt;
    // The pages start one pixel below the hidden tab strip.
    const int32_t roomWidth = width - 2 * kMargin;
    const int32_t roomHeight = height - 1 - 2 * kMargin - kBottomReserve;
    if (roomWidth < 1 || roomHeight < 1) return std::nullopt;
    const double aspect = double(aspectWidth) / double(aspectHeight);
    int32_t stageWidth = roomWidth, stageHeight = roomHeight;
    // A 1012 x 663 page leaves 1000 x 600; for 3:2 the height limits, giving 900 x 600 at left 56,
    // top 6.
    if (double(roomWidth) / double(roomHeight) > aspect) stageWidth = int32_t(aspect * roomHeight);
    else stageHeight = int32_t(roomWidth / aspect);
    const int32_t left = (width - stageWidth) / 2;
    const int32_t top = (height - stageHeight - kBottomReserve - 1) / 2;
    return VQRect(left, top, left + stageWidth, top + stageHeight);
}

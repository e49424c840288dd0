/*
 * Splits a pane between the toolbar strip and the stage by integer arithmetic on the pane's size
 * alone, so the same pane gives the same rectangles.
 */
#include "studio/shell/stage/VQStageLayout.h"

#include <algorithm>

namespace VQStageLayout {

std::optional<VQRect> FitStage(int32_t paneWidth, int32_t paneHeight, int32_t aspectWidth, int32_t aspectHeight) {
    const int32_t roomWidth = paneWidth - 2 * kMargin;
    const int32_t roomHeight = paneHeight - 2 * kMargin - kToolbarHeight;
    if (aspectWidth < 1 || aspectHeight < 1 || roomWidth < 1 || roomHeight < 1) return std::nullopt;
    // The room is wider than the aspect: fitted by height, else by width (exact integer
    // arithmetic, truncated).
    int32_t width = roomWidth, height = roomHeight;
    // A 1012 x 662 pane leaves room for 1000 x 600. With an 800 x 600 aspect the height limits,
    // the width becomes 800, and the stage starts at left 106, top 5.
    if (int64_t(roomWidth) * aspectHeight > int64_t(aspectWidth) * roomHeight)
        width = std::max<int32_t>(1, int32_t(int64_t(aspectWidth) * roomHeight / aspectHeight));
    else height = std::max<int32_t>(1, int32_t(int64_t(roomWidth) * aspectHeight / aspectWidth));
    const int32_t left = (paneWidth - width) / 2;
    const int32_t top = (paneHeight - height - kToolbarHeight - 1) / 2;
    return VQRect(left, top, left + width, top + height);
}

VQRect ToolbarRect(int32_t paneWidth, int32_t paneHeight) {
    return VQRect(0, std::max(0, paneHeight - kToolbarHeight), std::max(0, paneWidth), std::max(0, paneHeight));
}

}  // namespace VQStageLayout

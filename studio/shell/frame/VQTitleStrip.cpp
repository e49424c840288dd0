/*
 * Paints the strip's rows as the top part of a gradient that spans the parent.
 */
#include "studio/shell/frame/VQTitleStrip.h"

#include <algorithm>

#include "studio/shell/looks/VQVisualManager.h"

void VQDrawTitleStrip(VQLookSurface& strip, const VQVisualManager& look, int32_t parentHeight) {
    const VQLookColors& colors = look.GetColors();
    // A parent shorter than the strip counts as the strip's height.
    const int32_t span = std::max(parentHeight, strip.Height());
    VQGradientFillRows(strip, colors.background, colors.backgroundBottom, 0, strip.Width(), 0, span,
                       VQRect(0, 0, strip.Width(), strip.Height()));
}

/*
 * Shrinks one side of a box until it matches an aspect's proportions.
 */
#include "studio/shell/panes/VQPaneGeometry.h"

VQPaneSize VQFitToAspect(int32_t aspectWidth, int32_t aspectHeight, VQPaneSize box) {
    if (aspectWidth <= 0 || aspectHeight <= 0 || box.width <= 0 || box.height <= 0) return box;
    const double ratio = double(aspectWidth) / double(aspectHeight);
    // 2:1 in 300 x 100: 3 exceeds 2, so the width becomes 200.
    if (double(box.width) / double(box.height) > ratio) box.width = int32_t(double(box.height) * ratio);
    else box.height = int32_t(double(box.width) / ratio);
    return box;
}

#include "studio/document/assetwindow/VQThemeAssetWindowLayout.h"

VQThemeAssetWindowLayout VQThemeAssetWindowLayout::For(int32_t width, int32_t height, bool widthMode) {
    VQThemeAssetWindowLayout layout;
    layout.toolbar = VQRect(-kToolbarOverhang, 0, width, kToolbarHeight);
    // A window shorter than its toolbar leaves the preview empty, never of negative height.
    layout.preview = VQRect(0, kToolbarHeight, width, height > kToolbarHeight ? height : kToolbarHeight);
    layout.remembered = widthMode ? width : height;
    return layout;
}

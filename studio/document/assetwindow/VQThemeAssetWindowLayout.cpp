#include "studio/document/assetwindow/VQThemeAssetWindowLayout.h"

VQThemeAssetWindowLayout VQThemeAssetWindowLayout::For(int32_t width, int32_t height, bool widthMode) {
    VQThemeAssetWindowLayout layout;
    layout.toolbar = VQRect(-kToolbarOverhang, 0, width, kToolbarHeight);
    layout.preview = VQRect(0, kToolbarHeight, width, height);
    layout.remembered = widthMode ? width : height;
    return layout;
}

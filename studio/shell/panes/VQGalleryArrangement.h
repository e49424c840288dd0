#pragma once
// Whether the gallery shows its palettes and the asset window side by side or stacked.
// A pane taller than 1.1 times its width stacks them, one wider than 1.1 times its
// height puts them side by side, and any shape in between keeps the arrangement it
// has, so that dragging the pane's edge near a square does not flip it back and forth.

#include <cstdint>

class VQCAssetTheme;

class VQGalleryArrangement {
public:
    enum class Kind { kSideBySide, kStacked };

    // The arrangement for the new size; true when it changed.
    bool Resize(int32_t width, int32_t height);
    Kind Get() const { return m_kind; }
    // The splitter size remembered by the theme for this arrangement when it is known
    // (above 0), at least 100; else the splitter's current size.
    static int32_t SplitterSize(int32_t remembered, int32_t current);
    // The asset window's size across the splitter of this arrangement (its column's
    // width side by side, its row's height stacked) when a theme is shown in it: the
    // theme's remembered size, or, when the theme knows none yet, current, which the
    // theme keeps from now on (saved with it).
    int32_t TakeSplitterSize(VQCAssetTheme* theme, int32_t current) const;
    // The palette the theme showed last (0 Actors, 1 Theme Media, 2 Presentation Media;
    // kept with the theme's library); any other value shows the actors.
    static int32_t RememberedPalette(const VQCAssetTheme* theme);
    static void RememberPalette(VQCAssetTheme* theme, int32_t palette);

private:
    Kind m_kind = Kind::kSideBySide;
};

#pragma once
// Whether the gallery shows its palettes and the asset window side by side or stacked.
// A pane taller than 1.1 times its width stacks them, one wider than 1.1 times its
// height puts them side by side, and any shape in between keeps the arrangement it
// has, so that dragging the pane's edge near a square does not flip it back and forth.

#include <cstdint>

class VQGalleryArrangement {
public:
    enum class Kind { kSideBySide, kStacked };

    // The arrangement for the new size; true when it changed.
    bool Resize(int32_t width, int32_t height);
    Kind Get() const { return m_kind; }
    // The splitter size remembered by the theme for this arrangement when it is known
    // (above 0), at least 100; else the splitter's current size.
    static int32_t SplitterSize(int32_t remembered, int32_t current);

private:
    Kind m_kind = Kind::kSideBySide;
};

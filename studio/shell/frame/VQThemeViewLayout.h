#pragma once
// Where the document's view shows the stage: the presentation's aspect fitted into the
// view's page area (6 pixels in from each side and 50 more off the bottom, for the
// playback bar) and centred in it. Tested without a display.

#include <cstdint>
#include <optional>

#include "foundation/geometry/VQRect.h"

class VQThemeViewLayout {
public:
    static constexpr int32_t kMargin = 6;
    static constexpr int32_t kBottomReserve = 50;
    // The nominal stage when there is no presentation.
    static constexpr int32_t kDefaultAspectWidth = 800, kDefaultAspectHeight = 600;

    // The stage rectangle in a page of width x height pixels for an aspect of
    // aspectWidth x aspectHeight; nothing when the aspect or the room left is empty (the
    // stage then keeps its place).
    static std::optional<VQRect> StageRect(int32_t width, int32_t height, int32_t aspectWidth, int32_t aspectHeight);
};

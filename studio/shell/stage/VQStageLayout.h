#pragma once
// Where the stage lies in its pane: the playback toolbar across the bottom, and the
// presentation's aspect fitted into what is left inside a margin, centred.

#include <cstdint>
#include <optional>

#include "foundation/geometry/VQRect.h"

namespace VQStageLayout {

constexpr int32_t kToolbarHeight = 50;
constexpr int32_t kMargin = 6;
// The aspect of a pane without a presentation.
constexpr int32_t kDefaultWidth = 800, kDefaultHeight = 600;

// The stage rectangle in a pane of paneWidth x paneHeight pixels for an aspect of
// aspectWidth x aspectHeight pixels; nothing when a side of the aspect or of the room
// left is below 1 (the stage keeps its place then).
std::optional<VQRect> FitStage(int32_t paneWidth, int32_t paneHeight, int32_t aspectWidth, int32_t aspectHeight);

// The toolbar's rectangle: the pane's width, its bottom 50 pixels.
VQRect ToolbarRect(int32_t paneWidth, int32_t paneHeight);

}  // namespace VQStageLayout

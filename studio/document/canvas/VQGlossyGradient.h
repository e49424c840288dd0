#pragma once
// The shell's two-colour glossy gradient, as the timeline's bars wear it: the upper half
// runs from the dark colour at 0.67 of its lightness to the dark colour at 0.77, the lower
// half from the light colour at 0.87 of its lightness to the light colour at 1.03. Colours
// are COLORREF values (red in the lowest byte).

#include <cstdint>

#include "foundation/geometry/VQRect.h"

class VQDibCanvas;

// The colour with its lightness (hue, lightness, saturation form) scaled by ratio, at
// most to full lightness; hue and saturation are kept.
uint32_t VQScaleLightness(uint32_t colorRef, double ratio);

// The four colours top to bottom: upper half start and end, lower half start and end.
struct VQGlossyStops {
    uint32_t upperTop, upperBottom, lowerTop, lowerBottom;
};
VQGlossyStops VQGlossyGradientStops(uint32_t darkColorRef, uint32_t lightColorRef);

// Fills the rectangle: rows top .. top + height / 2 - 1 with the upper gradient, the rest
// with the lower one.
void VQFillGlossyGradient(VQDibCanvas& canvas, const VQRect& rect, uint32_t darkColorRef, uint32_t lightColorRef);

#include "studio/document/canvas/VQGlossyGradient.h"

#include "foundation/image/VQColor.h"
#include "studio/document/canvas/VQDibCanvas.h"

uint32_t VQScaleLightness(uint32_t colorRef, double ratio) {
    const VQRgb8 out = VQScaleRgbLightness(
        {uint8_t(colorRef & 0xFF), uint8_t((colorRef >> 8) & 0xFF), uint8_t((colorRef >> 16) & 0xFF)}, ratio);
    return uint32_t(out.red) | uint32_t(out.green) << 8 | uint32_t(out.blue) << 16;
}

VQGlossyStops VQGlossyGradientStops(uint32_t darkColorRef, uint32_t lightColorRef) {
    return {VQScaleLightness(darkColorRef, 0.67), VQScaleLightness(darkColorRef, 0.77),
            VQScaleLightness(lightColorRef, 0.87), VQScaleLightness(lightColorRef, 1.03)};
}

void VQFillGlossyGradient(VQDibCanvas& canvas, const VQRect& rect, uint32_t darkColorRef, uint32_t lightColorRef) {
    if (rect.IsEmpty() || rect.bottom <= rect.top || rect.right <= rect.left) return;
    const VQGlossyStops stops = VQGlossyGradientStops(darkColorRef, lightColorRef);
    const int32_t middle = int32_t(rect.top + (int64_t(rect.bottom) - rect.top) / 2);
    canvas.GradientRect(VQRect(rect.left, rect.top, rect.right, middle), stops.upperTop, stops.upperBottom);
    canvas.GradientRect(VQRect(rect.left, middle, rect.right, rect.bottom), stops.lowerTop, stops.lowerBottom);
}

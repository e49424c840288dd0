#include "studio/document/canvas/VQGlossyGradient.h"

#include <algorithm>
#include <cmath>

#include "studio/document/canvas/VQDibCanvas.h"

namespace {

double HueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

}  // namespace

uint32_t VQScaleLightness(uint32_t colorRef, double ratio) {
    const double r = (colorRef & 0xFF) / 255.0, g = ((colorRef >> 8) & 0xFF) / 255.0,
                 b = ((colorRef >> 16) & 0xFF) / 255.0;
    const double maxC = std::max({r, g, b}), minC = std::min({r, g, b});
    double lightness = (maxC + minC) / 2, hue = 0, saturation = 0;
    if (maxC != minC) {
        const double delta = maxC - minC;
        saturation = lightness > 0.5 ? delta / (2 - maxC - minC) : delta / (maxC + minC);
        if (maxC == r) hue = (g - b) / delta + (g < b ? 6 : 0);
        else if (maxC == g) hue = (b - r) / delta + 2;
        else hue = (r - g) / delta + 4;
        hue /= 6;
    }
    lightness = std::clamp(lightness * ratio, 0.0, 1.0);
    double out[3] = {lightness, lightness, lightness};
    if (saturation != 0) {
        const double q =
            lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
        const double p = 2 * lightness - q;
        out[0] = HueToChannel(p, q, hue + 1.0 / 3);
        out[1] = HueToChannel(p, q, hue);
        out[2] = HueToChannel(p, q, hue - 1.0 / 3);
    }
    const auto to8 = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return to8(out[0]) | to8(out[1]) << 8 | to8(out[2]) << 16;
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

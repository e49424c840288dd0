#include "render/raster/VQSpanFill.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "render/surface/VQPixelSpans.h"

namespace {

// Entry i = floor(sqrt(i)) for i < 65536.
uint8_t* g_squareRoot = nullptr;
// Bilinear weights by the top three fraction bits of u (first index) and v: top-left,
// top-right, bottom-left, bottom-right, summing to 8.
uint32_t g_bilinear[8][8][4];
std::mutex g_tablesLock;

void BuildBilinear() {
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const int exact[4] = {(8 - i) * (8 - j), i * (8 - j), (8 - i) * j, i * j};
            int w[4], sum = 0, largest = 0;
            for (int k = 0; k < 4; ++k) {
                w[k] = (exact[k] + 4) / 8;
                sum += w[k];
                if (w[k] > w[largest]) largest = k;
            }
            w[largest] += 8 - sum;
            for (int k = 0; k < 4; ++k) g_bilinear[i][j][k] = uint32_t(w[k]);
        }
    }
}

void EnsureTables() {
    if (!g_squareRoot) InitRasterTables();
}

inline int64_t ClampToInt(double v, double limit) { return int64_t(std::clamp(v, -limit, limit)); }

// A position along the gradient in 1/256 of its length (256 at the end) mapped into the
// ramp by the spread mode: pad, reflect or repeat.
inline uint32_t Spread(int64_t t, uint8_t spread) {
    if (spread == 2) return uint32_t(t & 255);
    if (spread == 1) {
        const int64_t period = t & 511;
        return uint32_t(period < 256 ? period : 511 - period);
    }
    return uint32_t(std::clamp<int64_t>(t, 0, 255));
}

// Linear ramp index of a gradient-space u (units of 1/256): the nearest step.
inline uint32_t LinearIndex(int64_t u, uint8_t spread) {
    if (spread == 0) return uint32_t(std::clamp<int64_t>(((u + 0x4000) >> 15) + 128, 0, 255));
    return Spread((u + 0x400000 + 0x4000) >> 15, spread);
}

inline uint32_t RadialIndex(int64_t u, int64_t v, uint8_t spread) {
    const int64_t su = u >> 14, sv = v >> 14;
    if (spread == 0) {
        const int64_t f = std::min<int64_t>(su * su + sv * sv, 0xFFFF);
        return g_squareRoot[f];
    }
    return Spread(int64_t(std::sqrt(double(su) * double(su) + double(sv) * double(sv))), spread);
}

// The ratio along a focal gradient: where the point lies between the focal point (0) and
// the circle of radius 0x400000 (255).
inline uint32_t FocalIndex(double u, double v, double focus, uint8_t spread) {
    constexpr double R = 0x400000;
    const double fx = focus * R;
    const double dx = u - fx, dy = v;
    const double dd = dx * dx + dy * dy;
    if (dd <= 0) return 0;
    const double fd = fx * dx;
    const double root = std::sqrt(std::max(0.0, fd * fd + dd * (R * R - fx * fx)));
    const double denominator = -fd + root;
    if (denominator <= 0) return 255;
    const double t = dd / denominator;
    return Spread(int64_t(std::min(t * 256.0 + 0.5, 1e9)), spread);  // the nearest step
}

// The gradient-space start of a span (x0 * 256, y * 256) and the per-pixel steps.
struct GradientWalk {
    int64_t u, v, du, dv;
};

inline GradientWalk StartGradient(const VQRasterFillStyle& style, int32_t y, int32_t x0) {
    const VQRenderMatrix& m = style.context->fixedMatrix;
    const int64_t px = int64_t(x0) * 256 + 128, py = int64_t(y) * 256 + 128;  // pixel centres
    GradientWalk w;
    w.u = ((m.a * px) >> 16) + ((m.c * py) >> 16) + m.tx;
    w.v = ((m.b * px) >> 16) + ((m.d * py) >> 16) + m.ty;
    w.du = m.a >> 8;
    w.dv = m.b >> 8;
    return w;
}

// Texel coordinates of a bitmap span (16.16) with their steps and the footprint.
struct BitmapWalk {
    int64_t u, v, du, dv;
    int32_t fa, fd;
};

inline BitmapWalk StartBitmap(const VQRasterFillStyle& style, int32_t y, int32_t x0) {
    const VQRenderFloatMatrix& m = style.context->floatMatrix;
    VQRenderFloatPoint texel;
    m.TransformPoint(texel, VQRenderFloatPoint{float(x0), float(y)});
    constexpr double kLimit = double(int64_t(1) << 46);
    BitmapWalk w;
    w.u = ClampToInt(double(texel.x) * 65536.0, kLimit);
    w.v = ClampToInt(double(texel.y) * 65536.0, kLimit);
    w.du = ClampToInt(double(m.a) * 65536.0, double(int64_t(1) << 40));
    w.dv = ClampToInt(double(m.b) * 65536.0, double(int64_t(1) << 40));
    w.fa = int32_t(std::min(std::fabs(double(m.a)), 65536.0));
    w.fd = int32_t(std::min(std::fabs(double(m.d)), 65536.0));
    return w;
}

inline bool IsClipped(uint16_t kind) { return (kind & 0x41) == 0x41; }
inline bool IsUnsmoothed(uint16_t kind) { return (kind & 0x42) == 0x42; }

inline int64_t FloorMod(int64_t value, int64_t period) {
    const int64_t r = value % period;
    return r < 0 ? r + period : r;
}

// One texel sample at in-range 16.16 coordinates (0 <= u < width * 65536, likewise v).
inline VQPixel SampleTexel(const VQRenderBitmap& bitmap, int64_t u, int64_t v, int32_t fa, int32_t fd,
                           bool smooth) {
    const int32_t column = int32_t(u >> 16), row = int32_t(v >> 16);
    if (fa > 1 || fd > 1) {
        VQPixel out;
        bitmap.SampleArea(row, column, std::max(fa, 1), std::max(fd, 1), out);
        return out;
    }
    const int32_t width = bitmap.GetWidth(), height = bitmap.GetHeight();
    const VQPixel* top = bitmap.GetRow(row);
    if (!smooth) return top[column];
    const int32_t right = column + 1 < width ? column + 1 : column;
    const VQPixel* bottom = row + 1 < height ? bitmap.GetRow(row + 1) : top;
    const uint32_t* w = g_bilinear[(u >> 13) & 7][(v >> 13) & 7];
    auto lane = [&](uint16_t VQPixel::*l) {
        const uint32_t sum = top[column].*l * w[0] + top[right].*l * w[1] + bottom[column].*l * w[2] +
                             bottom[right].*l * w[3];
        return uint16_t(std::min<uint32_t>(sum, 0xFFFF) >> 3);
    };
    return VQPixel(lane(&VQPixel::b), lane(&VQPixel::g), lane(&VQPixel::r), lane(&VQPixel::a));
}

}  // namespace

void InitRasterTables() {
    std::lock_guard<std::mutex> lock(g_tablesLock);
    if (g_squareRoot) return;
    uint8_t* table = new uint8_t[65536];
    for (uint32_t i = 0; i < 65536; ++i) {
        uint32_t r = uint32_t(std::sqrt(double(i)));
        while (r * r > i) --r;
        while ((r + 1) * (r + 1) <= i) ++r;
        table[i] = uint8_t(r);
    }
    BuildBilinear();
    g_squareRoot = table;
}

void FreeRasterTables() {
    std::lock_guard<std::mutex> lock(g_tablesLock);
    delete[] g_squareRoot;
    g_squareRoot = nullptr;
}

void FillLinearGradientSpan(const VQRasterFillStyle& style, int32_t y, int32_t x0, int32_t x1, VQPixel* out) {
    GradientWalk w = StartGradient(style, y, x0);
    const VQPixel* ramp = style.ramp;
    const uint8_t spread = style.context->spread;
    for (int32_t x = x0; x <= x1; ++x, w.u += w.du) *out++ = ramp[LinearIndex(w.u, spread)];
}

void FillRadialGradientSpan(const VQRasterFillStyle& style, int32_t y, int32_t x0, int32_t x1, VQPixel* out) {
    EnsureTables();
    GradientWalk w = StartGradient(style, y, x0);
    const VQPixel* ramp = style.ramp;
    const uint8_t spread = style.context->spread;
    for (int32_t x = x0; x <= x1; ++x, w.u += w.du, w.v += w.dv) *out++ = ramp[RadialIndex(w.u, w.v, spread)];
}

void FillFocalGradientSpan(const VQRasterFillStyle& style, int32_t y, int32_t x0, int32_t x1, VQPixel* out) {
    GradientWalk w = StartGradient(style, y, x0);
    const VQPixel* ramp = style.ramp;
    const double focus = std::clamp(style.context->focalPoint / 256.0, -0.998, 0.998);
    for (int32_t x = x0; x <= x1; ++x, w.u += w.du, w.v += w.dv) {
        *out++ = ramp[FocalIndex(double(w.u), double(w.v), focus, style.context->spread)];
    }
}

void FillBitmapSpan(const VQRasterFillStyle& style, int32_t y, int32_t x0, int32_t x1, VQPixel* out) {
    EnsureTables();
    const VQRenderBitmap& bitmap = *style.bitmap;
    const int32_t count = x1 - x0 + 1;
    if (bitmap.IsEmpty()) {
        std::fill_n(out, count, VQPixel());
        return;
    }
    BitmapWalk w = StartBitmap(style, y, x0);
    const int64_t W = int64_t(bitmap.GetWidth()) << 16, H = int64_t(bitmap.GetHeight()) << 16;
    const bool clipped = IsClipped(style.fillKind);
    const bool smooth = !IsUnsmoothed(style.fillKind);
    VQPixel* const start = out;
    if (clipped && !(style.flags & VQRasterFillStyle::kFiltered)) {
        // Nearest texel, both coordinates clamped into the bitmap.
        if (w.dv == 0) {
            const VQPixel* row = bitmap.GetRow(int32_t(std::clamp<int64_t>(w.v, 0, H - 1) >> 16));
            for (int32_t i = 0; i < count; ++i, w.u += w.du) *out++ = row[std::clamp<int64_t>(w.u, 0, W - 1) >> 16];
        } else {
            for (int32_t i = 0; i < count; ++i, w.u += w.du, w.v += w.dv) {
                *out++ = bitmap.GetRow(int32_t(std::clamp<int64_t>(w.v, 0, H - 1) >> 16))
                             [std::clamp<int64_t>(w.u, 0, W - 1) >> 16];
            }
        }
    } else if (clipped) {
        for (int32_t i = 0; i < count; ++i, w.u += w.du, w.v += w.dv) {
            *out++ = SampleTexel(bitmap, std::clamp<int64_t>(w.u, 0, W - 1), std::clamp<int64_t>(w.v, 0, H - 1), w.fa,
                                 w.fd, smooth);
        }
    } else {
        // Repeating: wrap once per run of pixels that stays inside one tile.
        int32_t left = count;
        while (left > 0) {
            int64_t u = FloorMod(w.u, W), v = FloorMod(w.v, H);
            int64_t run = left;
            if (w.du > 0) run = std::min<int64_t>(run, (W - 1 - u) / w.du + 1);
            if (w.du < 0) run = std::min<int64_t>(run, u / -w.du + 1);
            if (w.dv > 0) run = std::min<int64_t>(run, (H - 1 - v) / w.dv + 1);
            if (w.dv < 0) run = std::min<int64_t>(run, v / -w.dv + 1);
            for (int64_t i = 0; i < run; ++i, u += w.du, v += w.dv) *out++ = SampleTexel(bitmap, u, v, w.fa, w.fd, smooth);
            w.u += w.du * run;
            w.v += w.dv * run;
            left -= int32_t(run);
        }
    }
    if (style.flags & VQRasterFillStyle::kUseColorTable) ApplyColorTable(style.context->colorTable, start, count);
}

void FillStyleSpan(const VQRasterFillStyle& style, int32_t y, int32_t x0, int32_t x1, VQPixel* out) {
    if (!style.NeedsSampling()) {
        FillPixels(out, style.colour, x1 - x0 + 1);
    } else if (style.fillKind & 0x10) {
        if (style.fillKind == VQRasterFillStyle::kKindRadialGradient) {
            FillRadialGradientSpan(style, y, x0, x1, out);
        } else if (style.fillKind == VQRasterFillStyle::kKindFocalGradient) {
            FillFocalGradientSpan(style, y, x0, x1, out);
        } else {
            FillLinearGradientSpan(style, y, x0, x1, out);
        }
    } else if (style.fillKind & 0x40) {
        FillBitmapSpan(style, y, x0, x1, out);
    } else {
        std::fill_n(out, x1 - x0 + 1, style.colour);
    }
}

VQPixel SampleGradientPoint(const VQRasterFillStyle& style, int32_t x, int32_t y) {
    VQPixel out;
    if (style.fillKind == VQRasterFillStyle::kKindRadialGradient) {
        FillRadialGradientSpan(style, y, x, x, &out);
    } else if (style.fillKind == VQRasterFillStyle::kKindFocalGradient) {
        FillFocalGradientSpan(style, y, x, x, &out);
    } else {
        FillLinearGradientSpan(style, y, x, x, &out);
    }
    return out;
}

VQPixel SampleBitmapPoint(const VQRasterFillStyle& style, int32_t x, int32_t y) {
    VQPixel out;
    FillBitmapSpan(style, y, x, x, &out);
    return out;
}

VQPixel SampleStyle(const VQRasterFillStyle& style, int32_t x, int32_t y) {
    if (!style.NeedsSampling()) return style.colour;
    if (style.fillKind & 0x10) return SampleGradientPoint(style, x, y);
    if (style.fillKind & 0x40) return SampleBitmapPoint(style, x, y);
    return style.colour;
}

void ApplyColorTable(const VQRenderColorTable& table, VQPixel* pixels, int count) {
    for (int i = 0; i < count; ++i) {
        VQPixel& p = pixels[i];
        const uint32_t a = std::min<uint32_t>(p.a, 255);
        if (!table.needsAlpha) {
            p.r = table.red[std::min<uint32_t>(p.r, 255)];
            p.g = table.green[std::min<uint32_t>(p.g, 255)];
            p.b = table.blue[std::min<uint32_t>(p.b, 255)];
            p.a = table.alpha[a];
            continue;
        }
        const uint32_t newAlpha = table.alpha[a];
        if (newAlpha == 0) {
            p = VQPixel();
            continue;
        }
        // Un-premultiply, map, premultiply by the new alpha.
        auto lane = [&](uint16_t c, const uint8_t* map) {
            const uint32_t straight = a == 0 ? 0 : std::min<uint32_t>((std::min<uint32_t>(c, 255) * 255 + a / 2) / a, 255);
            return uint16_t(VQMulDiv255(map[straight], newAlpha));
        };
        p.r = lane(p.r, table.red);
        p.g = lane(p.g, table.green);
        p.b = lane(p.b, table.blue);
        p.a = uint16_t(newAlpha);
    }
}

void VQReferenceSpans::FillBitmapSpan(const VQRasterFillStyle& style, int32_t y, int32_t x0, int32_t x1,
                                      VQPixel* out) {
    EnsureTables();
    const VQRenderBitmap& bitmap = *style.bitmap;
    const int32_t count = x1 - x0 + 1;
    if (bitmap.IsEmpty()) {
        std::fill_n(out, count, VQPixel());
        return;
    }
    const BitmapWalk w = StartBitmap(style, y, x0);
    const int64_t W = int64_t(bitmap.GetWidth()) << 16, H = int64_t(bitmap.GetHeight()) << 16;
    const bool clipped = IsClipped(style.fillKind);
    for (int32_t i = 0; i < count; ++i) {
        const int64_t u = w.u + w.du * i, v = w.v + w.dv * i;
        if (clipped && !(style.flags & VQRasterFillStyle::kFiltered)) {
            out[i] = *bitmap.GetPixelClamped(int32_t(std::clamp<int64_t>(v, -65536, H) ), int32_t(std::clamp<int64_t>(u, -65536, W)));
        } else if (clipped) {
            out[i] = SampleTexel(bitmap, std::clamp<int64_t>(u, 0, W - 1), std::clamp<int64_t>(v, 0, H - 1), w.fa, w.fd,
                                 !IsUnsmoothed(style.fillKind));
        } else {
            out[i] = SampleTexel(bitmap, FloorMod(u, W), FloorMod(v, H), w.fa, w.fd, !IsUnsmoothed(style.fillKind));
        }
    }
    if (style.flags & VQRasterFillStyle::kUseColorTable) ApplyColorTable(style.context->colorTable, out, count);
}

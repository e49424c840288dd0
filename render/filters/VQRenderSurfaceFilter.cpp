#include "render/filters/VQRenderSurfaceFilter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

#include <xmmintrin.h>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "render/filters/VQFilterCompositing.h"
#include "render/raster/VQRasterWorkers.h"
#include "render/surface/VQPixelSpans.h"
#include "render/surface/VQRenderBitmap.h"

VQ_IMPLEMENT_ABSTRACT_CLASS(VQRenderSurfaceFilter, VQObject)
VQ_IMPLEMENT_CLASS(VQRenderSurfaceFilterBlur, VQRenderSurfaceFilter, -1, VQSchemaNotSerializable)
VQ_IMPLEMENT_CLASS(VQRenderSurfaceFilterDropShadow, VQRenderSurfaceFilterBlur, -1, VQSchemaNotSerializable)
VQ_IMPLEMENT_CLASS(VQRenderSurfaceFilterGlow, VQRenderSurfaceFilterBlur, -1, VQSchemaNotSerializable)
VQ_IMPLEMENT_CLASS(VQRenderSurfaceFilterBevel, VQRenderSurfaceFilterDropShadow, -1, VQSchemaNotSerializable)
VQ_IMPLEMENT_CLASS(VQRenderSurfaceFilterGradientGlow, VQRenderSurfaceFilterBevel, -1, VQSchemaNotSerializable)
VQ_IMPLEMENT_CLASS(VQRenderSurfaceFilterGradientBevel, VQRenderSurfaceFilterGradientGlow, -1, VQSchemaNotSerializable)
VQ_IMPLEMENT_CLASS(VQRenderSurfaceFilterConvolution, VQRenderSurfaceFilter, -1, VQSchemaNotSerializable)
VQ_IMPLEMENT_CLASS(VQRenderSurfaceFilterColor, VQRenderSurfaceFilter, -1, VQSchemaNotSerializable)

namespace {

// A convolution matrix of at most this many cells is kept (the count bytes allow 255 x 255).
constexpr int kMaxConvolutionCells = 255 * 255;
// A convolution costing more than this (pixels times the cells that weigh anything) is left
// out: the object draws plainly.
constexpr int64_t kMaxConvolutionWork = int64_t(1) << 27;
// Blur amounts beyond this many pixels are treated as this many.
constexpr int32_t kMaxBlur = 1024 << 16;

inline int32_t ScaleValue(int32_t value, int32_t scale) { return int32_t((int64_t(value) * scale) >> 16); }

inline double RoundAway(double v) { return v >= 0 ? v + 0.5 : v - 0.5; }

// The pixel of a colour word's R, G, B with the word's own alpha as its opacity: colour
// lanes scaled by it as every premultiplied colour.
VQPixel FilterColour(uint32_t color) {
    VQPixel p = VQPixelFromColorWordStraight(color);
    return p;
}

int PixelCount(const VQRenderBitmap& b) { return b.GetWidth() * b.GetHeight(); }

// Runs work(first, end) over pixels 0 .. count - 1 of a picture, in runs shared out to the
// raster workers (work that treats every pixel on its own).
void ForEachPixelRun(int count, const std::function<void(int first, int end)>& work) {
    constexpr int kRun = 1 << 14;
    RunOnRasterWorkers(size_t((count + kRun - 1) / kRun), [&](size_t run) {
        const int first = int(run) * kRun;
        work(first, std::min(count, first + kRun));
    });
}

// The bitmap's own pixel passes shared out the same way.
void PixelRunsOnWorkers(int64_t count, const std::function<void(int64_t first, int64_t end)>& work) {
    ForEachPixelRun(int(count), [&](int first, int end) { work(first, end); });
}

// target.Assign(source), with the copying shared out.
bool CopyBitmap(VQRenderBitmap& target, const VQRenderBitmap& source) {
    if (source.IsEmpty() || &target == &source) return target.Assign(source);
    if (!target.Resize(source.GetWidth(), source.GetHeight())) return false;
    target.SetFlags(source.GetFlags());
    VQPixel* out = target.GetPixels();
    const VQPixel* in = source.GetPixels();
    ForEachPixelRun(PixelCount(source), [&](int first, int end) {
        std::memcpy(static_cast<void*>(out + first), in + first, size_t(end - first) * sizeof(VQPixel));
    });
    return true;
}

// Multiplies every pixel's lanes by an opacity (0..255), for filter colours that are not
// fully opaque.
void ApplyOpacity(VQRenderBitmap& bitmap, uint32_t opacity) {
    if (opacity >= 255) return;
    VQPixel* p = bitmap.GetPixels();
    ForEachPixelRun(PixelCount(bitmap), [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            p[i].b = uint16_t((p[i].b * opacity) / 255);
            p[i].g = uint16_t((p[i].g * opacity) / 255);
            p[i].r = uint16_t((p[i].r * opacity) / 255);
            p[i].a = uint16_t((p[i].a * opacity) / 255);
        }
    });
}

void Strength(VQRenderBitmap& bitmap, uint16_t strength, bool byLane) {
    if (strength == 256 || bitmap.IsEmpty()) return;
    VQPixel* p = bitmap.GetPixels();
    const uint16_t factors[4] = {strength, strength, strength, strength};
    ForEachPixelRun(PixelCount(bitmap), [&](int first, int end) {
        if (byLane) {
            ScalePixelsByLane(p + first, factors, end - first);
        } else {
            ScalePixels(p + first, strength, end - first);
        }
    });
}

}  // namespace

bool VQAnyPixelTransparent(const VQRenderBitmap& bitmap) {
    std::atomic<bool> transparent{false};
    const VQPixel* p = bitmap.GetPixels();
    ForEachPixelRun(PixelCount(bitmap), [&](int first, int end) {
        if (transparent.load(std::memory_order_relaxed)) return;
        for (int i = first; i < end; ++i) {
            if (p[i].a < 255) {
                transparent.store(true, std::memory_order_relaxed);
                return;
            }
        }
    });
    return transparent.load();
}

namespace {

// The distance in whole pixels between the first and last taps of a blur window. An even
// raw amount is taken one step lower, so 4.0 spans 3 pixels (4 taps) and 5.0 spans 4 (5
// taps). The scale to the screen stretches the span, not the amount: 10.0 drawn at twice
// the size spans 18 pixels (19 taps), not 19 (20 taps).
int32_t WindowSpan(int32_t amount, int32_t scale) {
    if (amount <= 0 || scale <= 0) return 0;
    amount = std::min(amount, kMaxBlur);
    if ((amount & 1) == 0) --amount;
    const int64_t span = (int64_t(amount >> 16) * scale) >> 16;
    return int32_t(std::min<int64_t>(span, kMaxBlur >> 16));
}

// x / d for x and d below 2^16, as a multiply by the reciprocal rounded up: exact, as the
// error it adds stays below 2^-16, less than the 1 / d that separates x / d from the next
// whole number.
struct DivideBy {
    uint64_t reciprocal;
    explicit DivideBy(uint32_t d) : reciprocal((uint64_t(1) << 32) / d + 1) {}
    uint32_t operator()(uint32_t x) const { return uint32_t((x * reciprocal) >> 32); }
};

// A blur window's four lane sums: the window's average is written out, then the window
// moves on by one pixel (the sums never go below 0).
struct WindowSums {
    uint32_t lane[4] = {0, 0, 0, 0};
    void Add(const VQPixel& p) { lane[0] += p.b, lane[1] += p.g, lane[2] += p.r, lane[3] += p.a; }
    VQPixel Average(const DivideBy& divide) const {
        return VQPixel(uint16_t(divide(std::min<uint32_t>(lane[0], 0xFFFF))), uint16_t(divide(std::min<uint32_t>(lane[1], 0xFFFF))),
                       uint16_t(divide(std::min<uint32_t>(lane[2], 0xFFFF))), uint16_t(divide(std::min<uint32_t>(lane[3], 0xFFFF))));
    }
    void Move(const VQPixel& in, const VQPixel& leaving) {
        auto step = [](uint32_t s, uint16_t add, uint16_t sub) { return s + add >= sub ? s + add - sub : 0; };
        lane[0] = step(lane[0], in.b, leaving.b);
        lane[1] = step(lane[1], in.g, leaving.g);
        lane[2] = step(lane[2], in.r, leaving.r);
        lane[3] = step(lane[3], in.a, leaving.a);
    }
};

// Columns of a blur pass are taken this many at a time, row after row, so that every read
// uses whole cache lines.
constexpr int32_t kBlurColumnRun = 64;

// One blur pass along rows (horizontal) or columns, from source into target: the average
// of span + 1 taps, from span / 2 before the pixel (rounded up) to span / 2 after it
// (rounded down); beyond the edges the edge pixel repeats. Rows (or runs of columns) are
// shared out to the raster workers.
void BlurPass(const VQRenderBitmap& source, VQRenderBitmap& target, int32_t span, bool horizontal) {
    const int32_t width = source.GetWidth(), height = source.GetHeight();
    if (span <= 0) {
        std::memcpy(static_cast<void*>(target.GetPixels()), source.GetPixels(), size_t(width) * height * sizeof(VQPixel));
        return;
    }
    const int32_t taps = span + 1;
    const int32_t first = -((span + 1) / 2);  // offset of the first tap in whole pixels
    const DivideBy divide{uint32_t(taps)};
    if (horizontal) {
        RunRowsOnRasterWorkers(height, 4, [&](int32_t firstRow, int32_t endRow) {
            for (int32_t y = firstRow; y < endRow; ++y) {
                const VQPixel* in = source.GetRow(y);
                VQPixel* out = target.GetRow(y);
                auto at = [&](int32_t x) -> const VQPixel& { return in[std::clamp(x, 0, width - 1)]; };
                WindowSums sums;
                for (int32_t t = 0; t < taps; ++t) sums.Add(at(first + t));
                for (int32_t x = 0; x < width; ++x) {
                    out[x] = sums.Average(divide);
                    sums.Move(at(x + first + taps), at(x + first));
                }
            }
        });
        return;
    }
    const size_t runs = size_t((width + kBlurColumnRun - 1) / kBlurColumnRun);
    RunOnRasterWorkers(runs, [&](size_t run) {
        const int32_t left = int32_t(run) * kBlurColumnRun, count = std::min(kBlurColumnRun, width - left);
        auto row = [&](int32_t y) { return source.GetRow(std::clamp(y, 0, height - 1)) + left; };
        WindowSums sums[kBlurColumnRun];
        for (int32_t t = 0; t < taps; ++t) {
            const VQPixel* in = row(first + t);
            for (int32_t c = 0; c < count; ++c) sums[c].Add(in[c]);
        }
        for (int32_t y = 0; y < height; ++y) {
            VQPixel* out = target.GetRow(y) + left;
            const VQPixel* in = row(y + first + taps);
            const VQPixel* leaving = row(y + first);
            for (int32_t c = 0; c < count; ++c) {
                out[c] = sums[c].Average(divide);
                sums[c].Move(in[c], leaving[c]);
            }
        }
    });
}

// Joins effect E to object O by the filter's flags: an inner effect lies over the object
// within it, an outer one beneath it, a full bevel over it; knockout keeps the effect alone
// (within the object, outside it, or everywhere). Without the composite-source flag (a
// hidden object) the object is not drawn: the effect stays alone, an inner one within the
// object, any other whole.
void Combine(VQRenderBitmap& object, VQRenderBitmap& effect, uint8_t flags, bool bevel) {
    const int count = std::min(PixelCount(object), PixelCount(effect));
    const bool inner = (flags & VQRenderSurfaceFilterDropShadow::kInner) != 0;
    const bool knockout = (flags & VQRenderSurfaceFilterDropShadow::kKnockout) != 0;
    const bool hidden = (flags & VQRenderSurfaceFilterDropShadow::kCompositeSource) == 0;
    VQFilterJoin join;
    if (bevel && (flags & VQRenderSurfaceFilterDropShadow::kOnTop)) {
        join = knockout || hidden ? VQFilterJoin::kEffectOnly : VQFilterJoin::kOver;
    } else if (inner) {
        join = knockout || hidden ? VQFilterJoin::kInside : VQFilterJoin::kAtop;
    } else if (hidden && !knockout) {
        join = VQFilterJoin::kEffectOnly;
    } else {
        join = knockout ? VQFilterJoin::kOutside : VQFilterJoin::kBehind;
    }
    ForEachPixelRun(count, [&](int first, int end) {
        VQJoinFilterEffect(object.GetPixels() + first, effect.GetPixels() + first, end - first, join);
    });
    object.SetTransparency(VQAnyPixelTransparent(object));
}

}  // namespace

void BoxBlur(VQRenderBitmap& bitmap, int passes, int32_t blurX, int32_t blurY, int32_t xScale, int32_t yScale) {
    const int32_t spanX = WindowSpan(blurX, xScale), spanY = WindowSpan(blurY, yScale);
    if ((spanX <= 0 && spanY <= 0) || bitmap.IsEmpty()) return;
    VQRenderBitmap scratch;
    if (!scratch.Resize(bitmap.GetWidth(), bitmap.GetHeight())) return;
    scratch.SetFlags(bitmap.GetFlags());
    for (int pass = 0; pass < passes; ++pass) {
        BlurPass(bitmap, scratch, spanX, true);
        BlurPass(scratch, bitmap, spanY, false);
    }
}

// Factory and records.

VQRenderSurfaceFilter* VQRenderSurfaceFilter::Create(uint8_t id) {
    switch (id) {
        case kDropShadow: return new VQRenderSurfaceFilterDropShadow;
        case kBlur: return new VQRenderSurfaceFilterBlur;
        case kGlow: return new VQRenderSurfaceFilterGlow;
        case kBevel: return new VQRenderSurfaceFilterBevel;
        case kGradientGlow: return new VQRenderSurfaceFilterGradientGlow;
        case kConvolution: return new VQRenderSurfaceFilterConvolution;
        case kColorMatrix: return new VQRenderSurfaceFilterColor;
        case kGradientBevel: return new VQRenderSurfaceFilterGradientBevel;
        default: return nullptr;
    }
}

VQRenderSurfaceFilter* VQRenderSurfaceFilter::Read(VQArchive& archive) {
    VQRenderSurfaceFilter* filter = Create(archive.ReadU8());
    if (!filter) return nullptr;
    try {
        filter->ReadRecord(archive);
    } catch (...) {
        delete filter;
        throw;
    }
    return filter;
}

void VQRenderSurfaceFilter::Write(VQArchive& archive) const {
    archive.WriteU8(m_filterId);
    WriteRecord(archive);
}

void VQRenderSurfaceFilterBlur::ReadRecord(VQArchive& archive) {
    archive.SetAlpha(true);
    blurX = archive.ReadS32();
    blurY = archive.ReadS32();
    m_flags = archive.ReadU8();
}

void VQRenderSurfaceFilterBlur::WriteRecord(VQArchive& archive) const {
    archive.SetAlpha(true);
    archive.WriteS32(blurX);
    archive.WriteS32(blurY);
    archive.WriteU8(m_flags);
}

void VQRenderSurfaceFilterDropShadow::ReadRecord(VQArchive& archive) {
    archive.SetAlpha(true);
    color = archive.ReadRGBA();
    blurX = archive.ReadS32();
    blurY = archive.ReadS32();
    angle = archive.ReadS32();
    distance = archive.ReadS32();
    strength = archive.ReadU16();
    m_flags = archive.ReadU8();
}

void VQRenderSurfaceFilterDropShadow::WriteRecord(VQArchive& archive) const {
    archive.SetAlpha(true);
    archive.WriteRGBA(color);
    archive.WriteS32(blurX);
    archive.WriteS32(blurY);
    archive.WriteS32(angle);
    archive.WriteS32(distance);
    archive.WriteU16(strength);
    archive.WriteU8(m_flags);
}

void VQRenderSurfaceFilterGlow::ReadRecord(VQArchive& archive) {
    archive.SetAlpha(true);
    color = archive.ReadRGBA();
    blurX = archive.ReadS32();
    blurY = archive.ReadS32();
    strength = archive.ReadU16();
    m_flags = archive.ReadU8();
}

void VQRenderSurfaceFilterGlow::WriteRecord(VQArchive& archive) const {
    archive.SetAlpha(true);
    archive.WriteRGBA(color);
    archive.WriteS32(blurX);
    archive.WriteS32(blurY);
    archive.WriteU16(strength);
    archive.WriteU8(m_flags);
}

void VQRenderSurfaceFilterBevel::ReadRecord(VQArchive& archive) {
    archive.SetAlpha(true);
    shadowColor = archive.ReadRGBA();
    color = archive.ReadRGBA();
    blurX = archive.ReadS32();
    blurY = archive.ReadS32();
    angle = archive.ReadS32();
    distance = archive.ReadS32();
    strength = archive.ReadU16();
    m_flags = archive.ReadU8();
}

void VQRenderSurfaceFilterBevel::WriteRecord(VQArchive& archive) const {
    archive.SetAlpha(true);
    archive.WriteRGBA(shadowColor);
    archive.WriteRGBA(color);
    archive.WriteS32(blurX);
    archive.WriteS32(blurY);
    archive.WriteS32(angle);
    archive.WriteS32(distance);
    archive.WriteU16(strength);
    archive.WriteU8(m_flags);
}

void VQRenderSurfaceFilterGradientGlow::ReadRecord(VQArchive& archive) {
    archive.SetAlpha(true);
    const int count = archive.ReadU8();
    if (count > VQFillStyleGradient::kMaxRecords) {
        VQThrowArchiveException(11, VQString(u"gradient filter: more than 15 colours"));
    }
    gradient.SetCount(count);
    for (int i = 0; i < count; ++i) gradient.SetRecordColor(i, archive.ReadRGBA());
    for (int i = 0; i < count; ++i) gradient.SetRatio(i, archive.ReadU8());
    blurX = archive.ReadS32();
    blurY = archive.ReadS32();
    angle = archive.ReadS32();
    distance = archive.ReadS32();
    strength = archive.ReadU16();
    m_flags = archive.ReadU8();
    gradient.UpdateTransparency();
    gradient.BuildRamp(gradient.GetRecordColors(), gradient.GetRamp(), true);
}

void VQRenderSurfaceFilterGradientBevel::ReadRecord(VQArchive& archive) {
    VQRenderSurfaceFilterGradientGlow::ReadRecord(archive);
    // The bevel's ramp is used before premultiplication.
    gradient.BuildRamp(gradient.GetRecordColors(), gradient.GetRamp(), false);
}

void VQRenderSurfaceFilterGradientGlow::WriteRecord(VQArchive& archive) const {
    archive.SetAlpha(true);
    archive.WriteU8(uint8_t(gradient.GetCount()));
    for (int i = 0; i < gradient.GetCount(); ++i) archive.WriteRGBA(gradient.GetRecordColor(i));
    for (int i = 0; i < gradient.GetCount(); ++i) archive.WriteU8(gradient.GetRatio(i));
    archive.WriteS32(blurX);
    archive.WriteS32(blurY);
    archive.WriteS32(angle);
    archive.WriteS32(distance);
    archive.WriteU16(strength);
    archive.WriteU8(m_flags);
}

void VQRenderSurfaceFilterConvolution::ReadRecord(VQArchive& archive) {
    archive.SetAlpha(true);
    matrixX = archive.ReadU8();
    matrixY = archive.ReadU8();
    divisor = archive.ReadFloat();
    bias = archive.ReadFloat();
    matrix.clear();
    const int cells = int(matrixX) * int(matrixY);
    // Grows with what is read: a matrix larger than the record cannot allocate more.
    for (int i = 0; i < std::min(cells, kMaxConvolutionCells); ++i) matrix.push_back(archive.ReadFloat());
    defaultColor = archive.ReadRGBA();
    m_flags = archive.ReadU8();
}

void VQRenderSurfaceFilterConvolution::WriteRecord(VQArchive& archive) const {
    archive.SetAlpha(true);
    archive.WriteU8(matrixX);
    archive.WriteU8(matrixY);
    archive.WriteFloat(divisor);
    archive.WriteFloat(bias);
    for (int i = 0; i < int(matrixX) * int(matrixY); ++i) archive.WriteFloat(size_t(i) < matrix.size() ? matrix[size_t(i)] : 0.0f);
    archive.WriteRGBA(defaultColor);
    archive.WriteU8(m_flags);
}

VQRenderSurfaceFilterColor::VQRenderSurfaceFilterColor() {
    m_filterId = kColorMatrix;
    std::fill(std::begin(m), std::end(m), 0.0f);
    m[0] = m[6] = m[12] = m[18] = 1.0f;
}

void VQRenderSurfaceFilterColor::ReadRecord(VQArchive& archive) {
    archive.SetAlpha(true);
    for (float& v : m) v = archive.ReadFloat();
}

void VQRenderSurfaceFilterColor::WriteRecord(VQArchive& archive) const {
    archive.SetAlpha(true);
    for (float v : m) archive.WriteFloat(v);
}

// Margins.

void VQRenderSurfaceFilterBlur::GrowMargin(VQPoint& margin) const {
    margin.x = std::max(margin.x, blurX == 0 ? 65536 : std::abs(blurX));
    margin.y = std::max(margin.y, blurY == 0 ? 65536 : std::abs(blurY));
}

void VQRenderSurfaceFilterDropShadow::GrowMargin(VQPoint& margin) const {
    const int64_t d = std::abs(int64_t(distance));
    auto need = [&](int32_t blur) {
        const int64_t v = d + std::abs(int64_t(blur));
        return int32_t(std::min<int64_t>(v == 0 ? 65536 : v, INT32_MAX));
    };
    margin.x = std::max(margin.x, need(blurX));
    margin.y = std::max(margin.y, need(blurY));
}

// Apply.

void VQRenderSurfaceFilterBlur::Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const {
    BoxBlur(bitmap, m_flags >> 3, blurX, blurY, xScale, yScale);
}

// The offset is distance x cos(angle) (and x sin(angle)), rounded once to whole pixels.
void VQRenderSurfaceFilterDropShadow::Offset(int32_t xScale, int32_t yScale, int32_t& dx, int32_t& dy) const {
    const double theta = angle / 65536.0;
    const double distanceX = ScaleValue(distance, xScale) / 65536.0;
    const double distanceY = ScaleValue(distance, yScale) / 65536.0;
    auto whole = [](double v) { return int32_t(std::clamp(RoundAway(v), -16384.0, 16384.0)); };
    dx = whole(std::cos(theta) * distanceX);
    dy = whole(std::sin(theta) * distanceY);
}

void VQRenderSurfaceFilterDropShadow::Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const {
    if (bitmap.IsEmpty()) return;
    int32_t dx, dy;
    Offset(xScale, yScale, dx, dy);
    VQRenderBitmap effect;
    // An inner shadow is cast by the object's edges onto its inside: the shadow of what lies
    // outside it (the inverted silhouette), shifted, and kept where the object is.
    const bool inner = (m_flags & kInner) != 0;
    const bool ok = inner ? effect.OffsetColorizeInverted(bitmap, FilterColour(color), dx, dy, PixelRunsOnWorkers)
                          : effect.OffsetColorize(bitmap, FilterColour(color), dx, dy, PixelRunsOnWorkers);
    if (!ok) return;
    BoxBlur(effect, m_flags & 0x1F, blurX, blurY, xScale, yScale);
    ApplyOpacity(effect, color & 0xFF);
    Strength(effect, strength, false);
    Combine(bitmap, effect, m_flags, false);
}

void VQRenderSurfaceFilterGlow::Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const {
    if (bitmap.IsEmpty()) return;
    VQRenderBitmap effect;
    const bool ok = (m_flags & VQRenderSurfaceFilterDropShadow::kInner)
                        ? effect.OffsetColorizeInverted(bitmap, FilterColour(color), 0, 0, PixelRunsOnWorkers)
                        : effect.OffsetColorize(bitmap, FilterColour(color), 0, 0, PixelRunsOnWorkers);
    if (!ok) return;
    BoxBlur(effect, m_flags & 0x1F, blurX, blurY, xScale, yScale);
    ApplyOpacity(effect, color & 0xFF);
    Strength(effect, strength, true);
    Combine(bitmap, effect, m_flags, false);
}

// The bevel lights the object's blurred silhouette from the angle: each pixel compares the
// silhouette one offset back along the light with the silhouette one offset ahead. Where
// the first is denser the difference (times the strength) is highlight, where the second
// is, shadow; where both agree, inside the object or far outside it, there is no effect.
void VQRenderSurfaceFilterBevel::Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const {
    if (bitmap.IsEmpty()) return;
    int32_t dx, dy;
    Offset(xScale, yScale, dx, dy);
    VQRenderBitmap silhouette, effect;
    if (!CopyBitmap(silhouette, bitmap) || !effect.Resize(bitmap.GetWidth(), bitmap.GetHeight())) return;
    BoxBlur(silhouette, m_flags & 0x0F, blurX, blurY, xScale, yScale);
    const int32_t width = bitmap.GetWidth(), height = bitmap.GetHeight();
    auto alphaAt = [&](int32_t x, int32_t y) -> int32_t {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return std::min<int32_t>(silhouette.GetRow(y)[x].a, 255);
    };
    const VQPixel light = VQPixelFromColorWordStraight(color | 0xFF);
    const VQPixel dark = VQPixelFromColorWordStraight(shadowColor | 0xFF);
    const uint32_t lightAlpha = color & 0xFF, darkAlpha = shadowColor & 0xFF;
    RunRowsOnRasterWorkers(height, 4, [&](int32_t firstRow, int32_t endRow) {
        for (int32_t y = firstRow; y < endRow; ++y) {
            VQPixel* out = effect.GetRow(y);
            for (int32_t x = 0; x < width; ++x) {
                const int32_t difference = alphaAt(x - dx, y - dy) - alphaAt(x + dx, y + dy);
                const uint32_t amount = uint32_t(std::min<int64_t>((int64_t(std::abs(difference)) * strength) >> 8, 255));
                const VQPixel& colour = difference > 0 ? light : dark;
                const uint32_t alpha = VQMulDiv255(amount, difference > 0 ? lightAlpha : darkAlpha);
                out[x] = VQPixel(uint16_t(VQMulDiv255(colour.b, alpha)), uint16_t(VQMulDiv255(colour.g, alpha)),
                                 uint16_t(VQMulDiv255(colour.r, alpha)), uint16_t(alpha));
            }
        }
    });
    Combine(bitmap, effect, m_flags, true);
}

void VQRenderSurfaceFilterGradientGlow::Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const {
    if (bitmap.IsEmpty()) return;
    int32_t dx, dy;
    Offset(xScale, yScale, dx, dy);
    VQRenderBitmap copy, effect;
    if (!CopyBitmap(copy, bitmap)) return;
    BoxBlur(copy, m_flags & 0x1F, blurX, blurY, xScale, yScale);
    Strength(copy, strength, true);
    if (!effect.OffsetThroughGradient(copy, gradient.GetRamp(), dx, dy, PixelRunsOnWorkers)) return;
    Combine(bitmap, effect, m_flags, false);
}

void VQRenderSurfaceFilterGradientBevel::Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const {
    if (bitmap.IsEmpty()) return;
    int32_t dx, dy;
    Offset(xScale, yScale, dx, dy);
    VQRenderBitmap silhouette, highlight, shadow;
    if (!silhouette.OffsetColorize(bitmap, VQPixel(255, 255, 255, 255), 0, 0, PixelRunsOnWorkers)) return;
    BoxBlur(silhouette, m_flags & 0x0F, blurX, blurY, xScale, yScale);
    Strength(silhouette, strength, true);
    if (!highlight.OffsetThroughRamp(silhouette, gradient.GetRamp(), dx, dy, false, PixelRunsOnWorkers)) return;
    if (!shadow.OffsetThroughRamp(silhouette, gradient.GetRamp(), -dx, -dy, true, PixelRunsOnWorkers)) return;
    VQPixel* lit = highlight.GetPixels();
    const VQPixel* shaded = shadow.GetPixels();
    ForEachPixelRun(PixelCount(highlight), [&](int first, int end) {
        MergeHighlightShadow(lit + first, shaded + first, end - first);
        PremultiplyPixels(lit + first, end - first);
    });
    Combine(bitmap, highlight, m_flags, true);
}

// The matrix works on straight colour: each pixel is un-premultiplied first and the
// result premultiplied by its new alpha.
void VQRenderSurfaceFilterColor::Apply(VQRenderBitmap& bitmap, int32_t, int32_t) const {
    VQPixel* pixels = bitmap.GetPixels();
    ForEachPixelRun(PixelCount(bitmap), [&](int first, int end) { ApplyToPixels(pixels + first, end - first); });
    bitmap.SetTransparency(VQAnyPixelTransparent(bitmap));
}

void VQRenderSurfaceFilterColor::ApplyToPixels(VQPixel* pixels, int count) const {
    for (int i = 0; i < count; ++i) {
        VQPixel& p = pixels[i];
        const float alpha = float(std::min<uint16_t>(p.a, 255));
        float R = 0, G = 0, B = 0;
        if (alpha > 0) {
            R = std::min(255.0f, p.r * 255.0f / alpha);
            G = std::min(255.0f, p.g * 255.0f / alpha);
            B = std::min(255.0f, p.b * 255.0f / alpha);
        }
        auto row = [&](int k) {
            const float v = m[k] * R + m[k + 1] * G + m[k + 2] * B + m[k + 3] * alpha + m[k + 4];
            return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 254.5f);
        };
        // Rounded to the nearest step.
        const uint32_t r = uint32_t(row(0) + 0.5f), g = uint32_t(row(5) + 0.5f), b = uint32_t(row(10) + 0.5f),
                       a = uint32_t(row(15) + 0.5f);
        p = VQPixel(uint16_t(b), uint16_t(g), uint16_t(r), uint16_t(a));
        PremultiplyPixel(p);
    }
}

// The SWF convolution on straight colour: each output channel is the matrix-weighted sum
// of the neighbourhood divided by the divisor plus the bias; beyond the edge the edge
// pixel repeats (clamp) or the default colour is used; preserve-alpha keeps alpha. The work
// is bounded: a matrix too large for the object leaves it as it is, drawn plainly (a
// 255 x 255 matrix over a 600 x 600 object would take minutes).
void VQRenderSurfaceFilterConvolution::Apply(VQRenderBitmap& bitmap, int32_t, int32_t) const {
    if (bitmap.IsEmpty() || matrixX == 0 || matrixY == 0 ||
        matrix.size() != size_t(matrixX) * size_t(matrixY)) {
        return;
    }
    // The cells that weigh anything, in the order they are summed.
    struct Tap {
        int32_t i, j;
        float weight;
    };
    std::vector<Tap> taps;
    for (int32_t j = 0; j < matrixY; ++j) {
        for (int32_t i = 0; i < matrixX; ++i) {
            const float w = matrix[size_t(j) * matrixX + size_t(i)];
            if (w != 0) taps.push_back({i, j, w});
        }
    }
    const int32_t width = bitmap.GetWidth(), height = bitmap.GetHeight();
    if (int64_t(width) * height * int64_t(taps.size()) > kMaxConvolutionWork) return;
    VQRenderBitmap source;
    if (!CopyBitmap(source, bitmap)) return;
    const float scale = divisor == 0 ? 1.0f : 1.0f / divisor;
    const bool clamp = (m_flags & kClamp) != 0;
    const bool preserveAlpha = (m_flags & kPreserveAlpha) != 0;
    const float fallback[4] = {float((defaultColor >> 8) & 0xFF), float((defaultColor >> 16) & 0xFF),
                               float(defaultColor >> 24), float(defaultColor & 0xFF)};
    auto straight = [](const VQPixel& p, float* out) {
        const float a = float(std::min<uint16_t>(p.a, 255));
        const float f = a > 0 ? 255.0f / a : 0.0f;
        out[0] = std::min(255.0f, p.b * f);
        out[1] = std::min(255.0f, p.g * f);
        out[2] = std::min(255.0f, p.r * f);
        out[3] = a;
    };
    const int32_t cx = matrixX / 2, cy = matrixY / 2;
    const int32_t columns = width + matrixX - 1;
    RunRowsOnRasterWorkers(height, std::max<int32_t>(4, matrixY), [&](int32_t firstRow, int32_t endRow) {
        // The source rows this run reads, as straight colour, with the columns and rows
        // beyond the edges filled in: buffer (column c, row r) holds source (c - cx,
        // firstRow - cy + r).
        const int32_t rows = endRow - firstRow + matrixY - 1;
        std::vector<float> buffer(size_t(rows) * size_t(columns) * 4);
        for (int32_t r = 0; r < rows; ++r) {
            const int32_t sy = firstRow - cy + r;
            for (int32_t c = 0; c < columns; ++c) {
                const int32_t sx = c - cx;
                float* out = &buffer[(size_t(r) * size_t(columns) + size_t(c)) * 4];
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) {
                    if (!clamp) {
                        std::copy_n(fallback, 4, out);
                        continue;
                    }
                    straight(source.GetRow(std::clamp(sy, 0, height - 1))[std::clamp(sx, 0, width - 1)], out);
                } else {
                    straight(source.GetRow(sy)[sx], out);
                }
            }
        }
        for (int32_t y = firstRow; y < endRow; ++y) {
            VQPixel* row = bitmap.GetRow(y);
            for (int32_t x = 0; x < width; ++x) {
                __m128 sum = _mm_setzero_ps();
                for (const Tap& tap : taps) {
                    const float* c = &buffer[(size_t(y - firstRow + tap.j) * size_t(columns) + size_t(x + tap.i)) * 4];
                    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(tap.weight), _mm_loadu_ps(c)));
                }
                float total[4];
                _mm_storeu_ps(total, sum);
                float out[4];
                for (int k = 0; k < 4; ++k) {
                    const float v = total[k] * scale + bias;
                    out[k] = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 255.0f);
                }
                if (preserveAlpha) out[3] = float(std::min<uint16_t>(source.GetRow(y)[x].a, 255));
                VQPixel p{uint16_t(out[0]), uint16_t(out[1]), uint16_t(out[2]), uint16_t(out[3])};
                PremultiplyPixel(p);
                row[x] = p;
            }
        }
    });
    bitmap.SetTransparency(VQAnyPixelTransparent(bitmap));
}

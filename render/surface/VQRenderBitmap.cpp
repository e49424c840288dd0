/*
 * Manages one aligned block of pixels per bitmap and builds new pictures in it by copying,
 * cropping, averaging or shifting. Assign, CopyRect and ShiftedMap size the bitmap through Resize,
 * which reuses the block while its capacity is enough, and then write the pixels and flags. An
 * empty bitmap is one with a null pixel pointer and sizes of 0; its flags outlive Free. The four
 * Offset helpers share ShiftedMap, which moves the pixels and hands each to a recolouring step, in
 * one pass or in runs that may go to several threads.
 */
#include "render/surface/VQRenderBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

VQPixel* AllocatePixels(int64_t count) {
    // 16-byte aligned so that two-pixel vector steps can use aligned loads.
    const size_t bytes = size_t(count) * sizeof(VQPixel);
    // The size is rounded up because aligned_alloc wants a multiple of the alignment: 24 bytes
    // become 32. The block is released with std::free, and a failed allocation returns null.
    return static_cast<VQPixel*>(std::aligned_alloc(16, (bytes + 15) & ~size_t(15)));
}

}  // namespace

VQRenderBitmap::~VQRenderBitmap() { Free(); }

bool VQRenderBitmap::IsSizeAllowed(int64_t width, int64_t height) {
    // The sides are checked before the product, so the 64-bit multiplication cannot overflow. A
    // size of 16384 x 1024 is exactly at the pixel limit and passes; 16384 x 1025 does not.
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// Clearing the whole capacity also covers pixels that a later Resize may bring back into use
// without reallocating. The transparency flag is left as it was.
void VQRenderBitmap::Clear() {
    if (m_pixels) std::memset(static_cast<void*>(m_pixels), 0, size_t(m_capacity) * sizeof(VQPixel));
}

void VQRenderBitmap::Fill(const VQPixel& value) {
    if (m_pixels) std::fill_n(m_pixels, int64_t(m_width) * m_height, value);
    SetTransparency(value.a < 255);
}

// Zeroing the capacity along with the pointer makes the next Resize allocate afresh. The flags are
// not touched.
void VQRenderBitmap::Free() {
    std::free(m_pixels);
    m_pixels = nullptr;
    m_width = m_height = m_capacity = 0;
}

bool VQRenderBitmap::Resize(int32_t width, int32_t height, const VQPixel* fill) {
    if (width < 1 || height < 1) {
        Free();
        // An empty result counts as success here, so a caller that goes on to use the pixels must
        // check IsEmpty as well as the return value.
        return true;
    }
    if (!IsSizeAllowed(width, height)) {
        Free();
        return false;
    }
    const int64_t count = int64_t(width) * height;
    if (m_capacity < count || !m_pixels) {
        // The old block goes before the new one is requested, so the two are not held at once, and
        // a failure leaves the bitmap empty. Without a fill the new pixels are uninitialised and
        // the caller has to write them.
        Free();
        m_pixels = AllocatePixels(count);
        if (!m_pixels) return false;
        // The sizes must be set before Fill, which takes its pixel count from them.
        m_width = width;
        m_height = height;
        m_capacity = int32_t(count);
        if (fill) Fill(*fill);
        return true;
    }
    // The pixels keep their linear order, not their positions: after going from 4 x 2 to 2 x 4,
    // the pixel at column 2 of row 0 is at column 0 of row 1. A fill value is not used on this
    // path.
    m_width = width;
    m_height = height;
    return true;
}

bool VQRenderBitmap::Assign(const VQRenderBitmap& other) {
    // Besides saving work, this keeps memcpy from being given the same range as source and target.
    if (&other == this) return true;
    if (other.IsEmpty()) {
        Free();
        m_flags = other.m_flags;
        return true;
    }
    if (!Resize(other.m_width, other.m_height)) return false;
    m_flags = other.m_flags;
    std::memcpy(static_cast<void*>(m_pixels), other.m_pixels, size_t(m_width) * size_t(m_height) * sizeof(VQPixel));
    return true;
}

const VQPixel* VQRenderBitmap::GetPixelClamped(int32_t row, int32_t column) const {
    // Coordinates are 16.16 fixed point: 0x28000 is 2.5 and picks row 2. An empty bitmap would
    // give the clamp an upper bound of -1, below its lower bound, which std::clamp does not allow.
    const int32_t y = std::clamp(row >> 16, 0, m_height - 1);
    const int32_t x = std::clamp(column >> 16, 0, m_width - 1);
    return m_pixels + int64_t(y) * m_width + x;
}

// Row and column are whole pixels here, unlike in GetPixelClamped. Positions outside the bitmap
// are clamped, so edge pixels count more than once.
void VQRenderBitmap::SampleArea(int32_t row, int32_t column, int32_t boxWidth, int32_t boxHeight,
                                VQPixel& out) const {
    out = VQPixel();
    if (!m_pixels) return;
    // With a negative size raised to 0 both loops still visit the centre, so the count is at least
    // 1 when it divides below.
    boxWidth = std::max(boxWidth, 0);
    boxHeight = std::max(boxHeight, 0);
    // Wide boxes are sampled sparsely to bound the work: a width of 10 steps by 1 from -5 to 5 and
    // takes 11 samples, a width of 11 steps by 2 and takes 6.
    const int32_t columnStep = boxWidth >= 11 ? std::max(boxWidth / 5, 1) : 1;
    const int32_t rowStep = boxHeight >= 11 ? std::max(boxHeight / 5, 1) : 1;
    uint32_t sum[4] = {0, 0, 0, 0};
    uint32_t count = 0;
    // The bounds are 64-bit so that a centre near the 32-bit limits plus half a box cannot
    // overflow.
    for (int64_t y = int64_t(row) - boxHeight / 2; y <= int64_t(row) + boxHeight / 2; y += rowStep) {
        const int64_t cy = std::clamp<int64_t>(y, 0, m_height - 1);
        const VQPixel* line = m_pixels + cy * m_width;
        for (int64_t x = int64_t(column) - boxWidth / 2; x <= int64_t(column) + boxWidth / 2; x += columnStep) {
            const VQPixel& p = line[std::clamp<int64_t>(x, 0, m_width - 1)];
            sum[0] += p.b;
            sum[1] += p.g;
            sum[2] += p.r;
            sum[3] += p.a;
            ++count;
        }
    }
    // The lanes are summed saturating at 16 bits, as the averaging loop always has.
    out.b = uint16_t(std::min<uint32_t>(sum[0], 0xFFFF) / count);
    out.g = uint16_t(std::min<uint32_t>(sum[1], 0xFFFF) / count);
    out.r = uint16_t(std::min<uint32_t>(sum[2], 0xFFFF) / count);
    out.a = uint16_t(std::min<uint32_t>(sum[3], 0xFFFF) / count);
}

bool VQRenderBitmap::CopyRect(const VQRenderBitmap& source, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {
    // Clipping comes first, so the size given to Resize and the row addresses below lie within the
    // source. The source must be another bitmap, because Resize changes this one's width before
    // the rows are read.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, source.m_width);
    bottom = std::min(bottom, source.m_height);
    if (right <= left || bottom <= top || source.IsEmpty()) {
        Free();
        return false;
    }
    if (!Resize(right - left, bottom - top)) return false;
    bool transparent = false;
    for (int32_t y = 0; y < m_height; ++y) {
        const VQPixel* from = source.GetRow(top + y) + left;
        VQPixel* to = GetRow(y);
        std::memcpy(static_cast<void*>(to), from, size_t(m_width) * sizeof(VQPixel));
        // The scan stops at the first pixel that is not opaque, while the rows go on being copied.
        for (int32_t x = 0; x < m_width && !transparent; ++x) transparent = to[x].a < 255;
    }
    SetTransparency(transparent);
    return true;
}

void VQRenderBitmap::UpdateTransparency() {
    const int64_t count = int64_t(m_width) * m_height;
    bool transparent = false;
    // Ends at the first pixel below 255. An empty bitmap has a count of 0, so no pixel is read and
    // the flag is turned off.
    for (int64_t i = 0; i < count && !transparent; ++i) transparent = m_pixels[i].a < 255;
    SetTransparency(transparent);
}

template <class Recolour>
bool VQRenderBitmap::ShiftedMap(const VQRenderBitmap& source, int32_t dx, int32_t dy, const PixelRuns& runs,
                                Recolour recolour) {
    if (source.IsEmpty()) {
        Free();
        return false;
    }
    const bool transparent = source.HasTransparency();
    if ((m_width != source.m_width || m_height != source.m_height || !m_pixels) &&
        !Resize(source.m_width, source.m_height)) {
        return false;
    }
    const int64_t width = m_width, height = m_height, total = width * height;
    // With width 10, dx = 2 and dy = 1, k is 12: output pixel (5, 3) at index 35 reads index 23,
    // which is (3, 2). The source is read while the output is written, so for a shift it must be
    // another bitmap.
    const int64_t k = int64_t(dx) + int64_t(dy) * width;  // source pixel i - k, where it lies in the row
    const VQPixel* in = source.m_pixels;
    VQPixel* out = m_pixels;
    // Row by row: a pixel whose source lies beyond any edge is clear (a shift never wraps
    // into the neighbouring row, which would bring the far edge's content in).
    auto work = [&](int64_t first, int64_t end) {
        // A run may begin or end in the middle of a row, so each turn handles only the part of one
        // row that lies inside it. Runs write separate indexes and only read the source, so they
        // can go at the same time.
        for (int64_t i = first; i < end;) {
            const int64_t y = i / width, x = i - y * width;
            const int64_t rowEnd = std::min(end, i + (width - x));
            const int64_t sourceY = y - dy;
            // Both start at the end of the row part, so when the source row is outside the picture
            // the first loop below clears all of it.
            int64_t from = rowEnd, to = rowEnd;  // the part of the row with a source pixel
            if (sourceY >= 0 && sourceY < height) {
                // For a whole row of width 10, dx = 3 clears columns 0 to 2 and copies into 3 to
                // 9; dx = -3 copies into 0 to 6 and clears the last three.
                from = i + std::clamp<int64_t>(int64_t(dx) - x, 0, rowEnd - i);
                to = i + std::clamp<int64_t>(width + dx - x, 0, rowEnd - i);
            }
            // The assignment yields the stored pixel, which recolour then edits in place. Cleared
            // pixels pass through it too, which OffsetColorizeInverted depends on to colour the
            // area beyond the source.
            for (; i < from; ++i) recolour(out[i] = VQPixel());
            for (; i < to; ++i) recolour(out[i] = in[i - k]);
            for (; i < rowEnd; ++i) recolour(out[i] = VQPixel());
        }
    };
    if (runs) {
        runs(total, work);
    } else {
        work(0, total);
    }
    SetTransparency(transparent);
    return true;
}

bool VQRenderBitmap::OffsetColorize(const VQRenderBitmap& source, const VQPixel& colour, int32_t dx, int32_t dy,
                                    const PixelRuns& runs) {
    return ShiftedMap(source, dx, dy, runs, [&](VQPixel& p) {
        // The shifted pixel's alpha serves as coverage and is kept; the alpha of the colour
        // argument is not read. A colour lane of 200 at alpha 128 becomes 100.
        const uint32_t a = p.a;
        if (a == 0) return;
        p.b = uint16_t(VQMulDiv255(colour.b, a));
        p.g = uint16_t(VQMulDiv255(colour.g, a));
        p.r = uint16_t(VQMulDiv255(colour.r, a));
    });
}

bool VQRenderBitmap::OffsetColorizeInverted(const VQRenderBitmap& source, const VQPixel& colour, int32_t dx,
                                            int32_t dy, const PixelRuns& runs) {
    return ShiftedMap(source, dx, dy, runs, [&](VQPixel& p) {
        // Pixels shifted in from beyond an edge have alpha 0, so they get inverse 255 and the full
        // colour.
        const uint32_t inverse = 255 - std::min<uint32_t>(p.a, 255);
        // Where the source is opaque the result is clear in every lane (colour premultiplied
        // by alpha 0), so that no trace of the source's colour is left.
        p.a = uint16_t(inverse);
        p.b = uint16_t(VQMulDiv255(colour.b, inverse));
        p.g = uint16_t(VQMulDiv255(colour.g, inverse));
        p.r = uint16_t(VQMulDiv255(colour.r, inverse));
    });
}

bool VQRenderBitmap::OffsetThroughGradient(const VQRenderBitmap& source, const VQPixel* ramp, int32_t dx,
                                           int32_t dy, const PixelRuns& runs) {
    return ShiftedMap(source, dx, dy, runs, [&](VQPixel& p) {
        // The whole pixel is replaced, alpha included, so the ramp sets the final opacity. Clear
        // pixels skip the ramp, and entry 0 is not used.
        if (p.a != 0) p = ramp[std::min<uint32_t>(p.a, 255)];
    });
}

bool VQRenderBitmap::OffsetThroughRamp(const VQRenderBitmap& source, const VQPixel* ramp, int32_t dx, int32_t dy,
                                       bool upperHalf, const PixelRuns& runs) {
    return ShiftedMap(source, dx, dy, runs, [&](VQPixel& p) {
        // Saved because the ramp entry overwrites the alpha, which is put back at the end.
        const uint16_t a = p.a;
        if (a == 0) return;
        // Halving lets one 256-entry ramp hold two sets of 128: alpha 200 picks entry 100, or 228
        // for the upper half, and 255 picks 127 or 255.
        const uint32_t index = std::min<uint32_t>(a, 255) / 2 + (upperHalf ? 128 : 0);
        p = ramp[index];
        p.a = a;
    });
}

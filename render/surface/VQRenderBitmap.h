#pragma once
// VQRenderBitmap: the engine's off-screen raster image. Width x height premultiplied
// pixels (VQRenderPixel.h), row 0 at the top, 16-byte aligned. Decoded bitmap
// characters, video frames, the rasterizer's off-screen target and the scratch images of
// the surface filters are all of this kind.
//
// A bitmap is never shared between threads except read-only (a bitmap fill sampled by
// several raster workers at once).

#include <cstdint>
#include <functional>

#include "render/surface/VQRenderPixel.h"

class VQMemoryDIB;

class VQRenderBitmap {
public:
    enum Flags : uint16_t {
        kFiltered = 1,         // sample with filtering (bilinear or averaged)
        kHasTransparency = 2,  // some pixel has alpha below 255
    };

    // Limits on any one bitmap: a side of at most kMaxSide pixels and at most kMaxPixels
    // pixels in all, checked before anything is allocated.
    static constexpr int32_t kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t(1) << 24;

    VQRenderBitmap() = default;
    VQRenderBitmap(const VQMemoryDIB* dib, bool flip, bool premultiply, bool invertAlpha);
    virtual ~VQRenderBitmap();
    VQRenderBitmap(const VQRenderBitmap&) = delete;
    VQRenderBitmap& operator=(const VQRenderBitmap&) = delete;

    VQPixel* GetPixels() { return m_pixels; }
    const VQPixel* GetPixels() const { return m_pixels; }
    VQPixel* GetRow(int32_t row) { return m_pixels + int64_t(row) * m_width; }
    const VQPixel* GetRow(int32_t row) const { return m_pixels + int64_t(row) * m_width; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_pixels == nullptr; }

    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    bool HasTransparency() const { return (m_flags & kHasTransparency) != 0; }
    void SetTransparency(bool on) { SetFlag(kHasTransparency, on); }
    bool IsFiltered() const { return (m_flags & kFiltered) != 0; }
    void SetFiltered(bool on) { SetFlag(kFiltered, on); }

    // Sets every byte of the whole capacity to 0.
    void Clear();
    // Stores the value in every pixel; has-transparency follows the value's alpha.
    void Fill(const VQPixel& value);
    void Free();
    // A width or height below 1 frees. A capacity below width x height reallocates
    // (filling with *fill when given); otherwise only the sizes change and the contents
    // stay. Returns false, leaving the bitmap empty, when the size is beyond the limits
    // or the allocation fails.
    bool Resize(int32_t width, int32_t height, const VQPixel* fill = nullptr);
    // Becomes a copy of the other's size, flags and pixels.
    bool Assign(const VQRenderBitmap& other);

    // Address of the pixel at (row >> 16, column >> 16), each clamped into the bitmap.
    // The bitmap must not be empty.
    const VQPixel* GetPixelClamped(int32_t row, int32_t column) const;
    // Average of the pixels in a box around (row, column); all lanes 0 when empty.
    void SampleArea(int32_t row, int32_t column, int32_t boxWidth, int32_t boxHeight, VQPixel& out) const;
    // Becomes the block (left, top)-(right, bottom) of the source, clipped to the source;
    // has-transparency is set exactly when a copied pixel has alpha below 255.
    bool CopyRect(const VQRenderBitmap& source, int32_t left, int32_t top, int32_t right, int32_t bottom);

    // Becomes the picture of a 24- or 32-bit DIB, upright (the first row is the picture's
    // top row; with flip the picture is turned upside down). 32-bit alpha is taken as
    // stored (255 - a with invertAlpha) and, with premultiply, multiplied into the colour.
    // Other depths give a bitmap of the DIB's size with its pixels left clear.
    bool LoadFromDIB(const VQMemoryDIB* dib, bool flip, bool premultiply, bool invertAlpha);

    // Runs work(first, end) over the pixel indexes 0 .. count - 1 in runs that cover each
    // index once, on whatever threads it likes (the filters share them out to the raster
    // workers). Empty: all at once on the calling thread.
    using PixelRuns = std::function<void(int64_t count, const std::function<void(int64_t first, int64_t end)>& work)>;

    // The shadow, glow and bevel helpers: a copy of the source shifted by dx, dy pixels
    // (what comes in from beyond an edge is clear), then recoloured, pixel by pixel in the
    // runs given.
    // Pixels of alpha a != 0 get colour lane * a >> 8 and keep a.
    bool OffsetColorize(const VQRenderBitmap& source, const VQPixel& colour, int32_t dx, int32_t dy,
                        const PixelRuns& runs = {});
    // Every pixel gets alpha 255 - a and colour lane * (255 - a) / 255 (clear where a = 255).
    bool OffsetColorizeInverted(const VQRenderBitmap& source, const VQPixel& colour, int32_t dx, int32_t dy,
                                const PixelRuns& runs = {});
    // Pixels of alpha a != 0 become ramp entry a (a 256-entry ramp).
    bool OffsetThroughGradient(const VQRenderBitmap& source, const VQPixel* ramp, int32_t dx, int32_t dy,
                               const PixelRuns& runs = {});
    // Pixels of alpha a != 0 take entry a / 2 (128 + a / 2 for the upper half) and keep a.
    bool OffsetThroughRamp(const VQRenderBitmap& source, const VQPixel* ramp, int32_t dx, int32_t dy, bool upperHalf,
                           const PixelRuns& runs = {});

    // Whether the size is within the limits above.
    static bool IsSizeAllowed(int64_t width, int64_t height);

private:
    void SetFlag(uint16_t flag, bool on) { m_flags = on ? uint16_t(m_flags | flag) : uint16_t(m_flags & ~flag); }
    // This bitmap sized as the source, then every pixel (x, y) set to the source's pixel
    // (x - dx, y - dy) (clear where there is none) passed through recolour.
    template <class Recolour>
    bool ShiftedMap(const VQRenderBitmap& source, int32_t dx, int32_t dy, const PixelRuns& runs, Recolour recolour);
    void UpdateTransparency();

    VQPixel* m_pixels = nullptr;
    uint16_t m_flags = 0;
    int32_t m_height = 0;
    int32_t m_width = 0;
    int32_t m_capacity = 0;
};

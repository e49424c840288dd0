#pragma once
// VQDibCanvas: the few drawing operations the act map and the timeline paint with, into
// a 32-bit VQMemoryDIB (rows from the top, lowest byte blue): rectangles filled, blended
// with a constant alpha, framed, pictures copied and coverage masks (glyphs) laid on,
// everything clipped to the image and to the clip rectangle when one is set.
// The windows show the finished picture; the benchmarks and tests read it without a
// display. Colours are COLORREF values (red in the lowest byte).

#include <cstdint>

#include "foundation/geometry/VQRect.h"

class VQMemoryDIB;

class VQDibCanvas {
public:
    explicit VQDibCanvas(VQMemoryDIB& target);

    int32_t Width() const;
    int32_t Height() const;
    // What the drawing below reaches: the image and this rectangle (until ResetClip).
    // Fill and Blit keep to the image alone.
    void SetClip(const VQRect& clip);
    // Narrows the clip rectangle (sets it when there is none).
    void IntersectClip(const VQRect& clip);
    void ResetClip() { m_hasClip = false; }
    void Fill(uint32_t colorRef);
    void FillRect(const VQRect& rect, uint32_t colorRef);
    // colour x alpha + pixel x (255 - alpha), / 255.
    void BlendRect(const VQRect& rect, uint32_t colorRef, uint8_t alpha);
    void FrameRect(const VQRect& rect, uint32_t colorRef);
    // A vertical gradient over the whole rectangle (what the image shows of it): row y
    // takes top + (bottom - top) * (y - rect.top) / height per channel, truncated.
    void GradientRect(const VQRect& rect, uint32_t topColorRef, uint32_t bottomColorRef);
    // A triangle pointing right inside the rectangle (the chevron between acts).
    void FillChevron(const VQRect& rect, uint32_t colorRef);
    void Blit(const VQMemoryDIB& picture, int32_t x, int32_t y);
    // The picture laid over the image at (x, y), each of its columns with its own constant
    // alpha (columnAlpha holds one per column of the picture), as BlendRect blends.
    void BlendPicture(const VQMemoryDIB& picture, int32_t x, int32_t y, const uint8_t* columnAlpha);
    // A colour laid on through a mask of width x height coverage values (0 leaves the
    // pixel, 255 puts the colour), its top-left at (x, y).
    void BlendMask(const uint8_t* coverage, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t colorRef);
    // The pixel as a COLORREF (for tests).
    uint32_t PixelAt(int32_t x, int32_t y) const;

private:
    // The rectangle clipped to the image; false when nothing of it is inside.
    bool Clip(const VQRect& rect, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    VQMemoryDIB& m_target;
    VQRect m_clip;
    bool m_hasClip = false;
};

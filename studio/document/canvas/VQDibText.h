#pragma once
// VQDibText: one line of interface text drawn into a VQDibCanvas in one of the four
// styles of the interface font (regular, bold, italic, bold italic), anti-aliased by
// FreeType from the sans-serif face fontconfig gives. The same text gives the same pixels
// in a window and in a picture drawn without a display.

#include <cstdint>
#include <string_view>

#include "foundation/fonts/VQInterfaceFace.h"
#include "foundation/geometry/VQRect.h"

class VQDibCanvas;

class VQDibText {
public:
    enum class Style { kRegular, kBold, kItalic, kBoldItalic };
    // The characters' size in pixels of the interface font (a line of its bold text is
    // 13 pixels high, the timeline's rows 17).
    static constexpr int32_t kPixelSize = 11;

    // The face of a style, opened on first use; without one, texts measure 0 and draw
    // nothing. User-interface thread only.
    static VQDibText& Get(Style style);
    VQDibText(const VQDibText&) = delete;
    VQDibText& operator=(const VQDibText&) = delete;

    bool HasFace() const { return m_face.HasFace(); }
    // The advance of a line of text in pixels.
    int32_t Measure(std::u16string_view text);
    // The height of a line (ascent + descent).
    int32_t LineHeight() const { return m_face.LineHeight(); }
    // Draws one line with its top at y, clipped to clip (and to the canvas's own clip).
    void Draw(VQDibCanvas& canvas, int32_t x, int32_t y, std::u16string_view text, uint32_t colorRef,
              const VQRect& clip);

private:
    explicit VQDibText(Style style);
    VQInterfaceFace m_face;
};

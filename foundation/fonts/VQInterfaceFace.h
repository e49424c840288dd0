#pragma once
// VQInterfaceFace: a face of the interface font at one pixel size, found through a
// fontconfig pattern and rendered anti-aliased by FreeType, its glyphs' coverages kept
// once made. The interface's text painters draw from it, so one text gives the same
// pixels in a window and in a picture drawn without a display. A face is used by one
// thread at a time; opening and closing it take the font engine's lock.

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

class VQInterfaceFace {
public:
    // A glyph as drawn: its coverage (width x height bytes, 0..255) and where it sits
    // against the pen on the baseline.
    struct Glyph {
        int32_t left = 0, top = 0, width = 0, height = 0, advance = 0;
        std::vector<uint8_t> coverage;
    };

    // pattern is a fontconfig name ("DejaVu Sans:weight=bold"). Without a matching
    // face, HasFace() is false: texts measure 0 and have no glyphs to draw.
    VQInterfaceFace(const char* pattern, int32_t pixelSize);
    ~VQInterfaceFace();
    VQInterfaceFace(const VQInterfaceFace&) = delete;
    VQInterfaceFace& operator=(const VQInterfaceFace&) = delete;

    bool HasFace() const { return m_face != nullptr; }
    int32_t Ascent() const { return m_ascent; }
    // The height of a line (ascent + descent).
    int32_t LineHeight() const { return m_lineHeight; }

    const Glyph& GlyphOf(uint32_t code);
    // The advance of a line of code points in pixels.
    int32_t Measure(const std::vector<uint32_t>& codes);

    // Calls draw(glyph, left, top) for each glyph of a line whose top is at y, left to
    // right, with the glyph's top-left corner in the target's pixels; stops once the pen
    // reaches stopX.
    template <class DrawGlyph>
    void Lay(const std::vector<uint32_t>& codes, int32_t x, int32_t y, int32_t stopX, DrawGlyph&& draw) {
        if (!m_face) return;
        int64_t pen = x;
        const int64_t baseline = int64_t(y) + m_ascent;
        for (uint32_t code : codes) {
            if (pen >= stopX) break;
            const Glyph& glyph = GlyphOf(code);
            if (!glyph.coverage.empty()) draw(glyph, int32_t(pen + glyph.left), int32_t(baseline - glyph.top));
            pen += glyph.advance;
        }
    }

    // The code points of UTF-16 text; a lone surrogate stands for U+FFFD.
    static std::vector<uint32_t> CodePoints(std::u16string_view text);

private:
    void* m_face = nullptr;  // the engine's face (FT_Face)
    std::map<uint32_t, Glyph> m_glyphs;
    int32_t m_lineHeight = 13;
    int32_t m_ascent = 10;
};

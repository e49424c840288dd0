/*
 * Measures and draws single-line ribbon labels with one shared face. Both paths first strip the
 * mnemonic marks through the same helper, so a measured width belongs to the glyphs that are
 * drawn. Drawing lets the face place the glyphs and blends their coverage into the surface pixel
 * by pixel, inside the clip.
 */
#include "studio/shell/ribbon/VQRibbonText.h"

#include <vector>

#include "foundation/text/VQCodePage.h"

namespace {

// The code points of UTF-8 text without the "&" that marks a mnemonic ("&&" is one "&").
std::vector<uint32_t> RibbonCodePoints(const std::string& text) {
    const std::vector<uint32_t> all = VQInterfaceFace::CodePoints(VQUtf8ToUtf16(text));
    std::vector<uint32_t> codes;
    codes.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '&') {
            // For a pair, the step moves to the second "&", which is then kept. "&Open" gives
            // "Open", "A && B" gives "A & B", and a lone "&" at the end is dropped.
            if (i + 1 < all.size() && all[i + 1] == '&') ++i;
            else continue;
        }
        codes.push_back(all[i]);
    }
    return codes;
}

}  // namespace

VQRibbonText& VQRibbonText::Get() {
    static VQRibbonText text;
    return text;
}

// The face that fontconfig gives for the ribbon's sans-serif family.
VQRibbonText::VQRibbonText() : m_face("DejaVu Sans:style=Book", kPixelSize) {}

int32_t VQRibbonText::Measure(const std::string& text) { return m_face.Measure(RibbonCodePoints(text)); }

void VQRibbonText::Draw(VQLookSurface& surface, int32_t x, int32_t y, const std::string& text, uint32_t rgb,
                        const VQRect& clip) {
    // The pixel tests below use these bounds instead of the caller's rectangle, since PixelRef is
    // called with no further check.
    const VQRect bounds = surface.Clip(clip);
    // Glyphs past the clip's right edge are laid too (a glyph may reach left of its pen).
    m_face.Lay(RibbonCodePoints(text), x, y, INT32_MAX,
               [&](const VQInterfaceFace::Glyph& glyph, int32_t left, int32_t top) {
                   for (int32_t gy = 0; gy < glyph.height; ++gy) {
                       const int32_t sy = top + gy;
                       if (sy < bounds.top || sy >= bounds.bottom) continue;
                       for (int32_t gx = 0; gx < glyph.width; ++gx) {
                           const int32_t sx = left + gx;
                           if (sx < bounds.left || sx >= bounds.right) continue;
                           // Coverage is stored row by row without padding: in a glyph 5 wide, row
                           // 2, column 3 is entry 13.
                           const uint32_t alpha = glyph.coverage[size_t(gy) * size_t(glyph.width) + size_t(gx)];
                           if (alpha == 0) continue;
                           uint32_t& out = surface.PixelRef(sx, sy);
                           uint32_t mixed = 0;
                           // Shifts 0, 8 and 16 blend blue, green and red separately, so no
                           // channel carries into the next.
                           for (int shift = 0; shift <= 16; shift += 8)
                               mixed |= VQBlendChannel((rgb >> shift) & 0xFF, (out >> shift) & 0xFF, alpha) << shift;
                           // A touched pixel becomes fully opaque whatever its alpha was before.
                           out = 0xFF000000u | mixed;
                       }
                   }
               });
}

#include "studio/document/canvas/VQDibText.h"

#include "studio/document/canvas/VQDibCanvas.h"

namespace {

const char* PatternOf(VQDibText::Style style) {
    switch (style) {
    case VQDibText::Style::kBold: return "DejaVu Sans:weight=bold";
    case VQDibText::Style::kItalic: return "DejaVu Sans:slant=italic";
    case VQDibText::Style::kBoldItalic: return "DejaVu Sans:weight=bold:slant=italic";
    default: return "DejaVu Sans:style=Book";
    }
}

}  // namespace

VQDibText& VQDibText::Get(Style style) {
    static VQDibText regular(Style::kRegular), bold(Style::kBold), italic(Style::kItalic),
        boldItalic(Style::kBoldItalic);
    switch (style) {
    case Style::kBold: return bold;
    case Style::kItalic: return italic;
    case Style::kBoldItalic: return boldItalic;
    default: return regular;
    }
}

VQDibText::VQDibText(Style style) : m_face(PatternOf(style), kPixelSize) {}

int32_t VQDibText::Measure(std::u16string_view text) { return m_face.Measure(VQInterfaceFace::CodePoints(text)); }

void VQDibText::Draw(VQDibCanvas& canvas, int32_t x, int32_t y, std::u16string_view text, uint32_t colorRef,
                     const VQRect& clip) {
    if (!m_face.HasFace() || clip.IsEmpty() || clip.left >= clip.right || clip.top >= clip.bottom) return;
    VQDibCanvas cut(canvas);
    cut.IntersectClip(clip);
    m_face.Lay(VQInterfaceFace::CodePoints(text), x, y, clip.right,
               [&](const VQInterfaceFace::Glyph& glyph, int32_t left, int32_t top) {
                   cut.BlendMask(glyph.coverage.data(), glyph.width, glyph.height, left, top, colorRef);
               });
}

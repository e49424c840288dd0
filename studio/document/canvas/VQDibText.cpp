#include "studio/document/canvas/VQDibText.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>

#include "studio/document/canvas/VQDibCanvas.h"

namespace {

// The code points of UTF-16 text; a lone surrogate stands for U+FFFD.
std::vector<uint32_t> CodePoints(std::u16string_view text) {
    std::vector<uint32_t> codes;
    codes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            codes.push_back(0x10000 + ((unit - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            codes.push_back(0xFFFD);
        } else {
            codes.push_back(unit);
        }
    }
    return codes;
}

// A glyph as drawn: its coverage and where it sits against the pen.
struct Glyph {
    int32_t left = 0, top = 0, width = 0, height = 0, advance = 0;
    std::vector<uint8_t> coverage;
};

const char* PatternOf(VQDibText::Style style) {
    switch (style) {
    case VQDibText::Style::kBold: return "DejaVu Sans:weight=bold";
    case VQDibText::Style::kItalic: return "DejaVu Sans:slant=italic";
    case VQDibText::Style::kBoldItalic: return "DejaVu Sans:weight=bold:slant=italic";
    default: return "DejaVu Sans:style=Book";
    }
}

std::string FileOfPattern(const char* name) {
    std::string path;
    // A configuration of its own, given back at once (the library's default one lives on).
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return path;
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name))) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return path;
}

}  // namespace

struct VQDibText::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::map<uint32_t, Glyph> glyphs;

    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    const Glyph& GlyphOf(uint32_t code) {
        auto found = glyphs.find(code);
        if (found != glyphs.end()) return found->second;
        Glyph glyph;
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.advance = int32_t((slot->advance.x + 32) >> 6);
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                glyph.width = int32_t(bitmap.width);
                glyph.height = int32_t(bitmap.rows);
                glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
                for (int32_t y = 0; y < glyph.height; ++y)
                    std::copy_n(bitmap.buffer + ptrdiff_t(y) * bitmap.pitch, glyph.width,
                                glyph.coverage.begin() + ptrdiff_t(y) * glyph.width);
            }
        }
        return glyphs.emplace(code, std::move(glyph)).first->second;
    }
};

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

VQDibText::VQDibText(Style style) {
    const std::string path = FileOfPattern(PatternOf(style));
    auto face = std::make_unique<Face>();
    if (path.empty() || FT_Init_FreeType(&face->library) != 0) return;
    if (FT_New_Face(face->library, path.c_str(), 0, &face->face) != 0) return;
    if (FT_Set_Pixel_Sizes(face->face, 0, kPixelSize) != 0) return;
    const FT_Size_Metrics& metrics = face->face->size->metrics;
    m_ascent = int32_t((metrics.ascender + 63) >> 6);
    m_lineHeight = m_ascent + int32_t((-metrics.descender + 63) >> 6);
    m_face = std::move(face);
}

VQDibText::~VQDibText() = default;

bool VQDibText::HasFace() const { return m_face != nullptr; }

int32_t VQDibText::Measure(std::u16string_view text) {
    if (!m_face) return 0;
    int64_t width = 0;
    for (uint32_t code : CodePoints(text)) width += m_face->GlyphOf(code).advance;
    return int32_t(std::min<int64_t>(width, INT32_MAX));
}

void VQDibText::Draw(VQDibCanvas& canvas, int32_t x, int32_t y, std::u16string_view text, uint32_t colorRef,
                     const VQRect& clip) {
    if (!m_face || clip.IsEmpty() || clip.left >= clip.right || clip.top >= clip.bottom) return;
    VQDibCanvas cut(canvas);
    cut.IntersectClip(clip);
    int64_t pen = x;
    const int64_t baseline = int64_t(y) + m_ascent;
    for (uint32_t code : CodePoints(text)) {
        if (pen >= clip.right) break;
        const Glyph& glyph = m_face->GlyphOf(code);
        if (!glyph.coverage.empty())
            cut.BlendMask(glyph.coverage.data(), glyph.width, glyph.height, int32_t(pen + glyph.left),
                          int32_t(baseline - glyph.top), colorRef);
        pen += glyph.advance;
    }
}

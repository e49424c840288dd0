#include "studio/shell/ribbon/VQRibbonText.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The code points of UTF-8 text without the "&" that marks a mnemonic ("&&" is one "&").
std::vector<uint32_t> RibbonCodePoints(const std::string& text) {
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        uint32_t code = byte;
        size_t length = 1;
        if (byte >= 0xF0) {
            code = byte & 0x07u;
            length = 4;
        } else if (byte >= 0xE0) {
            code = byte & 0x0Fu;
            length = 3;
        } else if (byte >= 0xC0) {
            code = byte & 0x1Fu;
            length = 2;
        } else if (byte >= 0x80) {
            code = 0xFFFD;
        }
        if (i + length > text.size()) {
            code = 0xFFFD;
            length = text.size() - i;
        } else {
            for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        i += length;
        if (code == '&') {
            if (i < text.size() && text[i] == '&') ++i;
            else continue;
        }
        codes.push_back(code);
    }
    return codes;
}

// A glyph as drawn: its coverage and where it sits against the pen.
struct RibbonGlyph {
    int32_t left = 0, top = 0, width = 0, height = 0, advance = 0;
    std::vector<uint8_t> coverage;
};

}  // namespace

struct VQRibbonText::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::map<uint32_t, RibbonGlyph> glyphs;

    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    const RibbonGlyph& Glyph(uint32_t code) {
        auto found = glyphs.find(code);
        if (found != glyphs.end()) return found->second;
        RibbonGlyph glyph;
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                glyph.width = static_cast<int32_t>(bitmap.width);
                glyph.height = static_cast<int32_t>(bitmap.rows);
                glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
                for (int32_t y = 0; y < glyph.height; ++y)
                    std::copy_n(bitmap.buffer + ptrdiff_t(y) * bitmap.pitch, glyph.width,
                                glyph.coverage.begin() + ptrdiff_t(y) * glyph.width);
            }
        }
        return glyphs.emplace(code, std::move(glyph)).first->second;
    }
};

VQRibbonText& VQRibbonText::Get() {
    static VQRibbonText text;
    return text;
}

VQRibbonText::VQRibbonText() {
    // The face that fontconfig gives for the ribbon's sans-serif family.
    std::string path;
    // A configuration of its own, given back at once (the library's default one lives on).
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"))) {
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
    }
    auto face = std::make_unique<Face>();
    if (path.empty() || FT_Init_FreeType(&face->library) != 0) return;
    if (FT_New_Face(face->library, path.c_str(), 0, &face->face) != 0) return;
    if (FT_Set_Pixel_Sizes(face->face, 0, kPixelSize) != 0) return;
    const FT_Size_Metrics& metrics = face->face->size->metrics;
    m_ascent = static_cast<int32_t>((metrics.ascender + 63) >> 6);
    m_lineHeight = m_ascent + static_cast<int32_t>((-metrics.descender + 63) >> 6);
    m_face = std::move(face);
}

VQRibbonText::~VQRibbonText() = default;

bool VQRibbonText::HasFace() const { return m_face != nullptr; }

int32_t VQRibbonText::Measure(const std::string& text) {
    if (!m_face) return 0;
    int32_t width = 0;
    for (uint32_t code : RibbonCodePoints(text)) width += m_face->Glyph(code).advance;
    return width;
}

void VQRibbonText::Draw(VQLookSurface& surface, int32_t x, int32_t y, const std::string& text, uint32_t rgb,
                        const VQRect& clip) {
    if (!m_face) return;
    const VQRect bounds = surface.Clip(clip);
    int32_t pen = x;
    const int32_t baseline = y + m_ascent;
    for (uint32_t code : RibbonCodePoints(text)) {
        const RibbonGlyph& glyph = m_face->Glyph(code);
        const int32_t left = pen + glyph.left, top = baseline - glyph.top;
        for (int32_t gy = 0; gy < glyph.height; ++gy) {
            const int32_t sy = top + gy;
            if (sy < bounds.top || sy >= bounds.bottom) continue;
            for (int32_t gx = 0; gx < glyph.width; ++gx) {
                const int32_t sx = left + gx;
                if (sx < bounds.left || sx >= bounds.right) continue;
                const uint32_t alpha = glyph.coverage[size_t(gy) * size_t(glyph.width) + size_t(gx)];
                if (alpha == 0) continue;
                uint32_t& out = surface.PixelRef(sx, sy);
                uint32_t mixed = 0;
                for (int shift = 0; shift <= 16; shift += 8)
                    mixed |= VQBlendChannel((rgb >> shift) & 0xFF, (out >> shift) & 0xFF, alpha) << shift;
                out = 0xFF000000u | mixed;
            }
        }
        pen += glyph.advance;
    }
}

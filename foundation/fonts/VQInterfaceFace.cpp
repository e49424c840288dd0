#include "foundation/fonts/VQInterfaceFace.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>

#include "foundation/fonts/VQFreeType_p.h"

namespace {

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

VQInterfaceFace::VQInterfaceFace(const char* pattern, int32_t pixelSize) {
    const std::string path = FileOfPattern(pattern);
    FT_Library library = VQFreeTypeLibrary();
    if (path.empty() || !library) return;
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> lock(VQFreeTypeMutex());
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return;
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
            FT_Done_Face(face);
            return;
        }
    }
    const FT_Size_Metrics& metrics = face->size->metrics;
    m_ascent = int32_t((metrics.ascender + 63) >> 6);
    m_lineHeight = m_ascent + int32_t((-metrics.descender + 63) >> 6);
    m_face = face;
}

VQInterfaceFace::~VQInterfaceFace() {
    if (!m_face) return;
    std::lock_guard<std::mutex> lock(VQFreeTypeMutex());
    FT_Done_Face(static_cast<FT_Face>(m_face));
}

const VQInterfaceFace::Glyph& VQInterfaceFace::GlyphOf(uint32_t code) {
    auto found = m_glyphs.find(code);
    if (found != m_glyphs.end()) return found->second;
    Glyph glyph;
    FT_Face face = static_cast<FT_Face>(m_face);
    if (face && FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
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
    return m_glyphs.emplace(code, std::move(glyph)).first->second;
}

int32_t VQInterfaceFace::Measure(const std::vector<uint32_t>& codes) {
    if (!m_face) return 0;
    int64_t width = 0;
    for (uint32_t code : codes) width += GlyphOf(code).advance;
    return int32_t(std::min<int64_t>(width, INT32_MAX));
}

std::vector<uint32_t> VQInterfaceFace::CodePoints(std::u16string_view text) {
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

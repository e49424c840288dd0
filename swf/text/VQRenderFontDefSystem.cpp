// Building a font definition from an installed font: glyph outlines on a 1024-unit em
// (20480 units for a DefineFont3), y growing downwards, each glyph written as the SHAPE
// record of a glyph shape (one fill, no lines), with the font's metrics as layout.

#include <algorithm>

#include "foundation/archive/VQArchive.h"
#include "foundation/fonts/VQFont.h"
#include "foundation/fonts/VQFontFace.h"
#include "foundation/fonts/VQGlyphOutline.h"
#include "foundation/fonts/VQTrueTypeFile.h"
#include "foundation/io/VQMemoryFile.h"
#include "swf/text/VQRenderFontDef.h"

namespace {

// The bullet (U+2022) a text field draws before each item of a list.
constexpr uint32_t kFontBulletCode = 0x2022;

bool StartsWithPunctuation(const char16_t* text) {
    const char16_t c = text[0];
    return (c >= u'!' && c <= u'/') || (c >= u':' && c <= u'@') || (c >= u'[' && c <= u'`') || (c >= u'{' && c <= u'~');
}

// The SHAPE record of one glyph: style changes with a move to each contour's start (the
// first also selects fill 1), straight and curved edges, and the end record.
class GlyphWriter {
public:
    explicit GlyphWriter(VQArchive& archive) : m_archive(archive) {
        m_archive.WriteUBits(1, 4);  // fill bits
        m_archive.WriteUBits(0, 4);  // line bits
    }
    void MoveTo(int32_t x, int32_t y) {
        m_archive.WriteUBits(0, 1);
        m_archive.WriteUBits(m_fillSet ? 0x01 : 0x05, 5);
        const int bits = std::max(VQCountSignedBits(x), VQCountSignedBits(y));
        m_archive.WriteUBits(uint32_t(bits), 5);
        m_archive.WriteBits(x, bits);
        m_archive.WriteBits(y, bits);
        if (!m_fillSet) m_archive.WriteUBits(1, 1);  // fill 1 = the glyph's fill
        m_fillSet = true;
        m_x = x, m_y = y;
    }
    void LineTo(int32_t x, int32_t y) {
        const int32_t dx = x - m_x, dy = y - m_y;
        if (dx == 0 && dy == 0) return;
        const int bits = std::max({VQCountSignedBits(dx), VQCountSignedBits(dy), 2});
        m_archive.WriteUBits(0x3, 2);  // edge, straight
        m_archive.WriteUBits(uint32_t(bits - 2), 4);
        m_archive.WriteUBits(1, 1);  // general line
        m_archive.WriteBits(dx, bits);
        m_archive.WriteBits(dy, bits);
        m_x = x, m_y = y;
    }
    void CurveTo(int32_t cx, int32_t cy, int32_t x, int32_t y) {
        const int32_t cdx = cx - m_x, cdy = cy - m_y, adx = x - cx, ady = y - cy;
        const int bits = std::max({VQCountSignedBits(cdx), VQCountSignedBits(cdy), VQCountSignedBits(adx),
                                   VQCountSignedBits(ady), 2});
        m_archive.WriteUBits(0x2, 2);  // edge, curved
        m_archive.WriteUBits(uint32_t(bits - 2), 4);
        m_archive.WriteBits(cdx, bits);
        m_archive.WriteBits(cdy, bits);
        m_archive.WriteBits(adx, bits);
        m_archive.WriteBits(ady, bits);
        m_x = x, m_y = y;
    }
    void End() {
        m_archive.WriteUBits(0, 6);
        m_archive.FlushBits();
    }

private:
    VQArchive& m_archive;
    bool m_fillSet = false;
    int32_t m_x = 0, m_y = 0;
};

// The SHAPE record of an outline whose coordinates are in em units of size em, on an
// em of target units.
std::vector<uint8_t> EncodeGlyph(const VQGlyphOutline& outline, int32_t em, int32_t target) {
    auto sx = [em, target](int64_t v) { return int32_t(v * target / em); };
    auto sy = [em, target](int64_t v) { return int32_t(-(v * target / em)); };
    auto mx = [em, target](int64_t a, int64_t b) { return int32_t((a + b) * (target / 2) / em); };
    auto my = [em, target](int64_t a, int64_t b) { return int32_t(-((a + b) * (target / 2) / em)); };
    VQMemoryFile file(1024, 0);
    {
        VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode);
        GlyphWriter writer(archive);
        for (const VQGlyphContour& contour : outline.GetContours()) {
            const std::vector<VQGlyphPoint>& p = contour.points;
            const size_t count = p.size();
            if (count == 0) continue;
            const VQGlyphPoint& first = p[0];
            const VQGlyphPoint& last = p[count - 1];
            // The pending off-curve point (raw, scaled when used), when there is one.
            bool hasControl = false;
            int32_t controlX = 0, controlY = 0;
            if (first.kind == 2) {
                writer.MoveTo(sx(first.x), sy(first.y));
            } else {
                if (last.kind == 2)
                    writer.MoveTo(sx(last.x), sy(last.y));
                else
                    writer.MoveTo(mx(last.x, first.x), my(last.y, first.y));
                hasControl = true;
                controlX = first.x, controlY = first.y;
            }
            // Index count stands for the first point again, closing the contour.
            for (size_t i = 1; i <= count; ++i) {
                const VQGlyphPoint& q = p[i % count];
                if (q.kind != 2) {
                    if (hasControl)
                        writer.CurveTo(sx(controlX), sy(controlY), mx(controlX, q.x), my(controlY, q.y));
                    hasControl = true;
                    controlX = q.x, controlY = q.y;
                    continue;
                }
                if (hasControl)
                    writer.CurveTo(sx(controlX), sy(controlY), sx(q.x), sy(q.y));
                else
                    writer.LineTo(sx(q.x), sy(q.y));
                hasControl = false;
            }
        }
        writer.End();
        archive.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

}  // namespace

std::vector<uint8_t> VQRenderFontDef::EncodeGlyphOutline(const VQGlyphOutline& outline, int32_t em) {
    return EncodeGlyph(outline, em, 1024);
}

bool VQRenderFontDef::BuildFromSystemFont(const VQFont& font, bool unloadAfterEncoding, bool ansiMetrics,
                                          const std::vector<uint32_t>* onlyCodes) {
    const VQEnumLogFont& description = font.GetEnumLogFont();
    if (StartsWithPunctuation(description.elfFullName)) return false;
    if (description.elfLogFont.lfWeight >= 700)
        m_fontFlags |= flagBold;
    else
        m_fontFlags &= ~uint32_t(flagBold);
    if (description.elfLogFont.lfItalic)
        m_fontFlags |= flagItalic;
    else
        m_fontFlags &= ~uint32_t(flagItalic);
    m_fontFlags |= flagHasLayout;

    VQFontFace face;
    // A DefineFont3 keeps coordinates and metrics in twentieths.
    const int32_t unitsPerEm = 1024 * UnitsPerTwentieth();
    if (face.Open(font, 0)) {
        const VQNewTextMetric& metric = font.GetTextMetric();
        const int32_t em = metric.ntmSizeEM > 0 ? int32_t(std::min<uint32_t>(metric.ntmSizeEM, 0xFFFF))
                                                : std::max(1, face.GetUnitsPerEm());
        Unload();
        m_fontName = VQString(description.elfFullName);
        VQTrueTypeFile names;
        if (names.Load(font, 1, true) == 0) {
            names.GetNotice(m_notice);
            names.GetTrademark(m_trademark);
            names.GetVersion(m_version);
        }
        m_ascent = int32_t(int64_t(metric.tmAscent) * unitsPerEm / em);
        m_descent = int32_t(int64_t(metric.tmDescent) * unitsPerEm / em);
        m_leading = std::max(0, int32_t(int64_t(metric.tmExternalLeading) * unitsPerEm / em));

        uint32_t firstCode = metric.tmBreakChar, lastCode = metric.tmLastChar;
        if (ansiMetrics) {
            // The single-byte character range.
            lastCode = std::min<uint32_t>(lastCode, 0xFF);
            if (firstCode > 0xFF) firstCode = 0x20;
        }
        std::vector<uint32_t> codes;
        std::vector<int32_t> advances;
        std::vector<VQRect> bounds;
        std::vector<uint8_t> buffer;
        VQGlyphOutline outline;
        const auto addGlyph = [&](uint32_t code) {
            VQGlyphMetrics glyphMetrics;
            if (!face.GetGlyphOutline(code, buffer, &glyphMetrics)) return;
            outline.SetFromNativeOutline(buffer.data(), buffer.size());
            // An empty outline (the space) has no box: its bounds are zero.
            VQRect box(0, 0, 0, 0);
            if (outline.GetContourCount() > 0) {
                box = VQRect(int32_t(int64_t(outline.GetMinX()) * unitsPerEm / em), -int32_t(int64_t(outline.GetMaxY()) * unitsPerEm / em),
                             int32_t(int64_t(outline.GetMaxX()) * unitsPerEm / em), -int32_t(int64_t(outline.GetMinY()) * unitsPerEm / em));
            }
            VQRenderDefinition* glyph = NewGlyphShape(int32_t(codes.size()), EncodeGlyph(outline, em, unitsPerEm));
            glyph->SetBounds(box);
            glyph->AddFlags(flagSingleUseLock);
            glyph->AddRef();
            m_glyphs.push_back(glyph);
            codes.push_back(code);
            advances.push_back(int32_t(int64_t(glyphMetrics.cellIncX) * unitsPerEm / em));
            bounds.push_back(box);
            outline.Reset();
        };
        if (onlyCodes) {
            // Only the characters asked for, in code order, each once.
            std::vector<uint32_t> wanted(onlyCodes->begin(), onlyCodes->end());
            std::sort(wanted.begin(), wanted.end());
            wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
            for (const uint32_t code : wanted) addGlyph(code);
        } else {
            for (uint32_t code = firstCode; code <= lastCode; ++code) addGlyph(code);
            // A text field draws a list item's bullet with the bullet character of its font:
            // a single-byte range has it too, after its last character (the codes stay in order).
            if (lastCode < kFontBulletCode) addGlyph(kFontBulletCode);
        }
        SetCodeTable(codes);
        SetAdvances(advances);
        SetGlyphBounds(bounds);
        m_fontFlags |= flagHasLayout;
        m_parsed = true;
        // The font is built in memory: a body (when there is one) no longer describes it.
        m_tagBody.clear();
    }
    if (unloadAfterEncoding) {
        if (!EncodeTagBody()) return false;
        Unload();
    }
    return true;
}

// Laying text out into records (font previews and sample texts) and the boxes of
// records. Font metrics are in 1024ths of the em; heights and positions in twips.

#include <algorithm>

#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderTextDef.h"

namespace {

constexpr char16_t kTab = 9, kLineFeed = 10, kReturn = 13;

bool IsLineBreak(char16_t c) { return c == kLineFeed || c == kReturn; }

int32_t Scaled(int64_t units, int32_t height) {
    return int32_t(std::clamp<int64_t>(units * height >> 10, INT32_MIN, INT32_MAX));
}

}  // namespace

VQRenderFontDef* VQRenderTextDef::SetFont(VQRenderFontDef* font) {
    VQRenderFontDef* previous = m_font;
    m_font = font;
    return previous;
}

VQTextRecord* VQRenderTextDef::AddTextLine(int32_t x, int32_t y, const VQString& text) {
    if (!m_font || m_height == 0 || text.IsEmpty()) return nullptr;
    return LayoutText(x, y, text.c_str(), text.GetLength());
}

VQTextRecord* VQRenderTextDef::LayoutText(int32_t x, int32_t y, const char16_t* text, int32_t count) {
    if (!m_font || m_height == 0 || !text || count <= 0) return nullptr;
    VQRenderFontDef* font = m_font;
    font->Lock();
    const int32_t ascent = font->GetAscent(), descent = font->GetDescent(), leading = font->GetLeading();
    switch (m_verticalAnchor) {
        case kAnchorTop: y += Scaled(ascent, m_height); break;
        case kAnchorMiddle: y += Scaled((ascent - descent) / 2, m_height); break;
        case kAnchorBottom: y -= Scaled(descent, m_height); break;
        default: break;
    }
    const int64_t lineHeight = int64_t(ascent) + descent + leading;
    const int32_t lineAdvance = lineHeight < 1 ? m_height : Scaled(lineHeight, m_height);
    VQTextRecord* first = nullptr;
    int32_t position = 0;
    for (;;) {
        while (position < count && IsLineBreak(text[position])) ++position;
        VQTextRecord record;
        record.font = font;
        record.fontId = font->GetId();
        record.color = m_color;
        record.height = m_height;
        record.x = x;
        record.y = y;
        record.verticalAnchor = m_verticalAnchor;
        record.alignment = m_alignment;
        y += lineAdvance;
        int32_t end = position;
        while (end < count && !IsLineBreak(text[end])) ++end;
        int64_t pen = x;
        for (int32_t i = position; i < end; ++i) {
            const char16_t c = text[i];
            if (c == kTab) {
                if (m_tabInterval <= 0) continue;
                const int64_t stop = int64_t(m_tabInterval) * ((pen + m_tabInterval) / m_tabInterval);
                const int32_t distance = int32_t(stop - pen);
                if (record.advances.empty())
                    record.x += distance;
                else
                    record.advances.back() += distance;
                pen = stop;
                continue;
            }
            const int32_t glyph = font->GlyphIndexOfCode(c);
            int32_t advance = Scaled(font->GetAdvance(glyph), m_height);
            if (advance == 0) advance = m_height;
            record.glyphs.push_back(glyph);
            record.advances.push_back(advance);
            pen += advance;
        }
        if (m_alignment == kAlignRight) {
            record.x = int32_t(2 * int64_t(x) - pen);
        } else if (m_alignment == kAlignCenter) {
            record.x = int32_t(x - (pen - x) / 2);
        }
        m_records.push_back(std::move(record));
        if (!first) first = &m_records.back();
        position = end;
        if (position >= count) break;
    }
    font->Unlock();
    m_parsed = true;
    RecomputeBounds();
    return first;
}

VQRect& VQRenderTextDef::GetRecordBounds(VQRect& out, const VQTextRecord& record) const {
    out = VQRect();
    if (VQRenderFontDef* font = FontOf(record)) {
        const int32_t top = -Scaled(font->GetAscent(), record.height);
        const int32_t bottom = Scaled(font->GetDescent(), record.height);
        int64_t pen = record.x;
        for (size_t i = 0; i < record.glyphs.size(); ++i) {
            VQRect glyph;
            font->GetGlyphBounds(glyph, record.glyphs[i]);
            const VQRect box(int32_t(pen + Scaled(glyph.left, record.height)), record.y + top,
                             int32_t(pen + Scaled(glyph.right, record.height)), record.y + bottom);
            out.UnionWith(box);
            if (i < record.advances.size()) pen += record.advances[i];
        }
    }
    if (!out.IsEmpty()) {
        out.left = std::min(out.left, record.x);
        out.top = std::min(out.top, record.y);
    }
    return out;
}

void VQRenderTextDef::RecomputeBounds() {
    VQRect bounds;
    for (const VQTextRecord& record : m_records) {
        VQRect box, mapped;
        GetRecordBounds(box, record);
        if (box.IsEmpty()) continue;
        m_textMatrix.TransformRect(mapped, box);
        bounds.UnionWith(mapped);
    }
    m_bounds = bounds;
}

// Font, static text and text field tags (DefineFont 1-3, DefineText 1-2, DefineEditText)
// read from their tag records; the texts locked with their fonts, drawn at a matrix, as a
// clip and for a hit test, and rendered; a text field also drawn for a text-field display
// object laid out from its initial text in its font; fonts and texts encoded from their
// models and decoded again. Every input must end in a drawing or an empty definition, never in a
// crash, a leak or an unbounded allocation.
#include "RenderFuzzSupport.h"
#include "render/raster/VQRasterFillStyle.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/text/VQTextFieldDrawState.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderTextDef.h"
#include "swf/text/VQRenderTextFieldDef.h"

namespace {

// Decodes a copy, writes it from its model and decodes that again.
template <typename Definition>
void EncodeAgain(Definition& source) {
    auto* copy = static_cast<Definition*>(source.Clone());
    copy->AddRef();
    copy->Lock();
    copy->SetTagBody(nullptr, 0);
    copy->EncodeTagBody();
    const std::vector<uint8_t> body = copy->GetTagBody();
    copy->Unlock();
    copy->SetTagBody(body.data(), uint32_t(body.size()));
    copy->Lock();
    copy->Unlock();
    copy->Release();
}

// A text-field display object whose look and lines come from the field's definition:
// one glyph record per character of the initial text, a line at every line feed.
class FuzzTextField : public FuzzDrawTarget, public VQTextFieldDrawState {
public:
    FuzzTextField(VQRenderTextFieldDef& field, VQRenderFontDef* font) : m_field(field) {
        const VQString& text = field.GetInitialText();
        const int32_t size = field.GetFontHeight();
        int32_t x = field.GetLeftMargin(), y = size;
        m_lines.emplace_back();
        for (int32_t i = 0; i < text.GetLength() && i < 256; ++i) {
            const char16_t c = text.c_str()[i];
            if (c == u'\n') {
                m_lines.emplace_back();
                x = field.GetLeftMargin();
                y += size + field.GetLeading();
                continue;
            }
            VQTextGlyphRecord record;
            record.x = x;
            record.y = y;
            record.size = size;
            record.colorIndex = int32_t(c % 3) - (c % 7 == 0 ? 2 : 0);  // now and then outside the table
            if (font) {
                record.glyph = VQDynamicCast<VQRenderShapeDef>(font->GetGlyphShape(font->GlyphIndexOfCode(c)));
                record.fontInTwentieths = font->UnitsPerTwentieth() == 20;
                x += font->GetAdvance(font->GlyphIndexOfCode(c)) * size / 1024;
            }
            record.alignmentCode = field.GetAlign();
            record.underline = (c & 1) != 0;
            record.selected = (c & 2) != 0;
            Line& line = m_lines.back();
            (i % 2 ? line.chars : line.runs).push_back(record);
            line.box.UnionWith(VQRect(record.x, record.y - size, x, record.y));
        }
    }

    VQRect GetFieldBox() override { return m_field.GetBoundsField(); }
    int32_t GetScrollX() override { return -m_field.GetIndent(); }
    int32_t GetScrollY() override { return -m_field.GetRightMargin(); }
    bool IsUniformScaling() override { return m_field.HasEditFlag(VQRenderTextFieldDef::flagPassword); }
    bool HasBackground() override { return m_field.HasEditFlag(VQRenderTextFieldDef::flagBorder); }
    bool HasBorder() override { return m_field.HasEditFlag(VQRenderTextFieldDef::flagWordWrap); }
    uint32_t GetBackgroundColor() override { return ~m_field.GetTextColor(); }
    uint32_t GetBorderColor() override { return m_field.GetTextColor() ^ 0xFF00FF00u; }
    int32_t GetColorCount() override { return m_field.HasEditFlag(VQRenderTextFieldDef::flagReadOnly) ? 0 : 2; }
    uint32_t GetColorAt(int32_t index) override { return index ? 0x336699FFu : m_field.GetTextColor(); }
    uint32_t GetCaretColor() override { return m_field.HasEditFlag(VQRenderTextFieldDef::flagMultiline) ? 0xFF0000FFu : 0; }
    VQRasterFillStyle* GetClipRecord() override { return nullptr; }
    int32_t GetLineCount() override { return int32_t(m_lines.size()); }
    VQRect GetLineRect(int32_t line) override {
        VQRect r = m_lines[size_t(line)].box;
        if (!r.IsEmpty()) r.Offset(GetScrollX(), GetScrollY());
        return r;
    }
    const std::vector<VQTextGlyphRecord>& GetRunRecords(int32_t line) override { return m_lines[size_t(line)].runs; }
    const std::vector<VQTextGlyphRecord>& GetCharRecords(int32_t line) override { return m_lines[size_t(line)].chars; }
    VQRect GetCharRect(const VQTextGlyphRecord& r) override { return VQRect(r.x, r.y - r.size, r.x + r.size, r.y); }
    VQRect GetUnderlineRect(const VQTextGlyphRecord& r) override {
        return VQRect(r.x, r.size / 2 + r.y - 10, r.x + r.size, r.size / 2 + r.y + 10);
    }
    VQRect GetCaretBox() override { return VQRect(0, 0, 40, m_field.GetFontHeight()); }
    VQRect GetUpdateRect() override { return m_field.GetBoundsField(); }
    bool IsDrawingAll() override { return m_field.HasEditFlag(VQRenderTextFieldDef::flagAutoSize); }

private:
    struct Line {
        VQRect box;
        std::vector<VQTextGlyphRecord> runs, chars;
    };
    VQRenderTextFieldDef& m_field;
    std::vector<Line> m_lines;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    // The first six bytes choose the matrix and the blend mode.
    const VQRenderMatrix matrix(int32_t(int8_t(data[0])) << 12, int32_t(int8_t(data[1])) << 10,
                                int32_t(int8_t(data[2])) << 10, int32_t(int8_t(data[3])) << 12,
                                int32_t(int8_t(data[4])) * 40, 0);
    const uint8_t blend = uint8_t(data[5] % 16);
    FuzzMovie movie(data + 6, size - 6);
    for (VQRenderDefinition* definition : movie.definitions) {
        if (auto* font = VQDynamicCast<VQRenderFontDef>(definition)) {
            font->Lock();
            for (int32_t i = 0; i < font->GetGlyphCount(); ++i) font->GetGlyphShape(i);
            VQRect bounds;
            font->GetGlyphBounds(bounds, font->GlyphIndexOfCode('A'));
            font->Unlock();
            EncodeAgain(*font);
            continue;
        }
        if (!VQDynamicCast<VQRenderTextDef>(definition) && !VQDynamicCast<VQRenderTextFieldDef>(definition)) continue;
        definition->Lock();
        DrawAndRender(*definition, matrix, blend, 0);
        FuzzDrawTarget target;
        VQRasterFillStyle mask;
        mask.owner = &target;
        definition->Render(&target, matrix, nullptr, false, nullptr, &mask);
        definition->Render(&target, matrix, nullptr, true, nullptr, nullptr);
        target.rasterizer.Render();
        if (auto* field = VQDynamicCast<VQRenderTextFieldDef>(definition)) {
            auto* font = VQDynamicCast<VQRenderFontDef>(movie.dictionary->GetDefinition(field->GetFontId()));
            if (font) font->Lock();
            {
                FuzzTextField textField(*field, font);
                textField.blendMode = blend;
                VQRenderColorTransform transform;
                transform.greenMult = 100;
                transform.UpdateIdentityFlag();
                field->Render(&textField, matrix, &transform, false, nullptr, nullptr);
                VQRasterFillStyle fieldMask;
                fieldMask.owner = &textField;
                field->Render(&textField, matrix, nullptr, false, nullptr, &fieldMask);
                textField.rasterizer.Render();
            }
            if (font) font->Unlock();
        }
        definition->Unlock();
        if (auto* text = VQDynamicCast<VQRenderTextDef>(definition)) EncodeAgain(*text);
    }
    return 0;
}

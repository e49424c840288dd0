// Font, static text and text field tags (DefineFont 1-3, DefineText 1-2, DefineEditText)
// read from their tag records; the texts locked with their fonts, drawn at a matrix, as a
// clip and for a hit test, and rendered; fonts and texts encoded from their models and
// decoded again. Every input must end in a drawing or an empty definition, never in a
// crash, a leak or an unbounded allocation.
#include "RenderFuzzSupport.h"
#include "render/raster/VQRasterFillStyle.h"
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
        definition->Unlock();
        if (auto* text = VQDynamicCast<VQRenderTextDef>(definition)) EncodeAgain(*text);
    }
    return 0;
}

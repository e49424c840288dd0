// Drawing a static text: one solid fill per run of records of one colour, every glyph
// under its record's height and position, the whole under the text matrix.

#include "render/raster/VQRasterizer.h"
#include "render/raster/VQRenderDrawTarget.h"
#include "render/text/VQGlyphDrawing_p.h"
#include "render/text/VQTextDrawing.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderTextDef.h"

bool VQDrawStaticText(VQRenderTextDef& text, VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                      const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                      VQRasterFillStyle* maskStyle) {
    VQRenderDrawTarget* target = VQRenderDrawTarget::From(displayObject);
    VQRasterizer* rasterizer = target ? target->GetActiveRasterizer() : nullptr;
    if (!rasterizer) return false;
    const VQDeviceTransform device = VQTextSpaceToDevice(text.GetTextMatrix(), VQDeviceTransform::For(matrix, *target));
    // One order number covers the whole text; the factor 65536 leaves room beneath it for the
    // index of each colour run.
    const int64_t n = rasterizer->NextOrder();
    // As a clip or for a hit test one style serves every glyph.
    VQRasterFillStyle* shared = nullptr;
    if (clip) {
        shared = target->GetRenderObject();
        VQRenderDefinition::AppendRasterFillStyle(clipChain, shared);
    } else if (maskStyle) {
        shared = maskStyle;
        shared->order = n * 65536;
    }
    // With a shared style the colour test in the loop never passes, so record colours and the
    // colour transform have no effect.
    VQRasterFillStyle* style = shared;
    uint32_t styleColor = 0;
    int32_t stylesMade = 0;
    for (const VQTextRecord& record : text.GetRecords()) {
        VQRenderFontDef* font = record.font;
        if (!font) continue;
        // The count is tested first because styleColor starts at 0, which may also be a real
        // record colour. Records coloured red, red, blue make two styles, of orders n * 65536 and
        // n * 65536 + 1; a later return to red makes a third, since only the previous colour is
        // remembered.
        if (!shared && (stylesMade == 0 || record.color != styleColor)) {
            style = rasterizer->NewFillStyles(1);
            if (!style) return false;
            style->order = n * 65536 + stylesMade;
            style->owner = displayObject;
            style->blendMode = target->GetBlendMode();
            style->clipChain = clipChain;
            VQPrepareSolid(*style, record.color, colorTransform);
            VQFinishStyleOpacity(*style);
            styleColor = record.color;
            ++stylesMade;
        }
        // Each record starts from its own x, so advances never carry over from the record before.
        double x = record.x;
        for (size_t i = 0; i < record.glyphs.size(); ++i) {
            VQDrawGlyph(*rasterizer, *font, record.glyphs[i], device, x, record.y, record.height, style);
            // The advance is added unscaled, so it must be in text-space units like x, and
            // advances needs an entry for every glyph.
            x += record.advances[i];
        }
    }
    return true;
}

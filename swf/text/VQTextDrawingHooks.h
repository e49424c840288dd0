#pragma once
// What static texts and text fields need of the renderer to draw: their glyphs go to the
// rasterizer as shapes do. The renderer installs one implementation at start-up; without
// one, texts draw nothing.

#include "swf/transform/VQRenderColorTransform.h"
#include "swf/transform/VQRenderMatrix.h"

class VQRasterFillStyle;
class VQRenderDisplayServices;
class VQRenderTextDef;
class VQRenderTextFieldDef;

class VQTextDrawingHooks {
public:
    virtual ~VQTextDrawingHooks() = default;

    // The arguments of VQRenderDefinition::Render, for a static text and a text field.
    virtual bool RenderText(VQRenderTextDef& text, VQRenderDisplayServices* displayObject,
                            const VQRenderMatrix& matrix, const VQRenderColorTransform* colorTransform, bool clip,
                            VQRasterFillStyle* clipChain, VQRasterFillStyle* maskStyle) = 0;
    virtual bool RenderTextField(VQRenderTextFieldDef& field, VQRenderDisplayServices* displayObject,
                                 const VQRenderMatrix& matrix, const VQRenderColorTransform* colorTransform, bool clip,
                                 VQRasterFillStyle* clipChain, VQRasterFillStyle* maskStyle) = 0;

    // The installed implementation, or null.
    static VQTextDrawingHooks* Get();
    static void Install(VQTextDrawingHooks* hooks);
};

// Drawing a text field. Only the hit test is drawn here for now: the field's box is
// filled with the caller's style.

#include "render/raster/VQRasterizer.h"
#include "render/raster/VQRenderDrawTarget.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/text/VQTextDrawing.h"
#include "swf/text/VQRenderTextFieldDef.h"

bool VQDrawTextField(VQRenderTextFieldDef& field, VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                     const VQRenderColorTransform*, bool, VQRasterFillStyle* clipChain, VQRasterFillStyle* maskStyle) {
    VQRenderDrawTarget* target = VQRenderDrawTarget::From(displayObject);
    VQRasterizer* rasterizer = target ? target->GetActiveRasterizer() : nullptr;
    if (!rasterizer) return false;
    if (maskStyle) {
        const int32_t n = rasterizer->NextOrder();
        maskStyle->order = n * 65536;
        maskStyle->clipChain = clipChain;
        VQRenderShapeDef::RenderRectangle(*rasterizer, field.GetBoundsField(), VQDeviceTransform::For(matrix, *target),
                                          maskStyle, nullptr, false);
        return true;
    }
    return false;
}

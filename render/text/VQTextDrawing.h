#pragma once
// Drawing static texts and text fields: each glyph is a glyph shape of the record's font,
// handed to the rasterizer under the glyph's own matrix with one solid fill per colour
// run. The renderer installs these as the text drawing hooks of the SWF layer.

#include "swf/transform/VQRenderColorTransform.h"
#include "swf/transform/VQRenderMatrix.h"

class VQRasterFillStyle;
class VQRenderDisplayServices;
class VQRenderTextDef;
class VQRenderTextFieldDef;

// Draws a static text for a display object (arguments of VQRenderDefinition::Render).
bool VQDrawStaticText(VQRenderTextDef& text, VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                      const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                      VQRasterFillStyle* maskStyle);
// Draws a text-field display object (arguments of VQRenderDefinition::Render).
bool VQDrawTextField(VQRenderTextFieldDef& field, VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                     const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                     VQRasterFillStyle* maskStyle);

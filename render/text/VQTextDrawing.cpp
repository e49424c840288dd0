// The renderer's side of the text drawing hooks, installed when the library is loaded.

#include "render/text/VQTextDrawing.h"

#include "swf/text/VQTextDrawingHooks.h"

namespace {

// Stateless forwarding: both overrides pass their arguments on unchanged and return the drawing
// function's result, false when it could not draw.
class TextDrawingHooks : public VQTextDrawingHooks {
public:
    bool RenderText(VQRenderTextDef& text, VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                    const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                    VQRasterFillStyle* maskStyle) override {
        return VQDrawStaticText(text, displayObject, matrix, colorTransform, clip, clipChain, maskStyle);
    }
    bool RenderTextField(VQRenderTextFieldDef& field, VQRenderDisplayServices* displayObject,
                         const VQRenderMatrix& matrix, const VQRenderColorTransform* colorTransform, bool clip,
                         VQRasterFillStyle* clipChain, VQRasterFillStyle* maskStyle) override {
        return VQDrawTextField(field, displayObject, matrix, colorTransform, clip, clipChain, maskStyle);
    }
};

// Static storage keeps the address handed to Install valid after the installer's constructor
// returns.
TextDrawingHooks g_textDrawingHooks;

struct Installer {
    Installer() { VQTextDrawingHooks::Install(&g_textDrawingHooks); }
};
// Its constructor does the installing during static initialization. It must stay below
// g_textDrawingHooks, as objects in one source file are initialized in order of definition.
const Installer g_installer;

}  // namespace

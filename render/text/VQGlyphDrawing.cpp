/*
 * Composes affine transforms and hands glyph outlines to the rasterizer: a text matrix is put in
 * front of the device transform, then each glyph's scale and position in front of that.
 */
#include "render/text/VQGlyphDrawing_p.h"

#include "render/raster/VQRasterizer.h"
#include "render/shape/VQRenderShapeDef.h"
#include "swf/text/VQRenderFontDef.h"

VQDeviceTransform VQTextSpaceToDevice(const VQRenderMatrix& m, const VQDeviceTransform& d) {
    // Only the linear part is 16.16, so 65536 becomes 1.0; tx and ty go in below undivided, as
    // lengths in text space.
    const double a = m.a / 65536.0, b = m.b / 65536.0, c = m.c / 65536.0, e = m.d / 65536.0;
    VQDeviceTransform t;
    t.a = a * d.a + b * d.c;
    t.b = a * d.b + b * d.d;
    t.c = c * d.a + e * d.c;
    t.d = c * d.b + e * d.d;
    t.tx = m.tx * d.a + m.ty * d.c + d.tx;
    t.ty = m.tx * d.b + m.ty * d.d + d.ty;
    return t;
}

VQDeviceTransform VQGlyphToDevice(const VQDeviceTransform& device, double scale, double x, double y) {
    VQDeviceTransform g;
    g.a = scale * device.a;
    g.b = scale * device.b;
    g.c = scale * device.c;
    g.d = scale * device.d;
    g.tx = x * device.a + y * device.c + device.tx;
    g.ty = x * device.b + y * device.d + device.ty;
    return g;
}

void VQDrawGlyph(VQRasterizer& rasterizer, VQRenderFontDef& font, int32_t glyph, const VQDeviceTransform& device,
                 double x, double y, int32_t height, VQRasterFillStyle* fill) {
    auto* shape = VQDynamicCast<VQRenderShapeDef>(font.GetGlyphShape(glyph));
    // A glyph that yields no shape adds no edges; the caller still advances past it.
    if (!shape) return;
    // Glyph units (1024 to the em, 20480 for a DefineFont3) to text space.
    const double scale = height / (1024.0 * font.UnitsPerTwentieth());
    // At 1024 units to the em a height of 200 gives a scale of 200 / 1024, so a full em spans 200
    // twips.
    shape->AddEdgesToRasterizer(rasterizer, VQGlyphToDevice(device, scale, x, y), nullptr, nullptr, false, fill,
                                nullptr, 0);
}

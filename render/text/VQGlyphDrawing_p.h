#pragma once
// Shared by the text drawings: one glyph of a font handed to the rasterizer.

#include <cstdint>

#include "render/shape/VQShapeDrawing.h"

class VQRasterizer;
class VQRasterFillStyle;
class VQRenderFontDef;

// The transform of a text space (a matrix in 16.16) followed by a device transform.
VQDeviceTransform VQTextSpaceToDevice(const VQRenderMatrix& textMatrix, const VQDeviceTransform& device);

// The transform of a glyph: scaled from glyph units to its size, placed at (x, y) of text
// space, then the device transform.
VQDeviceTransform VQGlyphToDevice(const VQDeviceTransform& device, double scale, double x, double y);

// Draws glyph index of the font at (x, y) of text space, height twips to the em, with
// the one fill. Nothing for a font without glyphs; an index outside the font draws
// glyph 0, as the font gives it.
void VQDrawGlyph(VQRasterizer& rasterizer, VQRenderFontDef& font, int32_t glyph, const VQDeviceTransform& device,
                 double x, double y, int32_t height, VQRasterFillStyle* fill);

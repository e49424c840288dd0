// Drawing a text field: the box as the clip of the contents, background and border, then
// every visible line's glyphs (with underlines and selections) in the colours of the
// field's palette, and the caret. As a clip or for a hit test one style serves all.

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/raster/VQRasterFillStyle.h"
#include "render/raster/VQRasterizer.h"
#include "render/raster/VQRenderDrawTarget.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/shape/VQShapeDrawing.h"
#include "render/text/VQGlyphDrawing_p.h"
#include "render/text/VQTextDrawing.h"
#include "render/text/VQTextFieldDrawState.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderServices.h"
#include "swf/text/VQRenderTextFieldDef.h"

VQTextFieldDrawState* VQTextFieldDrawState::From(VQRenderDisplayServices* displayObject) {
    return dynamic_cast<VQTextFieldDrawState*>(displayObject);
}

namespace {

// A solid style of the field: its owner, blend mode and clip, the colour through the
// colour transform.
void PrepareFieldStyle(VQRasterFillStyle& style, int64_t order, VQRenderDisplayServices* owner, uint8_t blendMode,
                       VQRasterFillStyle* clipChain, uint32_t color, const VQRenderColorTransform* transform) {
    style.order = order;
    style.owner = owner;
    style.blendMode = blendMode;
    style.clipChain = clipChain;
    VQPrepareSolid(style, color, transform);
    VQFinishStyleOpacity(style);
}

// The border as the standard player draws it when the box is not turned: a hairline of
// whole device pixels at any scale, never anti-aliased, over the columns floor(left) to
// floor(right) and the rows floor(top) to floor(bottom) of the box, less the corner pixel
// at the bottom right. False when the box is turned or sheared (then it is stroked).
bool DrawHairlineBorder(VQRasterizer& rasterizer, const VQDeviceTransform& device, const VQRect& box,
                        VQRasterFillStyle* line) {
    if (device.b != 0 || device.c != 0) return false;
    const double factor = rasterizer.GetAntialiasFactor();
    auto pixel = [factor](double subSamples) { return int32_t(std::floor(subSamples / factor)); };
    int32_t left = pixel(device.a * box.left + device.tx), right = pixel(device.a * box.right + device.tx);
    int32_t top = pixel(device.d * box.top + device.ty), bottom = pixel(device.d * box.bottom + device.ty);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int32_t f = int32_t(factor);
    // Pixel rectangles in sub-samples, drawn through the identity.
    auto fill = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        if (x1 <= x0 || y1 <= y0) return;
        VQRenderShapeDef::RenderRectangle(rasterizer, VQRect(x0 * f, y0 * f, x1 * f, y1 * f), VQDeviceTransform(), line,
                                          nullptr, false);
    };
    // Four pieces that do not overlap (one style fills even-odd).
    fill(left, top, right + 1, top + 1);
    fill(left, top + 1, left + 1, bottom + 1);
    fill(left + 1, bottom, right, bottom + 1);
    fill(right, top + 1, right + 1, bottom);
    return true;
}

// A rectangle in one colour with an optional outline: the background and border of the
// field. The background lies under the contents' clip; the border lies on the box's edge
// and reaches a pixel past it, so only what clips the field as a whole clips it.
void DrawColorRectangle(VQRasterizer& rasterizer, VQRenderDisplayServices* owner, const VQDeviceTransform& device,
                        const VQRenderColorTransform* transform, const VQRect& rectangle, int32_t lineWidth,
                        uint32_t lineColor, bool hasFill, uint32_t fillColor, VQRasterFillStyle* clipChain,
                        VQRasterFillStyle* borderClipChain) {
    const int64_t n = rasterizer.NextOrder();
    VQRasterFillStyle* fill = nullptr;
    VQRasterFillStyle* line = nullptr;
    if (hasFill) {
        fill = rasterizer.NewFillStyles(1);
        if (!fill) return;
        PrepareFieldStyle(*fill, n * 65536, owner, 0, clipChain, fillColor, transform);
    }
    if (lineWidth >= 1) {
        line = rasterizer.NewFillStyles(1);
        if (!line) return;
        PrepareFieldStyle(*line, n * 65536 + 1, owner, 0, borderClipChain, lineColor, transform);
        line->strokeWidth = std::max(1, VQTransformStrokeWidth(device, uint32_t(lineWidth)));
    }
    if (!fill && !line) return;
    VQRect box = rectangle;
    box.Normalize();
    if (line && DrawHairlineBorder(rasterizer, device, box, line)) {
        line->strokeWidth = 0;
        line = nullptr;
        if (!fill) return;
    }
    if (!line && fill && device.b == 0 && device.c == 0) {
        // With the hairline border the background covers whole device pixels too.
        const double factor = rasterizer.GetAntialiasFactor();
        auto pixel = [factor](double subSamples) { return int32_t(std::floor(subSamples / factor)) * int32_t(factor); };
        VQRect snapped(pixel(device.a * box.left + device.tx), pixel(device.d * box.top + device.ty),
                       pixel(device.a * box.right + device.tx), pixel(device.d * box.bottom + device.ty));
        snapped.Normalize();
        VQRenderShapeDef::RenderRectangle(rasterizer, snapped, VQDeviceTransform(), fill, nullptr, false);
        return;
    }
    VQRenderShapeDef::RenderRectangle(rasterizer, box, device, fill, line, false);
}

// The width of the box's bounds under a matrix.
int64_t MappedWidth(const VQRenderMatrix& matrix, const VQRect& box) {
    VQRect mapped;
    matrix.TransformRect(mapped, box);
    return mapped.IsEmpty() ? 0 : int64_t(mapped.right) - mapped.left;
}

bool Meets(const VQRect& a, const VQRect& b) {
    return !a.IsEmpty() && !b.IsEmpty() && a.left <= b.right && b.left <= a.right && a.top <= b.bottom &&
           b.top <= a.bottom;
}

}  // namespace

bool VQDrawTextField(VQRenderTextFieldDef& field, VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                     const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                     VQRasterFillStyle* maskStyle) {
    VQRenderDrawTarget* target = VQRenderDrawTarget::From(displayObject);
    VQRasterizer* rasterizer = target ? target->GetActiveRasterizer() : nullptr;
    if (!rasterizer) return false;
    VQTextFieldDrawState* state = VQTextFieldDrawState::From(displayObject);
    const VQDeviceTransform objectToDevice = VQDeviceTransform::For(matrix, *target);

    if (maskStyle) {
        // A hit test fills the whole box, whatever the text.
        const int64_t n = rasterizer->NextOrder();
        maskStyle->order = n * 65536;
        maskStyle->clipChain = clipChain;
        const VQRect box = state ? state->GetFieldBox() : field.GetBoundsField();
        VQRenderShapeDef::RenderRectangle(*rasterizer, box, objectToDevice, maskStyle, nullptr, false);
        return true;
    }
    if (!state) return false;
    const VQRect box = state->GetFieldBox();

    // With uniform scaling glyphs keep the smaller of the two scales, turned as the
    // matrix turns; right-aligned and centred text moves by the extra width of the box.
    VQRenderMatrix glyphMatrix = matrix;
    int64_t alignShift = 0;
    if (state->IsUniformScaling()) {
        VQPoint scale;
        int32_t rx = 0, ry = 0;
        matrix.Decompose(scale, rx, ry);
        const int32_t s = std::min(scale.x, scale.y);
        VQRenderMatrix scaling, rotation;
        scaling.SetScale(s, s);
        rotation.SetRotationSkew(rx, ry);
        scaling.Concat(glyphMatrix, rotation);
        glyphMatrix.tx = matrix.tx;
        glyphMatrix.ty = matrix.ty;
        alignShift = MappedWidth(matrix, box) - MappedWidth(glyphMatrix, box);
    }
    const VQDeviceTransform glyphToDevice = VQDeviceTransform::For(glyphMatrix, *target);

    // The palette: the colour table, the same colours inverted (selected text), black,
    // white and the caret colour.
    std::vector<VQRasterFillStyle*> palette;
    VQRasterFillStyle* shared = nullptr;
    int32_t colorCount = 0;
    VQRasterFillStyle* contentClip = state->GetClipRecord();
    const uint32_t caretColor = clip ? 0 : state->GetCaretColor();
    if (clip) {
        shared = target->GetRenderObject();
        if (!shared) return false;
        VQRenderDefinition::AppendRasterFillStyle(clipChain, shared);
    } else {
        if (contentClip)
            VQRenderShapeDef::RenderRectangle(*rasterizer, box, objectToDevice, contentClip, nullptr, true);
        const bool border = state->HasBorder();
        if (border || state->HasBackground()) {
            DrawColorRectangle(*rasterizer, displayObject, objectToDevice, colorTransform, box, border ? 20 : 0,
                               state->GetBorderColor(), state->HasBackground(), state->GetBackgroundColor(),
                               contentClip, clipChain);
        }
        const int64_t n = rasterizer->NextOrder();
        colorCount = state->GetColorCount();
        if (colorCount <= 0) return false;
        const int32_t paletteSize = 2 * colorCount + 3;
        VQRasterFillStyle* styles = rasterizer->NewFillStyles(paletteSize);
        if (!styles) return false;
        const uint8_t blendMode = target->GetBlendMode();
        for (int32_t i = 0; i < paletteSize; ++i) {
            uint32_t color;
            if (i < colorCount) {
                color = state->GetColorAt(i);
            } else if (i < 2 * colorCount) {
                color = state->GetColorAt(i - colorCount) ^ 0xFFFFFF00u;  // alpha kept
            } else if (i == 2 * colorCount) {
                color = 0x000000FFu;
            } else if (i == 2 * colorCount + 1) {
                color = 0xFFFFFFFFu;
            } else {
                color = caretColor;
            }
            PrepareFieldStyle(styles[i], n * 65536 + i, displayObject, blendMode, contentClip, color, colorTransform);
            palette.push_back(&styles[i]);
        }
    }
    auto styleOf = [&](int32_t colorIndex, bool inverted) -> VQRasterFillStyle* {
        if (shared) return shared;
        if (colorIndex < 0 || colorIndex >= colorCount) return nullptr;
        return palette[size_t(colorIndex + (inverted ? colorCount : 0))];
    };

    const VQRect update = state->GetUpdateRect();
    const bool everything = state->IsDrawingAll() && update.IsEmpty();
    const int32_t scrollX = state->GetScrollX(), scrollY = state->GetScrollY();
    auto drawRecord = [&](const VQTextGlyphRecord& record, bool selectable) {
        const bool selected = selectable && record.selected && !shared;
        if (selected) {
            if (VQRasterFillStyle* box = styleOf(record.colorIndex, false))
                VQRenderShapeDef::RenderRectangle(*rasterizer, state->GetCharRect(record), glyphToDevice, box, nullptr, false);
        }
        VQRasterFillStyle* style = styleOf(record.colorIndex, selected);
        if (!style) return;
        if (auto* glyph = record.glyph) {
            const double scale = record.size / (record.fontInTwentieths ? 20480.0 : 1024.0);
            int64_t x = int64_t(record.x) + scrollX;
            if (record.alignmentCode == 1) x += alignShift;
            if (record.alignmentCode == 2) x += alignShift / 2;
            const double y = double(record.y) + scrollY;
            glyph->AddEdgesToRasterizer(*rasterizer, VQGlyphToDevice(glyphToDevice, scale, double(x), y), nullptr,
                                        nullptr, false, style, nullptr, 0);
        }
        if (record.underline)
            VQRenderShapeDef::RenderRectangle(*rasterizer, state->GetUnderlineRect(record), glyphToDevice, style, nullptr,
                                              false);
    };
    const int32_t lineCount = state->GetLineCount();
    for (int32_t line = 0; line < lineCount; ++line) {
        if (!everything) {
            VQRect stageBox;
            matrix.TransformRect(stageBox, state->GetLineRect(line));
            if (!Meets(stageBox, update)) continue;
        }
        for (const VQTextGlyphRecord& record : state->GetRunRecords(line)) drawRecord(record, false);
        for (const VQTextGlyphRecord& record : state->GetCharRecords(line)) drawRecord(record, true);
    }
    if (!shared && caretColor != 0)
        VQRenderShapeDef::RenderRectangle(*rasterizer, state->GetCaretBox(), glyphToDevice,
                                          palette[size_t(2 * colorCount + 2)], nullptr, false);
    return true;
}

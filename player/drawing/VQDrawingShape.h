#pragma once
// VQDrawingShape: the shape a clip's drawing methods build. Besides the shape's own paths
// it follows the outline of the current fill: the point where that fill's edges began.
// A fill outline is always closed back to that point, for the rasterizer fills from
// every edge to the right until an edge of the same fill turns it off, and an open
// outline would leak its fill across the stage:
// - when the pen moves or another fill starts, by an edge that fills and draws no line;
// - at endFill, by an edge with the current line as well;
// - for as long as it stays open, for every drawing of the shape only (the script may
//   go on with the outline later).
// Drawn as a mask, every style group has its own record, so that the outlines of one
// group never switch off those of another.

#include <cstdint>

#include "render/shape/VQRenderShapeDef.h"

class VQDrawingShape : public VQRenderShapeDef {
public:
    VQDrawingShape();

    // Moves the pen; an open fill outline is closed first.
    void MovePen(const VQPoint& point);
    void AddLine(const VQPoint& point);
    void AddCurve(const VQPoint& control, const VQPoint& anchor);
    // Adds the fill (taken over) and selects it for the edges from the pen on; an open
    // outline of the previous fill is closed first and the pen stays where it is.
    void StartFill(VQFillStyle* fill);
    // Closes the fill outline (or, without a fill, the current path) with a line back to
    // where it began, and selects no fill.
    void EndFill();
    void Clear(bool resetBounds) override;

    // A fill outline is open: edges of the current fill that do not end where they began.
    bool HasOpenFill() const;

    // The raster records for drawing the shape as a mask: one per style group, the group
    // still open included (edges may follow the last endFill).
    VQRasterFillStyle* CreateRasterFillStyles(VQRenderDisplayServices* owner) override;
    int32_t GetMaskRecordCount() const { return int32_t(m_currentGroup) + 1; }

    // Draws with an open fill outline closed for this drawing; as a mask, the group still
    // open is drawn too.
    bool Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                VQRasterFillStyle* maskStyle) override;

private:
    // Notes the outline's start when the edge just added is the current fill's first.
    void NoteFilledEdge();
    // The closing edge of the open outline: filled, no line, the pen stays.
    VQRenderEdge ClosingEdge() const;

    int32_t m_fillStart = -1;  // the point the open outline began at; -1 when none is open
};

#pragma once
// VQClipDrawing: what a movie clip's script drew with lineStyle, beginFill,
// beginGradientFill, moveTo, lineTo, curveTo, endFill and clear. It keeps a shape of its
// own (never in a dictionary) that grows edge by edge, the clip's raster records for
// drawing that shape as the shape of a mask, and does the clip's side of each operation:
// bounds kept as segments arrive (the shape unions each new segment into its bounds, so
// N segments cost O(N)), and the changed area added to the dirty region.
//
// Units: twips; colours are words 0xRRGGBBAA.

#include <cstdint>
#include <memory>

#include "foundation/geometry/VQPoint.h"
#include "foundation/geometry/VQRect.h"

class VQDrawingBudget;
class VQFillStyle;
class VQPlayerMovieClip;
class VQRasterFillStyle;
class VQDrawingShape;
class VQRenderShapeDef;
struct VQDrawState;

class VQClipDrawing {
public:
    // Edges one clip's drawing holds: segments past it, or past the budget of the
    // player's drawings together (VQDrawingBudget), are dropped (the pen stays at the
    // last one kept), so that a script drawing millions of segments, in one clip or in
    // many, neither exhausts memory nor takes minutes a frame to draw.
    static constexpr int32_t kMaxEdges = 1 << 16;
    // For tests: a lower cap.
    void SetMaxEdges(int32_t edges) { m_maxEdges = edges; }

    explicit VQClipDrawing(VQPlayerMovieClip& clip);
    ~VQClipDrawing();
    VQClipDrawing(const VQClipDrawing&) = delete;
    VQClipDrawing& operator=(const VQClipDrawing&) = delete;

    // ---- the script operations ----
    // A new line style for the edges drawn from now on.
    void SetLineStyle(uint32_t widthTwips, uint32_t color);
    // Edges drawn from now on have no line.
    void ClearLineStyle();
    // Adds the fill (taken over) and selects it; an open outline of the previous fill is
    // closed first.
    void BeginFill(VQFillStyle* fill);
    void MoveTo(const VQPoint& point);
    void LineTo(const VQPoint& point);
    void CurveTo(const VQPoint& control, const VQPoint& anchor);
    // Closes the current path and makes the clip's mask records again.
    void EndFill();
    // Empties the shape, its styles and its bounds.
    void Clear();
    // The clip left the display list: its edges leave the player's budget (the shape stays
    // as it was), and segments drawn into it from now on are dropped.
    void LeaveBudget();

    // Segments dropped at either cap since the last Clear.
    int64_t GetDroppedSegments() const { return m_dropped; }

    // ---- what the clip reads ----
    // The shape's bounds (with the widest line) or edge bounds (without); empty when
    // nothing was drawn.
    VQRect GetBounds(bool edges) const;
    bool IsEmpty() const;
    // Draws the shape with the clip's global matrix: as content, or as the shape of a
    // mask (state.asClip), where the clip's render object is the drawing's records.
    void Draw(const VQDrawState& state);
    // Draw is drawing the shape as a mask: the clip's render object is the drawing's
    // records (null before the first EndFill).
    bool IsDrawingMask() const { return m_drawingMask; }
    VQRasterFillStyle* GetMaskRecords();
    const VQRenderShapeDef& GetShape() const;

private:
    // The clip's bounds follow the shape; with invalidate, the new area is redrawn.
    void ShapeChanged(bool invalidate);
    void DropRecords();
    // The records for drawing the shape as a mask, one per style group.
    void MakeRecords();
    // Whether one more segment fits; counts (and reports once) a segment that does not.
    bool Fits();
    // The player's budget (null without a player), and the shape's edges counted in it.
    VQDrawingBudget* Budget() const;
    void CountEdges();

    VQPlayerMovieClip& m_clip;
    std::unique_ptr<VQDrawingShape> m_shape;
    VQRasterFillStyle* m_records = nullptr;  // made by EndFill
    int m_recordCount = 0;
    int64_t m_dropped = 0;
    int64_t m_counted = 0;  // the edges this drawing holds in the player's budget
    bool m_leftBudget = false;
    int32_t m_maxEdges = kMaxEdges;
    bool m_drawingMask = false;
};

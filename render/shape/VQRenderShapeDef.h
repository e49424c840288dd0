#pragma once
// VQRenderShapeDef: the character definition of DefineShape (2), DefineShape2 (22),
// DefineShape3 (32) and DefineShape4 (83), and the shape that the drawing API and other
// definitions build in memory. It keeps the tag body as read and decodes it on first Lock
// into a model of points, edges and style arrays; it re-encodes the body from the model
// when none is stored; and it draws itself by handing prepared raster fill styles and
// edges to the rasterizer.
//
// Style groups: a group is the run of edges that uses one set of style arrays (a style
// change with new styles starts the next). Edges and styles record their group; line
// styles are further ordered into colour sub-groups when drawn.
//
// Indexes: SWF style indexes are 1-based with 0 for none; the model keeps 0-based array
// indexes with -1 for none.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/geometry/VQPoint.h"
#include "render/shape/VQPointArray.h"
#include "render/shape/VQRenderEdge.h"
#include "render/shape/VQShapeDrawing.h"
#include "render/styles/VQFillStyle.h"
#include "swf/core/VQRenderDefinition.h"

class VQArchive;
class VQRasterizer;
class VQRasterFillStyle;
class VQRenderDrawTarget;

class VQRenderShapeDef : public VQRenderDefinition {
    VQ_DECLARE_CLASS(VQRenderShapeDef)
public:
    using StyleArray = std::vector<std::unique_ptr<VQFillStyle>>;

    // DefineShape4 flags byte.
    static constexpr uint8_t kFlagNonZeroWinding = 0x04;

    VQRenderShapeDef();
    VQRenderShapeDef(int32_t id, const VQRect& bounds, VQRenderDictionary* dictionary);
    ~VQRenderShapeDef() override;

    // Definition slots.
    void Serialize(VQArchive& archive) override;
    int Lock() override;
    int Unlock() override;
    VQRect GetBounds(VQRect& out) override;
    VQRect GetEdgeBounds(VQRect& out) override;
    // The bounds and edge bounds at a morph ratio (the shape ignores the ratio).
    virtual VQRect GetBoundsAt(VQRect& out, uint32_t ratio);
    virtual VQRect GetEdgeBoundsAt(VQRect& out, uint32_t ratio);
    VQRasterFillStyle* CreateRasterFillStyles(VQRenderDisplayServices* owner) override;
    VQRasterFillStyle* TerminateRasterFillStyles(VQRasterFillStyle* records) override;
    bool Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                VQRasterFillStyle* maskStyle) override;
    bool EncodeTagBody() override;
    VQRenderDefinition* Clone() const override;
    void ApplyIdRemap(const VQMapDWordToDWord& idMap) override;
    void CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) override;

    // Model slots.
    // Appends a copy of the edge with its own styles, in the current group.
    virtual VQRenderEdgeList::Node* AddEdgeRecord(const VQRenderEdge& edge);
    // Appends a copy with the current styles and group.
    virtual VQRenderEdgeList::Node* AddEdge(VQRenderEdge& edge);
    virtual int32_t AddPoint(const VQPoint& point);
    virtual int32_t AddPoints(const VQPoint* points, int32_t count);
    virtual void Clear(bool resetBounds);
    virtual void EndShape();
    virtual void UpdateMaxLineWidth(const VQFillStyle& lineStyle);
    virtual uint16_t NextStyleGroup();

    // Decoding.
    // Decodes the raw body into the model (throws the archive exception on a broken body).
    virtual void ParseTagBody();
    void ReadStyleArrays(VQArchive& archive);
    void ReadShapeRecords(VQArchive& archive);
    void AddFillStyle(int32_t swfIndex, VQFillStyle* style);
    void AddLineStyle(int32_t swfIndex, VQFillStyle* style);
    // Sets the current fill 1 (side 1) or fill 0 from a SWF index, or from an array index
    // + 1 when isArrayIndex.
    void SetFillStyleIndex(bool side1, int32_t index, bool isArrayIndex);
    void SetLineStyleIndex(int32_t index, bool isArrayIndex);
    // The fill style at array index n - 1, or null.
    VQFillStyle* GetFillStyle(int32_t n) const;
    void SetSharePoints(bool on);
    bool IsSingleBitmapRect() const;
    bool IsParsed() const { return m_parsed != 0; }

    // Drawing API (twips).
    void MoveTo(const VQPoint& point);
    void LineTo(const VQPoint& point);
    void CurveTo(const VQPoint& control, const VQPoint& anchor);
    void CloseShapePath();

    // Encoding.
    void WriteStyleArrays(VQArchive& archive, const std::vector<const VQFillStyle*>& lines,
                          const std::vector<const VQFillStyle*>& fills);
    void WriteShapeRecords(VQArchive& archive, VQRenderEdgeList& edges);

    // Hands the edges over: fills from the records (one record for every filled side with
    // oneFill, the record of the edge's group with byGroup), lines from the line records.
    // Texts draw their glyphs through it with one fill.
    virtual void AddEdgesToRasterizer(VQRasterizer& rasterizer, const VQDeviceTransform& device,
                                      VQRasterFillStyle* fills, VQRasterFillStyle* lines, bool nonZero,
                                      VQRasterFillStyle* oneFill, VQRasterFillStyle* byGroup, uint32_t ratio);

    // Rectangles drawn through the rasterizer for other definitions (16.16 device units):
    // four straight edges with the fill as style A and the line as stroke.
    static void RenderRectangle(VQRasterizer& rasterizer, const VQRect& rectangle, const VQDeviceTransform& device,
                                VQRasterFillStyle* fill, VQRasterFillStyle* line, bool nonZero);

    // Model access.
    const VQPointArray& GetPoints() const { return m_points; }
    const VQRenderEdgeList& GetEdges() const { return m_edges; }
    const StyleArray& GetFillStyles() const { return m_fillStyles; }
    const StyleArray& GetLineStyles() const { return m_lineStyles; }
    uint16_t GetCurrentGroup() const { return m_currentGroup; }
    int32_t GetMaxLineWidth() const { return m_maxLineWidth; }
    bool HasStyleArrays() const { return m_hasStyleArrays != 0; }
    void SetHasStyleArrays(bool on) { m_hasStyleArrays = on ? 1 : 0; }
    bool ColorsHaveAlpha() const { return m_colorsHaveAlpha != 0; }
    void SetColorsHaveAlpha(bool on) { m_colorsHaveAlpha = on ? 1 : 0; }
    uint8_t GetShapeFlags() const { return m_shapeFlags; }
    void SetShapeFlags(uint8_t flags) { m_shapeFlags = flags; }
    const VQRect& GetStoredEdgeBounds() const { return m_edgeBounds; }
    void SetStoredEdgeBounds(const VQRect& bounds) { m_edgeBounds = bounds; }

protected:
    // Raster fill styles for one drawing (from the active rasterizer's pool), one per
    // style; null without styles.
    VQRasterFillStyle* PrepareFillStyles(VQRasterizer& rasterizer, VQRenderDrawTarget& target,
                                         VQRenderDisplayServices* owner, const VQDeviceTransform& device,
                                         const VQRenderColorTransform* transform, int64_t n,
                                         VQRasterFillStyle* clipChain, bool plain, uint32_t ratio);
    VQRasterFillStyle* PrepareLineStyles(VQRasterizer& rasterizer, VQRenderDrawTarget& target,
                                         VQRenderDisplayServices* owner, const VQDeviceTransform& device,
                                         const VQRenderColorTransform* transform, int64_t n,
                                         VQRasterFillStyle* clipChain, bool plain, uint32_t ratio);
    // Fills one raster fill style from a model style (solid, gradient or bitmap).
    void PrepareFill(VQRasterizer& rasterizer, const VQFillStyle& style, VQRasterFillStyle& record,
                     const VQDeviceTransform& device, const VQRenderColorTransform* transform, uint32_t ratio);
    // Binds and locks the bitmaps of bitmap fills (on Lock) or unlocks them.
    virtual void LockBitmaps();
    virtual void UnlockBitmaps();
    // The bitmap fills of the styles (and of DefineShape4 line fills), for id remapping and
    // dependency walks.
    virtual void ForEachBitmapFill(const std::function<void(VQFillStyleBitmap&)>& visit);
    void CopyModelFrom(const VQRenderShapeDef& other);

    VQPoint m_currentPoint;
    uint8_t m_sharePoints = 1;
    int32_t m_lastPoint = -1;
    int32_t m_maxLineWidth = 0;
    int32_t m_pathStart = -1;
    VQRect m_edgeBounds;
    uint8_t m_shapeFlags = 0;
    VQPointArray m_points;
    VQRenderEdgeList m_edges;
    StyleArray m_fillStyles;
    StyleArray m_lineStyles;
    std::vector<int32_t> m_fillIndexMap;  // SWF fill index -> array index
    std::vector<int32_t> m_lineIndexMap;
    int32_t m_currentFill0 = -1;
    int32_t m_currentFill1 = -1;
    int32_t m_currentLine = -1;
    uint16_t m_currentGroup = 0;
    uint8_t m_edgesAdded = 0;
    uint8_t m_colorsHaveAlpha = 0;
    uint8_t m_hasStyleArrays = 0;
    uint8_t m_parsed = 0;
    std::vector<int32_t> m_fillReverseMap;  // array index -> SWF index
    std::vector<int32_t> m_lineReverseMap;
    // Encoder state.
    int32_t m_fillBits = 0;
    int32_t m_lineBits = 0;
    int32_t m_lastFill0 = 0;
    int32_t m_lastFill1 = 0;
    int32_t m_lastLine = 0;
    // Bitmap definitions this shape holds locked.
    std::vector<VQRenderDefinition*> m_lockedBitmaps;
    std::vector<size_t> m_lockBatches;  // how many each Lock took
};

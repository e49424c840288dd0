#pragma once
// VQActMap: the act map mode of the stage editor, without a toolkit. It keeps the pan,
// the hover and selection state and the drag state over a VQActMapTree read from the
// presentation, interprets the pointer (click, pan, start of an act drag), answers the
// drop effect of an act or theme asset dragged over the map, and performs the drops and
// the act commands on the presentation, each as one undo step. The window draws what
// it says (tree, zones, highlights) and turns toolkit events into these calls.

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/geometry/VQPoint.h"
#include "foundation/geometry/VQRect.h"
#include "studio/document/actmap/VQActMapGeometry.h"
#include "studio/document/actmap/VQActMapTree.h"

class VQActMapHost;
class VQDragTokenEntry;
class VQAppThemeDoc;
class VQCPresentation;

class VQActMap {
public:
    // Map state bits.
    static constexpr uint32_t kZoomingIn = 0x10;
    static constexpr uint32_t kZoomingOut = 0x20;
    static constexpr uint32_t kAfterZone = 0x100;
    static constexpr uint32_t kBeforeZone = 0x200;
    static constexpr uint32_t kAboveZone = 0x400;
    static constexpr uint32_t kOwnDragLeft = 0x800;
    // Drop effects.
    static constexpr uint32_t kEffectNone = 0;
    static constexpr uint32_t kEffectCopy = 1;
    static constexpr uint32_t kEffectMove = 2;
    static constexpr uint32_t kEffectLink = 4;
    // Key state bits of the pointer and drag messages.
    static constexpr uint32_t kKeyShift = 0x4;
    static constexpr uint32_t kKeyControl = 0x8;
    // Cursors.
    static constexpr int kCursorArrow = 0;
    static constexpr int kCursorHover = 324;
    static constexpr int kCursorPan = 326;
    // Commands.
    static constexpr int kInsertNewAct = 33392;
    static constexpr int kRemoveSelectedAct = 33393;

    // What a drag over the map carries (already looked up from its token).
    struct Dragged {
        VQPresentationSection* act = nullptr;       // an act from the act windows
        VQPresentationLayout* ownLayout = nullptr;  // an act of this map
        bool themeAsset = false;
    };

    VQActMap(VQAppThemeDoc& doc, VQActMapHost& host);

    // Entering the mode: the scenes' previews are rendered, the map read and centred in
    // the client area.
    void Enter(int32_t clientWidth, int32_t clientHeight);
    // Reads the tree again and the pan limits for the client size; keeps the selection
    // on the same layout when it is still placed.
    void Recalc(int32_t clientWidth, int32_t clientHeight);
    const VQActMapTree& Tree() const { return m_tree; }
    VQCPresentation* GetPresentation() const { return Presentation(); }

    // ---- pan and zoom ----
    VQPoint GetPan() const { return m_pan; }
    // Within the limits; false when it did not change.
    bool SetPan(const VQPoint& pan);
    const VQActMapGeometry::PanLimits& GetPanLimits() const { return m_limits; }
    // The zoom slider: the presentation's preview scale, clamped; false when unchanged.
    bool SetScale(double scale);

    // ---- pointer (view pixels) ----
    void OnMouseMove(const VQPoint& point, bool buttonDown);
    void OnButtonDown(const VQPoint& point);
    void OnButtonUp(const VQPoint& point);
    // True when the press has become a drag of an act: the window starts the toolkit's
    // drag with DragPayloadLayout() and calls EndOwnDrag with the result.
    bool TakeDragStart();
    VQPresentationLayout* DragPayloadLayout() const { return m_draggedLayout; }
    // The toolkit's drag ended: dropped nowhere after leaving the window deletes the act.
    void EndOwnDrag(uint32_t effect);
    void OnDeleteKey();
    int GetCursor() const { return m_cursor; }
    bool IsButtonDown() const { return m_buttonDown; }
    // Whether a context menu opens at the hovered place.
    bool WantsContextMenu() const;

    // ---- hover and selection ----
    int HoveredNode() const { return m_hoverNode; }
    int HoveredScene() const { return m_hoverScene; }
    int SelectedNode() const { return m_selectedNode; }
    VQRect SelectionFrame() const;
    uint32_t GetState() const { return m_state; }
    // Hit tests of the map (map coordinates, the pan taken off).
    void HoverHitTest(const VQPoint& point);

    // ---- drops ----
    // The payload of a drag entering the map, in one of the formats it takes (an act of
    // the act windows, an act of this map while its own drag runs, a theme asset); false
    // when the payload names no live object of this process.
    bool OnDropEnter(std::string_view format, const void* data, size_t size);
    // The payload of the map's own drag, to be kept while the toolkit's drag runs.
    std::unique_ptr<VQDragTokenEntry> OfferDragPayload() const;
    void OnDropEnter(const Dragged& dragged);
    void OnDropLeave();
    uint32_t OnDropOver(uint32_t keyState, const VQPoint& point, bool themeLoading = false);
    // Performs the drop; true when the presentation changed.
    bool OnDropData(uint32_t effect, const VQPoint& point);
    int DropTargetNode() const { return m_dropNode; }
    int DropTargetScene() const { return m_dropScene; }
    void DropHitTest(const VQPoint& point);

    // ---- commands ----
    bool CanRun(int command) const;
    bool Run(int command);
    bool InsertNewAct();
    bool RemoveSelectedAct();
    bool DeleteSelectedAct();

private:
    VQCPresentation* Presentation() const;
    VQPoint ToMap(const VQPoint& view) const { return VQPoint(view.x - m_pan.x, view.y - m_pan.y); }
    void ClearHover();
    void ClearSelection();
    void ClearDrop();
    bool GoToScene(int node, int scene);
    // After a structural change: chain and states again, tree read again.
    void AfterChange(bool rebuildChain);
    void RenderPreviews();
    bool PerformDrop(uint32_t effect);

    VQAppThemeDoc& m_doc;
    VQActMapHost& m_host;
    VQActMapTree m_tree;
    int32_t m_clientWidth = 0, m_clientHeight = 0;
    VQPoint m_pan;
    VQActMapGeometry::PanLimits m_limits;
    uint32_t m_state = 0;
    int m_cursor = kCursorArrow;

    // Pointer.
    bool m_buttonDown = false;
    bool m_dragging = false;
    bool m_dragStartPending = false;
    VQPoint m_press;
    VQPoint m_panAtPress;

    // Hover: the node, whether the hit was its link (before zone), the scene.
    int m_hoverNode = -1;
    bool m_hoverOnLink = false;
    int m_hoverScene = -1;
    // Selection.
    int m_selectedNode = -1;
    bool m_selectedOnLink = false;
    VQPresentationLayout* m_selectedLayout = nullptr;

    // Drag and drop.
    Dragged m_dragged;
    VQPresentationLayout* m_draggedLayout = nullptr;
    int m_dropNode = -1;
    int m_dropScene = -1;
};

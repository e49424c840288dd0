/*
 * Paints the act map into a memory bitmap, back to front, from the state the map object holds;
 * nothing in the map is changed. Each pass moves map rectangles by the pan to get view pixels. The
 * first pass walks the tree and draws chevrons, connectors and strips, noting on the way where the
 * current scene lies. The highlights, zones and selection frame follow, because they blend with or
 * cover the pixels already there. Node indices from the map are used directly on its tree, so the
 * two must match when painting starts.
 */
#include "studio/document/actmap/VQActMapPainter.h"

#include <algorithm>

#include "foundation/image/VQMemoryDIB.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/actmap/VQActMap.h"
#include "studio/document/canvas/VQDibCanvas.h"

namespace VQActMapPainter {

namespace {

VQRect Moved(VQRect rect, const VQPoint& pan) {
    if (!rect.IsEmpty()) rect.Offset(pan);
    return rect;
}

// A rectangle that merely touches an edge of the view does not count, as right and bottom lie
// outside.
bool Overlaps(const VQRect& r, int32_t width, int32_t height) {
    return !r.IsEmpty() && r.right > 0 && r.bottom > 0 && r.left < width && r.top < height;
}

// A chevron of half the square's width, centred in the square of half the box height
// at x.
void Chevron(VQDibCanvas& canvas, int32_t x, const VQRect& box, uint32_t colour) {
    // For a box 100 high, a is 50, the chevron 25 wide and 50 high, starting 25 below the box's
    // top and 12 right of x. The minimum of 1 keeps some width for very low boxes.
    const int32_t a = (box.bottom - box.top) / 2;
    const int32_t w = std::max(a / 2, 1);
    const int32_t h = a;
    const int32_t top = box.top + (box.bottom - box.top - h) / 2;
    const int32_t left = x + (a - w) / 2;
    canvas.FillChevron(VQRect(left, top, left + w, top + h), colour);
}

}  // namespace

void Paint(const VQActMap& map, VQMemoryDIB& target, const VQActMapColours& colours) {
    VQDibCanvas canvas(target);
    canvas.Fill(colours.background);
    const VQActMapTree& tree = map.Tree();
    const VQPoint pan = map.GetPan();
    const int32_t width = canvas.Width(), height = canvas.Height();
    const VQCPresentation* p = map.GetPresentation();
    const VQPresentationLayout* currentLayout = p ? p->GetCurrentLayout() : nullptr;
    const VQPresentationPoint* currentPoint = p ? p->GetCurrentPoint() : nullptr;
    // Filled in during the loop but blended after it, so that the current scene's tint lies over
    // the hover or drop tint.
    VQRect currentScene;
    bool currentIsFirstEntry = false;

    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        const VQActMapNode& node = tree.nodes[i];
        const VQRect box = Moved(node.box, pan);
        // A node with an empty box gets nothing at all, not even its chevrons or connector.
        if (box.IsEmpty()) continue;
        const int32_t a = (box.bottom - box.top) / 2;
        // Chevrons: before the root, after an act that has a next one, before a hung act.
        if (node.parent < 0 && Overlaps(VQRect(box.left - a, box.top, box.left, box.bottom), width, height))
            Chevron(canvas, box.left - a, box, colours.chevron);
        if (node.next >= 0 && Overlaps(VQRect(box.right, box.top, box.right + a, box.bottom), width, height))
            Chevron(canvas, box.right, box, colours.chevron);
        if (node.nestedInScene) {
            Chevron(canvas, box.left - a, box, colours.chevron);
            // The dotted connector from the scene it hangs from.
            const VQActMapNode& parent = tree.nodes[size_t(node.parent)];
            // The node does not know its scene, so the parent's scenes are searched for the one
            // whose nested list holds this node's index.
            for (size_t s = 0; s < parent.scenes.size(); ++s) {
                if (std::find(parent.scenes[s].nested.begin(), parent.scenes[s].nested.end(), int(i)) ==
                    parent.scenes[s].nested.end())
                    continue;
                const VQRect scene = Moved(tree.SceneRect(node.parent, int(s)), pan);
                if (scene.IsEmpty()) break;
                const int32_t x = (scene.left + scene.right) / 2;
                // Both ends are cut to the view, so a long connector costs no more than the view's
                // height. Dashes are 3 pixels with gaps of 3: from 120 they start at 120, 126, 132
                // and so on.
                const int32_t from = std::max(scene.bottom, 0);
                const int32_t to = std::min((box.top + box.bottom) / 2, height);
                for (int32_t y = from; y < to; y += 6) canvas.FillRect(VQRect(x - 1, y, x + 2, y + 3), colours.chevron);
                canvas.FillRect(VQRect(x, to - 1, box.left - a, to + 1), colours.chevron);
                break;
            }
        }
        // This test comes after the chevrons and the connector because they lie outside the box
        // and can be visible when the box is not.
        if (!Overlaps(box, width, height)) continue;
        if (node.layout && node.layout->GetStripImage().IsValid())
            canvas.Blit(node.layout->GetStripImage(), box.left, box.top);
        else canvas.FillRect(box, colours.darkShadow);
        // The act's own first entry is tinted.
        if (!node.scenes.empty()) canvas.BlendRect(Moved(tree.SceneRect(int(i), 0), pan), 0xA0A0E4, 128);
        // The null check matters: without a presentation currentLayout is null too, and a node
        // without a layout would match it.
        if (node.layout && node.layout == currentLayout)
            for (size_t s = 0; s < node.scenes.size(); ++s)
                if (node.scenes[s].point == currentPoint) {
                    currentScene = Moved(tree.SceneRect(int(i), int(s)), pan);
                    currentIsFirstEntry = s == 0;
                }
    }

    // The drop target scene, else the hovered one.
    const int dropNode = map.DropTargetNode(), dropScene = map.DropTargetScene();
    // Both indices are needed. A drop over a node but none of its scenes falls through to the
    // hovered scene.
    if (dropNode >= 0 && dropScene >= 0)
        canvas.BlendRect(Moved(tree.SceneRect(dropNode, dropScene), pan), colours.darkShadow, 128);
    else if (map.HoveredNode() >= 0 && map.HoveredScene() >= 0)
        canvas.BlendRect(Moved(tree.SceneRect(map.HoveredNode(), map.HoveredScene()), pan), colours.darkShadow, 128);
    // Still empty when the current scene was not found or its act lies outside the view.
    if (!currentScene.IsEmpty())
        canvas.BlendRect(currentScene, currentIsFirstEntry ? 0x505050 : colours.highlight, 128);

    // The zones of a drop, else of the hover.
    const int zoneNode = dropNode >= 0 ? dropNode : map.HoveredNode();
    // The state bits do not say which node they belong to; the drop node takes precedence over the
    // hovered one.
    if (zoneNode >= 0) {
        const VQRect box = Moved(tree.nodes[size_t(zoneNode)].box, pan);
        const uint32_t state = map.GetState();
        if (state & VQActMap::kAfterZone) canvas.BlendRect(VQActMapGeometry::AfterZone(box), colours.darkShadow, 128);
        if (state & VQActMap::kBeforeZone) canvas.BlendRect(VQActMapGeometry::BeforeZone(box), colours.darkShadow, 128);
        // The strip above shows only for a drop, never for a hover. A box 100 high has a zone of
        // 20, and the bar, inset by 3 at top and bottom, is 14 high.
        if ((state & VQActMap::kAboveZone) && dropNode >= 0) {
            const int32_t fifth = (box.bottom - box.top) / 5;
            canvas.FillRect(VQRect(box.left, box.top - fifth + 3, box.right, box.top - 3), 0x000000);
        }
    }
    const VQRect frame = map.SelectionFrame();
    // A left of -1 means there is no selection. The frame is drawn without adding the pan, so it
    // has to arrive in view pixels.
    if (frame.left != -1) {
        canvas.FrameRect(frame, colours.selection);
        // The second frame goes inside the first, so the thicker border does not grow past the
        // selection.
        VQRect inner = frame;
        inner.Inflate(-1, -1);
        canvas.FrameRect(inner, colours.selection);
    }
}

}  // namespace VQActMapPainter

/*
 * Flattens the linked layouts of a presentation into a vector of nodes that refer to each other by
 * index, and answers geometric and ancestry questions on it. FromPresentation walks the layouts
 * and passes each one to Add, which sets the links between parent and child, then fills in the
 * scene rectangles. The queries read only the nodes, so the tree must be built again when the
 * layouts move.
 */
#include "studio/document/actmap/VQActMapTree.h"

#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"

namespace {

// The strip is as tall as the box and half that height wide, ending at the box's left edge: a box
// of (100, 20, 200, 60) gives (80, 20, 100, 60).
VQRect LinkRectFor(const VQRect& box) {
    const int32_t half = (box.bottom - box.top) / 2;
    return VQRect(box.left - half, box.top, box.left, box.bottom);
}

}  // namespace

// The parent must have been added already, and parentScene must be one of its scenes, because both
// are used as indices unchecked. At least one scene is made even for a count of 0, so scene 0
// exists on each node added here.
int VQActMapTree::Add(const VQRect& box, int parent, int parentScene, int sceneCount, VQPresentationLayout* layout,
                      VQPresentationSection* section) {
    VQActMapNode node;
    node.box = box;
    node.layout = layout;
    node.section = section;
    node.parent = parent;
    node.scenes.resize(size_t(std::max(sceneCount, 1)));
    const int index = int(nodes.size());
    if (parent < 0) {
        root = index;
    } else {
        node.linkRect = LinkRectFor(box);
        if (parentScene < 0) {
            nodes[size_t(parent)].next = index;
        } else {
            node.nestedInScene = true;
            nodes[size_t(parent)].scenes[size_t(parentScene)].nested.push_back(index);
        }
    }
    nodes.push_back(std::move(node));
    return index;
}

VQActMapTree VQActMapTree::FromPresentation(const VQPresentation* presentation) {
    VQActMapTree tree;
    if (!presentation || !presentation->GetRootLayout()) return tree;
    // Walked with an explicit stack: a long line of acts is no deep recursion.
    struct Pending {
        VQPresentationLayout* layout;
        int parent;
        int parentScene;
    };
    std::vector<Pending> pending{{presentation->GetRootLayout(), -1, -1}};
    while (!pending.empty()) {
        Pending p = pending.back();
        pending.pop_back();
        VQPresentationLayout* layout = p.layout;
        const int count = layout->GetPointCount();
        const int index =
            tree.Add(layout->GetPlacedRect(), p.parent, p.parentScene, count, layout, layout->GetSection());
        for (int i = 0; i < count; ++i) {
            VQPresentationPoint* point = layout->GetPointByIndex(i);
            tree.nodes[size_t(index)].scenes[size_t(i)].point = point;
            tree.nodes[size_t(index)].scenes[size_t(i)].rect = point->GetSceneRect();
        }
        // Pushed in reverse so that they are added in order.
        if (VQPresentationLayout* child = layout->GetChildLayout()) pending.push_back({child, index, -1});
        // The following act lies at the bottom of the stack, so acts hung below scenes are
        // numbered before it, subtree by subtree. A root with A below scene 0, B below scene 2 and
        // C following becomes root 0, A 1, B 2, C 3 if none of them leads further.
        for (int i = count - 1; i >= 0; --i) {
            VQPresentationPoint* point = layout->GetPointByIndex(i);
            for (int k = layout->GetContextLayoutCount(point) - 1; k >= 0; --k)
                if (VQPresentationLayout* nested = layout->GetNestedLayout(point, k))
                    pending.push_back({nested, index, i});
        }
    }
    return tree;
}

VQRect VQActMapTree::SceneRect(int node, int scene) const {
    const VQActMapNode& n = nodes[size_t(node)];
    VQRect rect = n.scenes[size_t(scene)].rect;
    if (rect.IsEmpty() || n.box.IsEmpty()) return VQRect();
    rect.Offset(n.box.left, n.box.top);
    return rect;
}

bool VQActMapTree::IsInSubtree(int node, int ancestor) const {
    if (ancestor < 0) return false;
    // A following act has the act before it as parent, so the rest of a line counts as part of the
    // subtree too.
    for (int at = node; at >= 0; at = nodes[size_t(at)].parent)
        if (at == ancestor) return true;
    return false;
}

int VQActMapTree::FindLayout(const VQPresentationLayout* layout) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].layout == layout) return int(i);
    return -1;
}

VQRect VQActMapTree::Bounds() const {
    VQRect bounds;
    for (const VQActMapNode& node : nodes) bounds.UnionWith(node.box);
    return bounds;
}

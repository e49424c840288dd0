#pragma once
// VQActMapTree: the act map's picture of the presentation's structure, as plain
// rectangles in map coordinates: one node per placed act (a VQPresentationLayout) with its
// box, the rectangle of the arrow that leads into it, its scenes' thumbnail rectangles and
// the acts hung below each scene. The map's hit tests and drop zones work on this
// snapshot only, so they are tested with hand-made trees; FromPresentation reads it off
// the arranged layouts after every structural change.

#include <algorithm>
#include <vector>

#include "foundation/geometry/VQRect.h"

class VQPresentation;
class VQPresentationLayout;
class VQPresentationPoint;
class VQPresentationSection;

struct VQActMapScene {
    VQPresentationPoint* point = nullptr;
    // Relative to the box's top-left corner, as the layout arranges its strip.
    VQRect rect;
    std::vector<int> nested;  // nodes hung below this scene
};

struct VQActMapNode {
    VQPresentationLayout* layout = nullptr;
    VQPresentationSection* section = nullptr;
    VQRect box;
    // The arrow from the act before (the square of half the box height left of the box);
    // unset for the root act.
    VQRect linkRect;
    int parent = -1;  // the act before it, or the act whose scene it hangs from
    int next = -1;    // the act that follows on the same line
    bool nestedInScene = false;
    std::vector<VQActMapScene> scenes;  // scene 0 is the act's own first entry
};

class VQActMapTree {
public:
    std::vector<VQActMapNode> nodes;
    int root = -1;

    // Adds a node under parent (-1: the root), as the parent's next act or hung below its
    // scene; the link rectangle follows from the box. Returns its index.
    int Add(const VQRect& box, int parent, int parentScene, int sceneCount, VQPresentationLayout* layout = nullptr,
            VQPresentationSection* section = nullptr);

    static VQActMapTree FromPresentation(const VQPresentation* presentation);

    // The scene's rectangle in map coordinates.
    VQRect SceneRect(int node, int scene) const;
    // Whether node lies in the subtree of ancestor (itself included).
    bool IsInSubtree(int node, int ancestor) const;
    int FindLayout(const VQPresentationLayout* layout) const;
    // The union of every box (unset when empty).
    VQRect Bounds() const;
};

#pragma once
// The geometry of a shape for comparisons: its visible edges as a sorted list of
// undirected segments with their styles by value.

#include <algorithm>
#include <tuple>
#include <vector>

#include "render/shape/VQRenderMorphDef.h"
#include "render/shape/VQRenderShapeDef.h"

// The geometry of a shape as a sorted list of undirected edges with their styles by value.
using EdgeKey = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool, uint32_t, uint32_t, uint32_t>;

inline std::vector<EdgeKey> Geometry(const VQRenderShapeDef& shape) {
    std::vector<EdgeKey> keys;
    const VQPointArray& p = shape.GetPoints();
    auto colour = [&](const VQRenderShapeDef::StyleArray& styles, int32_t index) -> uint32_t {
        if (index < 0 || size_t(index) >= styles.size()) return 0xDEAD;
        const VQFillStyle& s = *styles[size_t(index)];
        uint32_t c = s.GetColor();
        if (const auto* line = dynamic_cast<const VQLineStyle*>(&s)) c ^= line->GetWidth() * 0x9E37u;
        if (s.IsBitmap()) c = 0xB000 + static_cast<const VQFillStyleBitmap&>(s).GetBitmapId();
        return c;
    };
    for (VQRenderEdgeList::Node* n = shape.GetEdges().GetHead(); n; n = n->next) {
        VQRenderEdge e = n->edge;
        VQPoint a = p[int32_t(e.start)], b = p[int32_t(e.end)];
        if (a == b && !e.IsCurve()) continue;           // zero-length edges are not written
        if (e.fill0 == e.fill1 && e.lineStyle < 0) continue;  // nor invisible ones
        VQPoint c = e.IsCurve() ? p[e.control] : VQPoint();
        uint32_t f0 = colour(shape.GetFillStyles(), e.fill0), f1 = colour(shape.GetFillStyles(), e.fill1);
        if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) {
            std::swap(a, b);
            std::swap(f0, f1);
        }
        keys.emplace_back(a.x, a.y, b.x, b.y, c.x, c.y, e.IsCurve(), f0, f1, colour(shape.GetLineStyles(), e.lineStyle));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}


// A morph's edges in order, each start edge with the end edge it is paired with (points of
// both, and whether each is a curve): the order is what pairs them.
using EdgePair = std::tuple<VQPoint, VQPoint, VQPoint, bool, VQPoint, VQPoint, VQPoint, bool>;

inline std::vector<EdgePair> PairedGeometry(const VQRenderMorphDef& morph) {
    std::vector<EdgePair> pairs;
    const VQPointArray& p = morph.GetPoints();
    const VQPointArray& q = morph.GetEndPoints();
    const VQRenderEdgeList::Node* e = morph.GetEndEdges().GetHead();
    for (const VQRenderEdgeList::Node* s = morph.GetEdges().GetHead(); s && e; s = s->next, e = e->next) {
        const VQRenderEdge& a = s->edge;
        const VQRenderEdge& b = e->edge;
        pairs.emplace_back(p[int32_t(a.start)], p[int32_t(a.end)], a.IsCurve() ? p[a.control] : VQPoint(), a.IsCurve(),
                           q[int32_t(b.start)], q[int32_t(b.end)], b.IsCurve() ? q[b.control] : VQPoint(), b.IsCurve());
    }
    return pairs;
}

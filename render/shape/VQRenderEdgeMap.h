#pragma once
// VQRenderEdgeMap: for every point of a shape, the edges that meet there, ordered by the
// angle at which they leave it. The shape encoder uses it to chain edges into paths;
// Repair uses it to mend the fill sides of a shape whose edges disagree about them.

#include <cstdint>
#include <deque>
#include <map>
#include <unordered_set>
#include <vector>

#include "render/shape/VQRenderEdge.h"
#include "render/shape/VQRenderEdgeRefList.h"

class VQPointArray;

class VQRenderEdgeMap {
public:
    // One edge at a point, for looking at a list from outside.
    struct Reference {
        VQRenderEdge* edge;
        bool atStart;  // the edge starts at this point (else it ends here)
    };

    VQRenderEdgeMap() = default;
    VQRenderEdgeMap(const VQRenderEdgeMap&) = delete;
    VQRenderEdgeMap& operator=(const VQRenderEdgeMap&) = delete;

    // The start and end angles of every edge of the list (1/10000 radian, see
    // VQRenderEdge), from the points they refer to.
    static void ComputeAngles(VQRenderEdgeList& list, const VQPointArray& points);

    // Indexes the edges of the list by point; edges that start and end at the same point
    // are removed from the list. The list must outlive the map and stay as it is while
    // the map is used.
    void Build(VQRenderEdgeList& list);
    void BuildAndRepair(VQRenderEdgeList& list);
    // Mends the fill sides of the edges the map was built from, in three passes:
    // coincident edges are merged into one (fills that cancel are dropped), the edges round
    // a point whose fills disagree are reordered where an order exists in which they
    // agree, and every face that still disagrees takes the fill most of its edges give
    // it. Edges may be reversed; merged edges are removed from the list.
    void Repair();

    // The references at a point in order (empty when none).
    std::vector<Reference> At(uint32_t point) const;
    const VQRenderEdgeRefList* FindList(uint32_t point) const;

    // The encoder's choice of the next edge at a point: among the edges there other than
    // the current one and not fully marked, the first that continues both fills of the
    // current edge (fill0 and fill1 as travelled), else the first that continues one of
    // them, else the first; null when none is left.
    VQRenderEdge* FindNext(uint32_t point, const VQRenderEdge* current, int32_t fill0, int32_t fill1) const;

private:
    VQRenderEdgeRefList& ListAt(uint32_t point);
    VQRenderEdgeRef* NewRef(VQRenderEdge* edge);
    // Unlinks the reference and its partner from their lists and frees both.
    void RemoveWithPartner(VQRenderEdgeRef* ref);

    // The three passes of Repair.
    void MergeCoincidentEdges();
    // Merges the coincident edges from `first` up to `after` (exclusive) into the first.
    void MergeRun(VQRenderEdgeRef* first, VQRenderEdgeRef* after);
    void ReorderInconsistentPoints();
    bool ReorderToMatch(VQRenderEdgeRefList& list);
    void FillDisagreeingFaces();
    // Gives the side facing the walk of every edge round the face on the right of `start`
    // the fill found most often there.
    // (`refs` bounds the walk: the references in the map.)
    void FillFace(VQRenderEdgeRef* start, int refs);
    int CountRefs() const;

    // Ordered by point so that a repair does the same thing on every run.
    std::map<uint32_t, VQRenderEdgeRefList> m_lists;
    std::deque<VQRenderEdgeRef> m_refs;
    std::vector<VQRenderEdgeRef*> m_freeRefs;
    VQRenderEdgeList* m_list = nullptr;
    // Edges merged into a coincident one (or cancelled with it), to leave the list.
    std::unordered_set<const VQRenderEdge*> m_mergedAway;
};

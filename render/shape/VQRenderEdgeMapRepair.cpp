// The fill repair of the edge map. Round a point the edges are kept in the order they
// leave it, counter-clockwise on the screen, so the region between an edge and the next
// one lies on the first edge's fill 0 side and on the next edge's fill 1 side; a point is
// consistent when every such pair of sides agrees. A face is walked by crossing an edge
// to its far point and turning to the next edge there: the walk keeps the face on its
// right, the fill 1 side of an edge walked forward and the fill 0 side of one walked
// backward.

#include <cstddef>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "render/shape/VQRenderEdgeMap.h"

namespace {

bool HasNoFill(const VQRenderEdge& e) { return e.fill0 == -1 && e.fill1 == -1; }

// Every negative fill means none.
void ClearNegativeFills(VQRenderEdgeList& list) {
    for (VQRenderEdgeList::Node* n = list.GetHead(); n; n = n->next) {
        if (n->edge.fill0 < 0) n->edge.fill0 = -1;
        if (n->edge.fill1 < 0) n->edge.fill1 = -1;
    }
}

// The side of the edge that lies on the right of a walk leaving the list's point along it.
int32_t& SideFacing(const VQRenderEdgeRefList& list, const VQRenderEdgeRef& ref) {
    return list.StartsHere(ref) ? ref.edge->fill1 : ref.edge->fill0;
}

}  // namespace

void VQRenderEdgeMap::Repair() {
    if (!m_list) return;
    // The passes below compare fills by value.
    ClearNegativeFills(*m_list);
    m_mergedAway.clear();
    MergeCoincidentEdges();
    for (VQRenderEdgeList::Node* n = m_list->GetHead(); n && !m_mergedAway.empty();) {
        VQRenderEdgeList::Node* next = n->next;
        if (m_mergedAway.erase(&n->edge)) m_list->RemoveAt(n);
        n = next;
    }
    ReorderInconsistentPoints();
    FillDisagreeingFaces();
    // A side that no pass could decide (-2) has no fill.
    ClearNegativeFills(*m_list);
}

void VQRenderEdgeMap::MergeCoincidentEdges() {
    for (auto& [point, list] : m_lists) {
        list.Orient();
        // Coincident edges sit side by side (the map inserts them so).
        for (VQRenderEdgeRef* first = list.GetHead(); first;) {
            VQRenderEdgeRef* last = first;
            while (last->next && last->next->edge->HasSameGeometry(*first->edge)) last = last->next;
            VQRenderEdgeRef* after = last->next;
            if (last != first) MergeRun(first, after);
            first = after;
        }
    }
}

void VQRenderEdgeMap::MergeRun(VQRenderEdgeRef* first, VQRenderEdgeRef* after) {
    std::vector<VQRenderEdge*> run;
    for (VQRenderEdgeRef* ref = first; ref != after; ref = ref->next) run.push_back(ref->edge);
    // A fill on one side of an edge and the same fill on the other side of a later one
    // cancel: the edges lie inside that fill.
    for (size_t i = 0; i < run.size(); ++i) {
        for (size_t j = i + 1; j < run.size(); ++j) {
            if (run[i]->fill0 >= 0 && run[i]->fill0 == run[j]->fill1) run[i]->fill0 = run[j]->fill1 = -1;
            if (run[i]->fill1 >= 0 && run[i]->fill1 == run[j]->fill0) run[i]->fill1 = run[j]->fill0 = -1;
        }
    }
    // What is left on each side: one fill, none (-1), or several that disagree (-2, left
    // for the face pass to decide).
    auto remaining = [&](int32_t VQRenderEdge::*side) {
        int32_t value = -1;
        int found = 0;
        for (const VQRenderEdge* e : run) {
            if (e->*side >= 0) value = e->*side, ++found;
        }
        return found == 0 ? -1 : found == 1 ? value : -2;
    };
    VQRenderEdge& kept = *run.front();
    kept.fill0 = remaining(&VQRenderEdge::fill0);
    kept.fill1 = remaining(&VQRenderEdge::fill1);
    for (size_t i = 1; i < run.size(); ++i) {
        // The kept edge draws the line of the run when it has none of its own.
        if (kept.lineStyle < 0) kept.lineStyle = run[i]->lineStyle;
        run[i]->fill0 = run[i]->fill1 = -1;
        m_mergedAway.insert(run[i]);
    }
    // When the fills cancel, the kept edge goes too, unless it draws a line.
    if (HasNoFill(kept) && kept.lineStyle < 0) m_mergedAway.insert(&kept);
    for (VQRenderEdgeRef* ref = first; ref != after;) {
        VQRenderEdgeRef* next = ref->next;
        if (m_mergedAway.count(ref->edge)) RemoveWithPartner(ref);
        ref = next;
    }
}

void VQRenderEdgeMap::ReorderInconsistentPoints() {
    for (auto it = m_lists.begin(); it != m_lists.end();) {
        VQRenderEdgeRefList& list = it->second;
        if (list.IsEmpty()) {
            it = m_lists.erase(it);
            continue;
        }
        list.Orient();
        list.SetConsistent(list.FillsMatchAround() || ReorderToMatch(list));
        ++it;
    }
}

bool VQRenderEdgeMap::ReorderToMatch(VQRenderEdgeRefList& list) {
    // An order in which the fills agree needs every edge to carry a fill, each fill to
    // leave the point as often as it enters it, and, round a point where three or more
    // fills meet, no pair of edges with swapped fills (the sign of shapes crossing there,
    // which a reorder would only hide).
    std::map<int32_t, int> balance;
    std::set<std::pair<int32_t, int32_t>> sides;
    bool swapped = false;
    for (VQRenderEdgeRef* ref = list.GetHead(); ref; ref = ref->next) {
        const VQRenderEdge& e = *ref->edge;
        if (e.fill0 < 0 && e.fill1 < 0) return false;
        ++balance[e.fill0];
        --balance[e.fill1];
        swapped = swapped || sides.count({e.fill1, e.fill0});
        sides.insert({e.fill0, e.fill1});
    }
    for (const auto& [fill, count] : balance) {
        if (count != 0) return false;
    }
    const int n = list.GetCount();
    if (n >= 3 && balance.size() >= 3 && swapped) return false;

    std::vector<VQRenderEdgeRef*> angleOrder;
    for (VQRenderEdgeRef* ref = list.GetHead(); ref; ref = ref->next) angleOrder.push_back(ref);
    auto restore = [&] {
        for (VQRenderEdgeRef* ref : angleOrder) list.Unlink(ref);
        for (VQRenderEdgeRef* ref : angleOrder) list.InsertBefore(ref, nullptr);
        return false;
    };
    int moves = 0;
    VQRenderEdgeRef* current = list.GetHead();
    for (int position = 0; position < n && current; ++position, current = current->next) {
        const int32_t wanted = current->edge->fill0;
        VQRenderEdgeRef* next = list.NextAround(current);
        if (next->edge->fill1 == wanted) continue;
        VQRenderEdgeRef* match = nullptr;
        for (VQRenderEdgeRef* m = list.NextAround(next); m != current; m = list.NextAround(m)) {
            if (m->edge->fill1 == wanted) {
                match = m;
                break;
            }
        }
        if (!match || ++moves > 2 * n) return restore();
        list.Unlink(match);
        list.InsertBefore(match, current->next);
    }
    // A failed reorder leaves the angle order, which the face pass walks.
    return list.FillsMatchAround() || restore();
}

void VQRenderEdgeMap::FillDisagreeingFaces() {
    const int refs = CountRefs();
    for (auto& [point, list] : m_lists) {
        if (list.IsConsistent()) continue;
        list.Orient();
        for (VQRenderEdgeRef* ref = list.GetHead(); ref; ref = ref->next) {
            if (ref->edge->fill1 != list.PreviousAround(ref)->edge->fill0) FillFace(ref, refs);
        }
        list.SetConsistent(true);
    }
}

void VQRenderEdgeMap::FillFace(VQRenderEdgeRef* start, int refs) {
    // Crossing every edge to its far point and turning to the next edge there goes round
    // one face and back to the start; the step count only guards a broken map.
    auto walk = [&](auto&& visit) {
        VQRenderEdgeRef* ref = start;
        int steps = 0;
        do {
            visit(SideFacing(*ref->partner->partnerList, *ref));
            ref = ref->partnerList->NextAround(ref->partner);
        } while (ref != start && ++steps < refs);
    };
    // The fill found most often (the first found among equals); without any, the side
    // seen last.
    std::vector<std::pair<int32_t, int>> counts;  // in the order found
    std::unordered_map<int32_t, size_t> position;
    int32_t last = -1;
    walk([&](int32_t side) {
        last = side;
        if (side < 0) return;
        auto [it, added] = position.try_emplace(side, counts.size());
        if (added) counts.emplace_back(side, 0);
        ++counts[it->second].second;
    });
    int32_t chosen = last;
    int best = 0;
    for (const auto& [fill, count] : counts) {
        if (count > best) chosen = fill, best = count;
    }
    walk([&](int32_t& side) { side = chosen; });
}

#include "render/shape/VQRenderEdgeMap.h"

#include <cmath>

#include "render/shape/VQPointArray.h"

namespace {

// The direction of (dx, dy) as stored: -atan2 for negative angles, else 2 pi - atan2, in
// single precision, times 10000, truncated.
float DirectionAngle(float dx, float dy) {
    constexpr float kTwoPi = 6.2831855f;
    const float t = std::atan2(dy, dx);
    return t < 0 ? -t : kTwoPi - t;
}

uint16_t Store(float angle) { return uint16_t(int32_t(angle * 10000.0f)); }

}  // namespace

void VQRenderEdgeMap::ComputeAngles(VQRenderEdgeList& list, const VQPointArray& points) {
    constexpr float kPi = 3.1415927f;
    for (VQRenderEdgeList::Node* n = list.GetHead(); n; n = n->next) {
        VQRenderEdge& e = n->edge;
        if (!points.IsValidIndex(e.start) || !points.IsValidIndex(e.end)) continue;
        const VQPoint& s = points[int32_t(e.start)];
        const VQPoint& t = points[int32_t(e.end)];
        if (e.IsCurve() && points.IsValidIndex(e.control)) {
            const VQPoint& c = points[e.control];
            e.startAngle = Store(DirectionAngle(float(c.x) - float(s.x), float(c.y) - float(s.y)));
            e.endAngle = Store(DirectionAngle(float(c.x) - float(t.x), float(c.y) - float(t.y)));
        } else {
            const float angle = DirectionAngle(float(t.x) - float(s.x), float(t.y) - float(s.y));
            e.startAngle = Store(angle);
            e.endAngle = Store(angle >= kPi ? angle - kPi : angle + kPi);
        }
    }
}

VQRenderEdgeRefList& VQRenderEdgeMap::ListAt(uint32_t point) {
    return m_lists.try_emplace(point, point).first->second;
}

VQRenderEdgeRef* VQRenderEdgeMap::NewRef(VQRenderEdge* edge) {
    VQRenderEdgeRef* ref;
    if (!m_freeRefs.empty()) {
        ref = m_freeRefs.back();
        m_freeRefs.pop_back();
        *ref = VQRenderEdgeRef();
    } else {
        ref = &m_refs.emplace_back();
    }
    ref->edge = edge;
    return ref;
}

void VQRenderEdgeMap::RemoveWithPartner(VQRenderEdgeRef* ref) {
    VQRenderEdgeRef* partner = ref->partner;
    VQRenderEdgeRefList* own = partner->partnerList;
    own->Unlink(ref);
    ref->partnerList->Unlink(partner);
    m_freeRefs.push_back(ref);
    m_freeRefs.push_back(partner);
}

void VQRenderEdgeMap::Build(VQRenderEdgeList& list) {
    m_list = &list;
    m_lists.clear();
    m_refs.clear();
    m_freeRefs.clear();
    for (VQRenderEdgeList::Node* n = list.GetHead(); n;) {
        VQRenderEdgeList::Node* next = n->next;
        VQRenderEdge* edge = &n->edge;
        if (edge->start == edge->end) {
            list.RemoveAt(n);
        } else {
            VQRenderEdgeRefList& startList = ListAt(edge->start);
            VQRenderEdgeRefList& endList = ListAt(edge->end);
            VQRenderEdgeRef* atStart = NewRef(edge);
            VQRenderEdgeRef* atEnd = NewRef(edge);
            startList.InsertByAngle(atStart);
            endList.InsertByAngle(atEnd);
            atStart->partner = atEnd;
            atStart->partnerList = &endList;
            atEnd->partner = atStart;
            atEnd->partnerList = &startList;
        }
        n = next;
    }
}

void VQRenderEdgeMap::BuildAndRepair(VQRenderEdgeList& list) {
    Build(list);
    Repair();
}

const VQRenderEdgeRefList* VQRenderEdgeMap::FindList(uint32_t point) const {
    auto it = m_lists.find(point);
    return it == m_lists.end() ? nullptr : &it->second;
}

std::vector<VQRenderEdgeMap::Reference> VQRenderEdgeMap::At(uint32_t point) const {
    std::vector<Reference> refs;
    if (const VQRenderEdgeRefList* list = FindList(point)) {
        for (VQRenderEdgeRef* r = list->GetHead(); r; r = r->next) refs.push_back({r->edge, list->StartsHere(*r)});
    }
    return refs;
}

int VQRenderEdgeMap::CountRefs() const {
    int count = 0;
    for (const auto& [point, list] : m_lists) count += list.GetCount();
    return count;
}

VQRenderEdge* VQRenderEdgeMap::FindNext(uint32_t point, const VQRenderEdge* current, int32_t fill0,
                                        int32_t fill1) const {
    const VQRenderEdgeRefList* list = FindList(point);
    if (!list) return nullptr;
    VQRenderEdge* best = nullptr;
    int bestScore = -1;
    for (VQRenderEdgeRef* r = list->GetHead(); r; r = r->next) {
        VQRenderEdge* e = r->edge;
        if (e == current || e->IsFullyMarked()) continue;
        const int score = (list->Fill0Leaving(*r) == fill0 ? 1 : 0) + (list->Fill1Leaving(*r) == fill1 ? 1 : 0);
        if (score == 2) return e;
        if (score > bestScore) {
            bestScore = score;
            best = e;
        }
    }
    return best;
}

#include "render/shape/VQRenderEdgeRefList.h"

#include "render/shape/VQLinkedNodes.h"

void VQRenderEdgeRefList::InsertBefore(VQRenderEdgeRef* ref, VQRenderEdgeRef* before) {
    VQLinkNodeBefore(ref, before, m_head, m_tail);
    ++m_count;
}

void VQRenderEdgeRefList::InsertByAngle(VQRenderEdgeRef* ref) {
    const uint16_t angle = AngleOf(*ref);
    VQRenderEdgeRef* at = m_head;
    for (; at; at = at->next) {
        const uint16_t other = AngleOf(*at);
        if (other > angle || (other == angle && at->edge->HasSameGeometry(*ref->edge))) break;
    }
    InsertBefore(ref, at);
}

void VQRenderEdgeRefList::Unlink(VQRenderEdgeRef* ref) {
    VQUnlinkNode(ref, m_head, m_tail);
    --m_count;
}

void VQRenderEdgeRefList::Orient() {
    for (VQRenderEdgeRef* ref = m_head; ref; ref = ref->next) {
        if (!StartsHere(*ref)) ref->edge->Reverse();
    }
}

bool VQRenderEdgeRefList::FillsMatchAround() const {
    for (VQRenderEdgeRef* ref = m_head; ref; ref = ref->next) {
        if (ref->edge->fill1 != PreviousAround(ref)->edge->fill0) return false;
    }
    return true;
}

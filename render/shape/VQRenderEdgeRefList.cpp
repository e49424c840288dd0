#include "render/shape/VQRenderEdgeRefList.h"

void VQRenderEdgeRefList::InsertBefore(VQRenderEdgeRef* ref, VQRenderEdgeRef* before) {
    ref->next = before;
    ref->previous = before ? before->previous : m_tail;
    if (ref->previous) {
        ref->previous->next = ref;
    } else {
        m_head = ref;
    }
    if (before) {
        before->previous = ref;
    } else {
        m_tail = ref;
    }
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
    if (ref->previous) {
        ref->previous->next = ref->next;
    } else {
        m_head = ref->next;
    }
    if (ref->next) {
        ref->next->previous = ref->previous;
    } else {
        m_tail = ref->previous;
    }
    ref->next = ref->previous = nullptr;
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

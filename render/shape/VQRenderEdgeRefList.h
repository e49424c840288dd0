#pragma once
// The edges meeting at one point of a shape, in the order in which they leave it. Every
// edge of an edge map is entered twice, once at each of its two points; the two
// references point at each other (partners), so that a walk can cross an edge to the
// list at its far end.

#include <cstdint>

#include "render/shape/VQRenderEdge.h"

class VQRenderEdgeRefList;

struct VQRenderEdgeRef {
    VQRenderEdgeRef* next = nullptr;
    VQRenderEdgeRef* previous = nullptr;
    VQRenderEdgeRef* partner = nullptr;         // the reference at the edge's other point
    VQRenderEdgeRefList* partnerList = nullptr;  // the list holding the partner
    VQRenderEdge* edge = nullptr;
};

class VQRenderEdgeRefList {
public:
    explicit VQRenderEdgeRefList(uint32_t point) : m_point(point) {}
    VQRenderEdgeRefList(const VQRenderEdgeRefList&) = delete;
    VQRenderEdgeRefList& operator=(const VQRenderEdgeRefList&) = delete;

    uint32_t GetPoint() const { return m_point; }
    VQRenderEdgeRef* GetHead() const { return m_head; }
    VQRenderEdgeRef* GetTail() const { return m_tail; }
    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // The reference after (before) this one going round the point, wrapping at the ends.
    VQRenderEdgeRef* NextAround(const VQRenderEdgeRef* ref) const { return ref->next ? ref->next : m_head; }
    VQRenderEdgeRef* PreviousAround(const VQRenderEdgeRef* ref) const { return ref->previous ? ref->previous : m_tail; }

    // Whether the referenced edge leaves this point at its start (else at its end).
    bool StartsHere(const VQRenderEdgeRef& ref) const { return ref.edge->start == m_point; }
    // The direction in which the referenced edge leaves this point.
    uint16_t AngleOf(const VQRenderEdgeRef& ref) const {
        return StartsHere(ref) ? ref.edge->startAngle : ref.edge->endAngle;
    }
    // The fills of the referenced edge as seen leaving this point.
    int32_t Fill0Leaving(const VQRenderEdgeRef& ref) const { return StartsHere(ref) ? ref.edge->fill0 : ref.edge->fill1; }
    int32_t Fill1Leaving(const VQRenderEdgeRef& ref) const { return StartsHere(ref) ? ref.edge->fill1 : ref.edge->fill0; }

    // Links the reference in before `before` (at the tail when null).
    void InsertBefore(VQRenderEdgeRef* ref, VQRenderEdgeRef* before);
    // Links the reference in at its place in angle order: before the first reference whose
    // angle is greater, or on an equal angle before a reference to the same edge
    // geometry, so that coincident edges end up side by side.
    void InsertByAngle(VQRenderEdgeRef* ref);
    void Unlink(VQRenderEdgeRef* ref);

    // Reverses every edge that ends here, so that all of them start at this point.
    void Orient();
    // Whether, going round the point, every edge's fill 1 is the previous edge's fill 0
    // (the last edge preceding the first). The edges must be oriented.
    bool FillsMatchAround() const;

    bool IsConsistent() const { return m_consistent; }
    void SetConsistent(bool consistent) { m_consistent = consistent; }

private:
    uint32_t m_point;
    VQRenderEdgeRef* m_head = nullptr;
    VQRenderEdgeRef* m_tail = nullptr;
    int m_count = 0;
    bool m_consistent = false;
};

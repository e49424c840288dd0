#pragma once
// The geometry of a shape: edges that refer to the points of the shape's point array by
// index (points may be shared between edges), kept in a list in the order they were added.

#include <cstdint>
#include <deque>
#include <vector>

// One straight or quadratic edge of a shape. Indexes are 32 bits wide so shapes of any
// size keep their geometry.
struct VQRenderEdge {
    uint32_t start = 0;
    uint32_t end = 0;
    int32_t control = -1;    // control point of a quadratic curve; -1 for a straight edge
    int32_t lineStyle = -1;  // index into the shape's line styles; -1 = no line
    int32_t fill1 = -1;      // fill on the FillStyle1 side; -1 = none
    int32_t fill0 = -1;      // fill on the FillStyle0 side; -1 = none
    uint16_t styleGroup = 0;
    uint16_t startAngle = 0;  // leaving the start point, 1/10000 radian
    uint16_t endAngle = 0;    // leaving the end point back along the edge
    int16_t direction = 0;    // while encoding: 1 forward, -1 backward, 0 not written
    uint16_t marks = 0;       // bits 0 and 1: one mark per side

    bool IsCurve() const { return control >= 0; }
    VQRenderEdge* Clone() const { return new VQRenderEdge(*this); }
    // Swaps start and end, their angles, the two fills and the two mark bits.
    void Reverse();
    bool IsFullyMarked() const { return (marks & 3) == 3; }
    // The same points, either way round, with the same control point.
    bool HasSameGeometry(const VQRenderEdge& other) const {
        return control == other.control &&
               ((start == other.start && end == other.end) || (start == other.end && end == other.start));
    }
};

// A doubly linked list of edges held by value. Nodes stay where they are until removed, so
// pointers to them (and to their edges) stay valid.
class VQRenderEdgeList {
public:
    struct Node {
        Node* next = nullptr;
        Node* previous = nullptr;
        VQRenderEdge edge;
    };

    VQRenderEdgeList() = default;
    VQRenderEdgeList(const VQRenderEdgeList& other);
    VQRenderEdgeList& operator=(const VQRenderEdgeList& other);

    Node* AddTail(const VQRenderEdge& edge);
    // Unlinks the node and returns it to the free list; when the list becomes empty all
    // nodes are freed.
    void RemoveAt(Node* node);
    void RemoveAll();
    void ClearMarks();

    Node* GetHead() const { return m_head; }
    Node* GetTail() const { return m_tail; }
    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

private:
    std::deque<Node> m_storage;
    std::vector<Node*> m_free;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
};

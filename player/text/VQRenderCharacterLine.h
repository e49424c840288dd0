#pragma once
// VQRenderCharacterLine: one laid-out line of a text field: the stretch of the character
// list it shows, its bullet, its alignment and available width, its extent before and
// after alignment, and the vertical values its records share (top, bottom, baseline, the
// descent of its tallest record and its leading). Lines are rebuilt by every horizontal
// pass.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "player/text/VQCountedFormat.h"
#include "player/text/VQTextCharList.h"

// The records of a line: consecutive records of the character list, named by the index
// of the first and the count (a line never holds a copy of its records). A line the list
// has changed under since the layout shows no more records than the list holds.
class VQLineNodes {
public:
    using Node = VQTextCharList::Node;
    class Iterator {
    public:
        explicit Iterator(Node* node) : m_node(node) {}
        Node* operator*() const { return m_node; }
        Iterator& operator++() {
            ++m_node;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_node == other.m_node; }
        bool operator!=(const Iterator& other) const { return m_node != other.m_node; }

    private:
        Node* m_node;
    };

    explicit VQLineNodes(const VQTextCharList* list) : m_list(list) {}
    Iterator begin() const { return Iterator(empty() ? nullptr : m_list->NodeAt(First())); }
    Iterator end() const { return Iterator(empty() ? nullptr : m_list->NodeAt(First()) + size()); }
    bool empty() const { return size() == 0; }
    size_t size() const {
        const int32_t count = m_list->GetCount();
        return m_first >= count ? 0 : size_t(std::min(m_count, count - m_first));
    }
    Node* front() const { return empty() ? nullptr : m_list->NodeAt(First()); }
    Node* back() const { return empty() ? nullptr : m_list->NodeAt(First() + int32_t(size()) - 1); }
    // The index of the first record in the list.
    int32_t First() const { return m_first; }
    void Set(int32_t first, int32_t count) {
        m_first = first;
        m_count = count;
    }

private:
    const VQTextCharList* m_list;
    int32_t m_first = 0;
    int32_t m_count = 0;
};

class VQRenderCharacterLine {
public:
    // The line of a field with this character list.
    explicit VQRenderCharacterLine(const VQTextCharList* list) : characters(list) {}
    VQRenderCharacterLine(const VQRenderCharacterLine&) = delete;
    VQRenderCharacterLine& operator=(const VQRenderCharacterLine&) = delete;
    // The field keeps its lines side by side, and they move as its storage grows.
    VQRenderCharacterLine(VQRenderCharacterLine&&) noexcept = default;
    VQRenderCharacterLine& operator=(VQRenderCharacterLine&&) noexcept = default;
    ~VQRenderCharacterLine() = default;

    // Holds a count on the new format and lets go of the old one.
    void SetFormat(VQRenderActionTextFormat* newFormat) { format.Set(newFormat); }
    VQRenderActionTextFormat* GetFormat() const { return format.Get(); }

    // A field holds one of these for every few dozen characters: only what the layout,
    // drawing and hit tests read.
    std::unique_ptr<VQRenderCharacterBullet> bullet;  // at most one
    VQLineNodes characters;
    uint8_t alignment = 0;       // 0 left, 1 right, 2 centre, 3 justify
    bool endsParagraph = false;
    int32_t height = 0;
    int32_t rightX = 0;          // after its last record, before alignment
    int32_t left = 0, right = 0; // after alignment
    int32_t startX = 0;          // of its first record before alignment
    int32_t top = 0, bottom = 0;
    int32_t baseline = 0;        // of its records
    int32_t descent = 0;         // of its tallest record
    int32_t leading = 0;         // of the format in effect when it began
    // Where its records stand: a record's place before alignment moved by the shift
    // (held to 32 bits: a larger one moves every place to the edge of the field's range
    // all the same), or for a justified line kept from the index of the field's table of
    // left edges on.
    int32_t shift = 0;
    int32_t justifiedAt = -1;
    uint32_t drawnHash = 0;      // of what it draws, to compare with the next pass's line

private:
    VQCountedFormat format;
};

#pragma once
// VQRenderCharacterLine: one laid-out line of a text field: the stretch of the character
// list it shows, its bullet, its alignment and available width, its extent before and
// after alignment, and the vertical values its records share (top, bottom, baseline, the
// descent of its tallest record and its leading). Lines are rebuilt by every horizontal
// pass.

#include <cstdint>
#include <memory>

#include "player/text/VQCountedFormat.h"
#include "player/text/VQTextCharList.h"

// The records of a line: consecutive nodes of the character list, named by the first and
// the count (a line never holds a copy of its nodes).
class VQLineNodes {
public:
    using Node = VQTextCharList::Node;
    class Iterator {
    public:
        Iterator(const VQTextCharList* list, Node* node, int32_t left)
            : m_list(list), m_node(node), m_left(node ? left : 0) {}
        Node* operator*() const { return m_node; }
        Iterator& operator++() {
            m_node = m_list->Next(m_node);
            if (--m_left <= 0 || !m_node) {
                m_node = nullptr;
                m_left = 0;
            }
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_left == other.m_left && m_node == other.m_node; }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        const VQTextCharList* m_list;
        Node* m_node;
        int32_t m_left;
    };

    explicit VQLineNodes(const VQTextCharList* list) : m_list(list) {}
    Iterator begin() const { return Iterator(m_list, m_first, m_count); }
    Iterator end() const { return Iterator(m_list, nullptr, 0); }
    bool empty() const { return m_count == 0; }
    size_t size() const { return size_t(m_count); }
    Node* front() const { return m_first; }
    Node* back() const { return m_last; }
    // The node must follow the last one in the list.
    void push_back(Node* node) {
        if (m_count == 0) m_first = node;
        m_last = node;
        ++m_count;
    }
    void pop_back() {
        if (--m_count <= 0) {
            m_first = m_last = nullptr;
            m_count = 0;
        } else {
            m_last = m_list->Prev(m_last);
        }
    }

private:
    const VQTextCharList* m_list;
    Node* m_first = nullptr;
    Node* m_last = nullptr;
    int32_t m_count = 0;
};

class VQRenderCharacterLine {
public:
    // The line of a field with this character list.
    explicit VQRenderCharacterLine(const VQTextCharList* list) : characters(list) {}
    VQRenderCharacterLine(const VQRenderCharacterLine&) = delete;
    VQRenderCharacterLine& operator=(const VQRenderCharacterLine&) = delete;
    ~VQRenderCharacterLine() = default;

    // Holds a count on the new format and lets go of the old one.
    void SetFormat(VQRenderActionTextFormat* newFormat) { format.Set(newFormat); }
    VQRenderActionTextFormat* GetFormat() const { return format.Get(); }

    // A field holds one of these for every few dozen characters: only what the layout,
    // drawing and hit tests read.
    std::unique_ptr<VQRenderCharacterBullet> bullet;  // at most one
    VQLineNodes characters;
    int32_t alignment = 0;       // 0 left, 1 right, 2 centre, 3 justify
    int32_t height = 0;
    bool endsParagraph = false;
    int32_t blankCount = 0;
    int32_t rightX = 0;          // after its last record, before alignment
    int32_t left = 0, right = 0; // after alignment
    int32_t startX = 0;          // of its first record before alignment
    int32_t top = 0, bottom = 0;
    int32_t baseline = 0;        // of its records
    int32_t descent = 0;         // of its tallest record
    int32_t leading = 0;         // of the format in effect when it began

private:
    VQCountedFormat format;
};

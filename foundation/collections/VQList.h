#pragma once
// Pooled doubly linked lists. Nodes come from blocks of a per-list size; when the
// count falls to 0 through RemoveAt every block is freed.

#include <new>
#include <utility>

#include "foundation/collections/VQPlex.h"
#include "foundation/object/VQObject.h"
#include "foundation/text/VQString.h"

template <typename T>
class VQListCore {
public:
    explicit VQListCore(int blockSize) : m_pool(blockSize) {}
    VQListCore(const VQListCore&) = delete;
    VQListCore& operator=(const VQListCore&) = delete;
    ~VQListCore() { RemoveAll(); }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    VQPosition GetHeadPosition() const { return ToPos(m_head); }
    VQPosition GetTailPosition() const { return ToPos(m_tail); }
    T& GetHead() { return m_head->data; }
    const T& GetHead() const { return m_head->data; }
    T& GetTail() { return m_tail->data; }
    const T& GetTail() const { return m_tail->data; }

    // Returns the element at pos and moves pos to the next (null after the tail).
    T& GetNext(VQPosition& pos) const {
        Node* node = ToNode(pos);
        pos = ToPos(node->next);
        return node->data;
    }
    T& GetPrev(VQPosition& pos) const {
        Node* node = ToNode(pos);
        pos = ToPos(node->prev);
        return node->data;
    }
    T& GetAt(VQPosition pos) const { return ToNode(pos)->data; }
    void SetAt(VQPosition pos, const T& value) { ToNode(pos)->data = value; }

    VQPosition AddHead(const T& value) {
        Node* node = NewNode(nullptr, m_head, value);
        if (m_head) m_head->prev = node;
        else m_tail = node;
        m_head = node;
        return ToPos(node);
    }
    VQPosition AddTail(const T& value) {
        Node* node = NewNode(m_tail, nullptr, value);
        if (m_tail) m_tail->next = node;
        else m_head = node;
        m_tail = node;
        return ToPos(node);
    }
    VQPosition InsertBefore(VQPosition pos, const T& value) {
        if (!pos) return AddHead(value);
        Node* old = ToNode(pos);
        Node* node = NewNode(old->prev, old, value);
        if (old->prev) old->prev->next = node;
        else m_head = node;
        old->prev = node;
        return ToPos(node);
    }
    VQPosition InsertAfter(VQPosition pos, const T& value) {
        if (!pos) return AddTail(value);
        Node* old = ToNode(pos);
        Node* node = NewNode(old, old->next, value);
        if (old->next) old->next->prev = node;
        else m_tail = node;
        old->next = node;
        return ToPos(node);
    }

    T RemoveHead() {
        Node* node = m_head;
        T value = std::move(node->data);
        Unlink(node);
        FreeNode(node);
        return value;
    }
    T RemoveTail() {
        Node* node = m_tail;
        T value = std::move(node->data);
        Unlink(node);
        FreeNode(node);
        return value;
    }
    void RemoveAt(VQPosition pos) {
        Node* node = ToNode(pos);
        Unlink(node);
        FreeNode(node);
    }
    // Forgets every node and frees every block.
    void RemoveAll() {
        for (Node* node = m_head; node;) {
            Node* next = node->next;
            node->~Node();
            node = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
        m_pool.FreeAll();
    }

    VQPosition FindIndex(int index) const {
        if (index < 0 || index >= m_count) return nullptr;
        Node* node = m_head;
        while (index-- > 0) node = node->next;
        return ToPos(node);
    }
    VQPosition Find(const T& value, VQPosition after = nullptr) const {
        Node* node = after ? ToNode(after)->next : m_head;
        for (; node; node = node->next)
            if (node->data == value) return ToPos(node);
        return nullptr;
    }

    int BlockCount() const { return m_pool.BlockCount(); }

protected:
    // RemoveHead that keeps the blocks for reuse when it empties the list.
    T RemoveHeadKeepingBlocks() {
        Node* node = m_head;
        T value = std::move(node->data);
        Unlink(node);
        node->~Node();
        m_pool.Give(node);
        --m_count;
        return value;
    }

public:
    // Range-for over the elements, head to tail.
    class Iterator {
    public:
        explicit Iterator(VQPosition pos) : m_pos(pos) {}
        T& operator*() const { return ToNode(m_pos)->data; }
        Iterator& operator++() {
            m_pos = ToPos(ToNode(m_pos)->next);
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_pos != other.m_pos; }

    private:
        VQPosition m_pos;
    };
    Iterator begin() const { return Iterator(GetHeadPosition()); }
    Iterator end() const { return Iterator(nullptr); }

private:
    struct Node {
        Node* next;
        Node* prev;
        T data;
    };
    static Node* ToNode(VQPosition pos) { return reinterpret_cast<Node*>(pos); }
    static VQPosition ToPos(Node* node) { return reinterpret_cast<VQPosition>(node); }

    Node* NewNode(Node* prev, Node* next, const T& value) {
        void* storage = m_pool.Take();
        Node* node = new (storage) Node{next, prev, value};
        ++m_count;
        return node;
    }
    void Unlink(Node* node) {
        if (node->prev) node->prev->next = node->next;
        else m_head = node->next;
        if (node->next) node->next->prev = node->prev;
        else m_tail = node->prev;
    }
    void FreeNode(Node* node) {
        node->~Node();
        m_pool.Give(node);
        if (--m_count == 0) RemoveAll();
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
    VQNodePool<Node> m_pool;
};

class VQPtrList : public VQObject, public VQListCore<void*> {
    VQ_DECLARE_CLASS(VQPtrList)
public:
    explicit VQPtrList(int blockSize = 10) : VQListCore<void*>(blockSize) {}
};

// Deletes an object that a failed load created and nobody owns yet, together with
// what it holds when it is one of the object containers (VQObList, VQObArray).
void VQDeleteUnownedObject(VQObject* object);

class VQObList : public VQObject, public VQListCore<VQObject*> {
    VQ_DECLARE_CLASS(VQObList)
public:
    explicit VQObList(int blockSize = 32) : VQListCore<VQObject*>(blockSize) {}
    // Deletes every element, then forgets the nodes.
    void DeleteAllObjects();
    // count, then each element as a tagged object; loading appends. No version word.
    void Serialize(VQArchive& archive) override;
};

class VQStringList : public VQObject, public VQListCore<VQString> {
    VQ_DECLARE_CLASS(VQStringList)
public:
    explicit VQStringList(int blockSize = 10) : VQListCore<VQString>(blockSize) {}
    // count, then each string; loading appends. No version word.
    void Serialize(VQArchive& archive) override;
};

// The plain list header without a virtual table (used for the undo manager's queues).
class VQPlexList : public VQListCore<void*> {
public:
    explicit VQPlexList(int blockSize = 10) : VQListCore<void*>(blockSize) {}
};

#pragma once
// VQActionHeap: the list of every counted script object, the zero-count list and the
// cycle collector. One heap serves the process (it belongs to the engine).
//
// Objects are destroyed only by ProcessZeroList and Collect, which the engine calls at
// safe points: when no script is running, or at an instruction boundary of the
// outermost block of a top-level run.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/value/VQDynamicObject.h"

class VQActionHeap {
public:
    VQActionHeap();
    ~VQActionHeap();
    VQActionHeap(const VQActionHeap&) = delete;
    VQActionHeap& operator=(const VQActionHeap&) = delete;

    // Takes an object made with new under the heap's management: counted, count 0,
    // waiting in the zero-count list until something refers to it.
    void Adopt(VQDynamicObject* object, VQActionPlayer* owner);
    template <typename T>
    T* Adopt(T* object, VQActionPlayer* owner) {
        Adopt(static_cast<VQDynamicObject*>(object), owner);
        return object;
    }

    // The same, but the object starts with one count held by the caller.
    template <typename T>
    T* AdoptHeld(T* object, VQActionPlayer* owner) {
        AdoptWithCount(static_cast<VQDynamicObject*>(object), owner);
        return object;
    }
    void AdoptWithCount(VQDynamicObject* object, VQActionPlayer* owner);

    // Called by Release when a count reaches zero.
    void OnZeroCount(VQDynamicObject* object);

    // Destroys every object of the zero-count list whose count is still zero (and what
    // their destruction frees in turn).
    void ProcessZeroList();
    // Finds objects that only cycles keep alive and destroys them; also processes the
    // zero-count list. Returns the number of objects destroyed.
    size_t Collect();
    // Collects when the heap has grown enough since the last collection.
    void MaybeCollect();

    // Tears down every object owned by the player: each is cleared (dropping what it
    // refers to); those nothing else holds are destroyed, the others stay as empty
    // values without an owner.
    void ShutdownOwner(VQActionPlayer* owner);
    // Clears and destroys every object (engine reset and process exit).
    void DestroyAll();

    // Young garbage. A mark records the next object's serial number and the length of
    // the zero-count list when a run of script starts (a call, a frame script).
    struct YoungMark {
        uint64_t serial = UINT64_MAX;  // by default nothing is young
        size_t zeroStart = 0;
    };
    YoungMark MarkYoung() const { return {m_nextSerial, m_zeroList.size()}; }
    // Destroys what entered the zero-count list since the mark and was made since it,
    // when its count is still zero: nothing outside that run can know such an object
    // (safe at the run's instruction boundaries and at its end). Older objects wait in
    // the list for the safe point; the mark moves past them, so that each is looked at
    // once.
    void ReleaseYoung(YoungMark& mark);
    // Whether the zero-count list has grown by more than n since the mark.
    bool YoungGrewBy(const YoungMark& mark, size_t n) const { return m_zeroList.size() > mark.zeroStart + n; }

    // Counted objects and loose ones (values an owner keeps outside the heap's lists, such
    // as array elements, noted by that owner so that the per-run object limit sees them).
    size_t GetObjectCount() const { return m_objectCount + m_looseCount; }
    void AddLooseObjects(ptrdiff_t n) {
        m_looseCount = size_t(ptrdiff_t(m_looseCount) + n);
        if (GetObjectCount() > m_peakObjectCount) m_peakObjectCount = GetObjectCount();
    }
    // The most objects alive at once since the last reset (for benchmarks).
    size_t GetPeakObjectCount() const { return m_peakObjectCount; }
    void ResetPeakObjectCount() { m_peakObjectCount = GetObjectCount(); }
    size_t GetZeroListSize() const { return m_zeroList.size(); }
    bool IsTearingDown() const { return m_tearingDown; }

    struct Node {
        Node* prev;
        Node* next;
        int64_t scratch;    // the collector's count of references from outside the heap
        int64_t zeroIndex;  // the object's place in the zero-count list, or -1
        uint64_t serial;    // in the order of adoption
    };
    static Node* NodeOf(VQDynamicObject* object) { return reinterpret_cast<Node*>(object) - 1; }
    static VQDynamicObject* ObjectOf(Node* node) { return reinterpret_cast<VQDynamicObject*>(node + 1); }

    // Unlinks an object being destroyed (called by the VQDynamicObject destructor).
    void Unlink(VQDynamicObject* object);

private:
    void Destroy(VQDynamicObject* object);

    Node m_list;  // circular, sentinel
    size_t m_objectCount = 0;
    size_t m_looseCount = 0;
    size_t m_peakObjectCount = 0;
    uint64_t m_nextSerial = 1;
    size_t m_countAfterCollect = 0;
    std::vector<VQDynamicObject*> m_zeroList;
    bool m_tearingDown = false;
    bool m_processing = false;
};

// The process's heap (owned by the engine).
VQActionHeap& VQGetActionHeap();

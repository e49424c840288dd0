/*
 * Keeps script objects in a linked list and frees them by reference count, with a collector for
 * cycles. An object whose count is zero waits in m_zeroList until ProcessZeroList or ReleaseYoung
 * looks at it again, so destruction does not nest. Collect finds groups that hold only each other
 * and breaks them up; ShutdownOwner and DestroyAll do the same by force for one player or for the
 * whole list. m_processing keeps these passes from running inside one another.
 */
#include "script/value/VQActionHeap.h"

#include <algorithm>

#include "script/player/VQActionPlayer.h"

// The head links to itself, so the list is circular and linking or unlinking needs no test for an
// end.
VQActionHeap::VQActionHeap() { m_list.prev = m_list.next = &m_list; }

VQActionHeap::~VQActionHeap() { DestroyAll(); }

void VQActionHeap::Adopt(VQDynamicObject* object, VQActionPlayer* owner) {
    // An object already in the heap is left alone, so adopting twice neither links it twice nor
    // resets its count.
    if (!object || (object->m_flags & kActionFlagCounted)) return;
    Node* node = NodeOf(object);
    node->prev = m_list.prev;
    node->next = &m_list;
    m_list.prev->next = node;
    m_list.prev = node;
    if (++m_objectCount + m_looseCount > m_peakObjectCount) m_peakObjectCount = m_objectCount + m_looseCount;
    node->serial = m_nextSerial++;
    object->m_flags |= kActionFlagCounted;
    object->m_count = 0;
    object->m_owner = owner;
    // With a count of zero the object is queued at once; if nobody takes a reference before the
    // next pass, it is destroyed there.
    OnZeroCount(object);
}

// The count starts at 1 on behalf of the caller, who has to release it. The object is therefore
// not queued as Adopt would do.
void VQActionHeap::AdoptWithCount(VQDynamicObject* object, VQActionPlayer* owner) {
    if (!object || (object->m_flags & kActionFlagCounted)) return;
    Node* node = NodeOf(object);
    node->prev = m_list.prev;
    node->next = &m_list;
    m_list.prev->next = node;
    m_list.prev = node;
    if (++m_objectCount + m_looseCount > m_peakObjectCount) m_peakObjectCount = m_objectCount + m_looseCount;
    node->serial = m_nextSerial++;
    object->m_flags |= kActionFlagCounted;
    object->m_count = 1;
    object->m_owner = owner;
}

void VQActionHeap::Unlink(VQDynamicObject* object) {
    Node* node = NodeOf(object);
    // Links are null once a node is out of the list, so a second call does nothing.
    if (!node->next) return;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->prev = node->next = nullptr;
    --m_objectCount;
    object->m_flags &= uint16_t(~kActionFlagCounted);
    if (object->m_flags & kActionFlagInZeroList) {
        object->m_flags &= uint16_t(~kActionFlagInZeroList);
        int64_t index = node->zeroIndex;
        // The slot is emptied, not erased: erasing would shift the later entries and make their
        // zeroIndex wrong, also during a running pass. The passes skip empty slots.
        if (index >= 0 && size_t(index) < m_zeroList.size() && m_zeroList[size_t(index)] == object)
            m_zeroList[size_t(index)] = nullptr;
    }
    node->zeroIndex = -1;
}

void VQActionHeap::OnZeroCount(VQDynamicObject* object) {
    if (object->m_flags & kActionFlagInZeroList) return;
    object->m_flags |= kActionFlagInZeroList;
    NodeOf(object)->zeroIndex = int64_t(m_zeroList.size());
    m_zeroList.push_back(object);
}

// Destroys unreferenced objects adopted since the mark and leaves older ones queued. With
// zeroStart 3 and entries old, young, old in slots 3 to 5, the young one goes, the old ones end in
// slots 3 and 4, and both the list size and the new mark are 5.
void VQActionHeap::ReleaseYoung(YoungMark& mark) {
    if (m_processing || m_tearingDown) return;
    if (mark.zeroStart >= m_zeroList.size()) {
        mark.zeroStart = m_zeroList.size();
        return;
    }
    m_processing = true;
    // Destroying one may add others to the end of the list (what it held); the loop
    // reaches them too. Entries kept move down to the mark.
    size_t kept = mark.zeroStart;
    for (size_t i = mark.zeroStart; i < m_zeroList.size(); ++i) {
        VQDynamicObject* object = m_zeroList[i];
        if (!object) continue;
        Node* node = NodeOf(object);
        if (object->m_count != 0 || node->serial >= mark.serial) {
            // Counted again (it leaves the list), or young garbage (it goes now).
            m_zeroList[i] = nullptr;
            // Slot, flag and index are reset before Destroy, so Unlink finds nothing to undo in
            // the list.
            object->m_flags &= uint16_t(~kActionFlagInZeroList);
            node->zeroIndex = -1;
            if (object->m_count == 0) Destroy(object);
            continue;
        }
        // Emptying comes first because kept may equal i; the other order would wipe the entry just
        // written.
        m_zeroList[i] = nullptr;
        m_zeroList[kept] = object;
        node->zeroIndex = int64_t(kept);
        ++kept;
    }
    m_zeroList.resize(kept);
    mark.zeroStart = kept;
    m_processing = false;
}

void VQActionHeap::Destroy(VQDynamicObject* object) {
    VQActionPlayer* owner = object->m_owner;
    if (owner && !owner->IsShuttingDown()) owner->ForgetObject(object);
    delete object;
}

void VQActionHeap::ProcessZeroList() {
    if (m_processing) return;
    m_processing = true;
    while (!m_zeroList.empty()) {
        VQDynamicObject* object = m_zeroList.back();
        m_zeroList.pop_back();
        if (!object) continue;
        object->m_flags &= uint16_t(~kActionFlagInZeroList);
        NodeOf(object)->zeroIndex = -1;
        // The count is read again, since the object may have gained a reference while it was
        // queued.
        if (object->m_count == 0 && (object->m_flags & kActionFlagCounted)) Destroy(object);
    }
    m_processing = false;
}

namespace {
struct DecrementVisitor final : VQActionReferenceVisitor {
    void Visit(VQDynamicObject* target) override {
        if (target && target->IsCounted()) --VQActionHeap::NodeOf(target)->scratch;
    }
};

// Marks through the flag bit kept on the objects themselves.
struct MarkVisitor final : VQActionReferenceVisitor {
    std::vector<VQDynamicObject*>* work;
    void Visit(VQDynamicObject* target) override;
};
}  // namespace

// The friend access of VQActionHeap is needed to touch the flags; a small helper does it.
struct VQActionHeapAccess {
    // True only on the first visit, so an object enters the work list once and marking ends even
    // on cycles.
    static bool Mark(VQDynamicObject* object) {
        if (object->m_flags & kActionFlagMarked) return false;
        object->m_flags |= kActionFlagMarked;
        return true;
    }
    static void Unmark(VQDynamicObject* object) { object->m_flags &= uint16_t(~kActionFlagMarked); }
    static bool IsMarked(const VQDynamicObject* object) { return (object->m_flags & kActionFlagMarked) != 0; }
    static void Hold(VQDynamicObject* object) { ++object->m_count; }
};

void MarkVisitor::Visit(VQDynamicObject* target) {
    if (target && target->IsCounted() && VQActionHeapAccess::Mark(target)) work->push_back(target);
}

size_t VQActionHeap::Collect() {
    ProcessZeroList();
    if (m_processing) return 0;
    m_processing = true;
    // Scratch starts as the full count and loses one for each reference from a heap object. What
    // remains is held from outside. If A and B hold only each other, both drop from 1 to 0 and are
    // garbage; one outside reference to A leaves it at 1, and marking from A saves B.
    for (Node* n = m_list.next; n != &m_list; n = n->next) n->scratch = ObjectOf(n)->m_count;
    DecrementVisitor decrement;
    for (Node* n = m_list.next; n != &m_list; n = n->next) ObjectOf(n)->VisitReferences(decrement);

    std::vector<VQDynamicObject*> work;
    MarkVisitor mark;
    mark.work = &work;
    for (Node* n = m_list.next; n != &m_list; n = n->next) {
        VQDynamicObject* object = ObjectOf(n);
        if (n->scratch > 0 && VQActionHeapAccess::Mark(object)) work.push_back(object);
    }
    while (!work.empty()) {
        VQDynamicObject* object = work.back();
        work.pop_back();
        object->VisitReferences(mark);
    }

    std::vector<VQDynamicObject*> garbage;
    for (Node* n = m_list.next; n != &m_list; n = n->next) {
        VQDynamicObject* object = ObjectOf(n);
        if (VQActionHeapAccess::IsMarked(object)) VQActionHeapAccess::Unmark(object);
        else garbage.push_back(object);
    }
    // Hold each one while all of them drop what they refer to, so that none goes away
    // while another still clears a reference to it.
    for (VQDynamicObject* object : garbage) VQActionHeapAccess::Hold(object);
    for (VQDynamicObject* object : garbage) object->Clear();
    // Reset before the releases, because ProcessZeroList below returns at once while the flag is
    // set.
    m_processing = false;
    for (VQDynamicObject* object : garbage) object->Release();
    size_t before = m_objectCount;
    ProcessZeroList();
    m_countAfterCollect = m_objectCount;
    return before - m_objectCount;
}

void VQActionHeap::MaybeCollect() {
    // The next collection waits until the heap has doubled, but at least for 20000 objects: 15000
    // survivors give 30000, 5000 give 20000.
    size_t threshold = std::max<size_t>(m_countAfterCollect * 2, 20000);
    if (m_objectCount > threshold) Collect();
    else ProcessZeroList();
}

void VQActionHeap::ShutdownOwner(VQActionPlayer* owner) {
    if (!owner) return;
    ProcessZeroList();
    std::vector<VQDynamicObject*> owned;
    for (Node* n = m_list.next; n != &m_list; n = n->next) {
        VQDynamicObject* object = ObjectOf(n);
        if (object->m_owner == owner) owned.push_back(object);
    }
    // Works on a copied list, as clearing objects may unlink nodes. Without an owner, they no
    // longer reach the player when destroyed later.
    for (VQDynamicObject* object : owned) {
        VQActionHeapAccess::Hold(object);
        object->m_owner = nullptr;
    }
    for (VQDynamicObject* object : owned) object->Clear();
    for (VQDynamicObject* object : owned) object->Release();
    ProcessZeroList();
}

void VQActionHeap::DestroyAll() {
    if (m_tearingDown) return;
    // Also makes ReleaseYoung return at once, so clearing objects cannot start a pass of that
    // kind.
    m_tearingDown = true;
    ProcessZeroList();
    std::vector<VQDynamicObject*> all;
    for (Node* n = m_list.next; n != &m_list; n = n->next) all.push_back(ObjectOf(n));
    for (VQDynamicObject* object : all) {
        VQActionHeapAccess::Hold(object);
        object->m_owner = nullptr;
    }
    for (VQDynamicObject* object : all) object->Clear();
    for (VQDynamicObject* object : all) object->Release();
    ProcessZeroList();
    // What is left is held from outside the heap (values the program still keeps):
    // those are only released, never destroyed here.
    m_countAfterCollect = m_objectCount;
    m_tearingDown = false;
}

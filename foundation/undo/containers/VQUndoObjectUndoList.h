#pragma once
// An undoable list of undoable objects. The list holds one reference on each element
// (null elements are allowed and hold nothing). Every edit records its inverse as one
// entry of the list (property id = the edit's code), changes the list and notifies the
// list's listeners with the same code and the element as parameter:
//   700 AddHead, 701 AddTail, 702 InsertAfter, 703 InsertBefore, 704 RemoveAt,
//   705 RemoveHead, 706 RemoveTail, 707 SetAt (parameter: the new element).
// An entry that names an element holds its own reference, so an element removed inside
// a transaction lives until its entry is released. Undo performs the inverse edit
// through the same operations, which records the redo side.

#include <cstdint>

#include "foundation/collections/VQList.h"
#include "foundation/undo/VQUndoObject.h"

class VQChangeListener;

class VQUndoObjectUndoList : public VQUndoObject {
    VQ_DECLARE_CLASS(VQUndoObjectUndoList)
public:
    enum EditCode : int32_t {
        kAddHead = 700,
        kAddTail = 701,
        kInsertAfter = 702,
        kInsertBefore = 703,
        kRemoveAt = 704,
        kRemoveHead = 705,
        kRemoveTail = 706,
        kSetAt = 707,
    };

    explicit VQUndoObjectUndoList(int blockSize = 32);
    // Records nothing; the elements are released and the listeners still hear 706 for
    // each of them.
    ~VQUndoObjectUndoList() override;

    int GetCount() const { return m_list.GetCount(); }
    bool IsEmpty() const { return m_list.IsEmpty(); }
    VQPosition GetHeadPosition() const { return m_list.GetHeadPosition(); }
    VQPosition GetTailPosition() const { return m_list.GetTailPosition(); }
    // Null when the list is empty.
    VQUndoObject* GetHead() const { return IsEmpty() ? nullptr : m_list.GetHead(); }
    VQUndoObject* GetTail() const { return IsEmpty() ? nullptr : m_list.GetTail(); }
    VQUndoObject* GetNext(VQPosition& position) const { return m_list.GetNext(position); }
    VQUndoObject* GetPrev(VQPosition& position) const { return m_list.GetPrev(position); }
    VQUndoObject* GetAt(VQPosition position) const { return m_list.GetAt(position); }
    // Null when the index is outside the list.
    VQUndoObject* GetAtIndex(int index) const;

    VQPosition AddHead(VQUndoObject* object);
    VQPosition AddTail(VQUndoObject* object);
    // A null position, or the head, adds at the head (recorded as 700).
    VQPosition InsertBefore(VQPosition position, VQUndoObject* object);
    // The same when the caller knows the position's index (a sorted index of the list):
    // the record takes it instead of walking the list to count it.
    VQPosition InsertBefore(VQPosition position, int positionIndex, VQUndoObject* object);
    // A null position, or the tail, adds at the tail (recorded as 701).
    VQPosition InsertAfter(VQPosition position, VQUndoObject* object);
    // The removals release the list's reference after notifying: the element stays
    // alive only while something else (an undo entry, the caller) holds one.
    void RemoveAt(VQPosition position);
    VQUndoObject* RemoveHead();  // null when empty
    VQUndoObject* RemoveTail();  // null when empty
    void SetAt(VQPosition position, VQUndoObject* object);
    // record false: the removals are not recorded.
    void RemoveAll(bool record = true);
    // RemoveAll, then the node blocks are freed (they are also freed whenever the
    // list becomes empty).
    void FreeAll(bool record = true) { RemoveAll(record); }

    // The first node holding object after the given node (or from the head).
    VQPosition Find(const VQUndoObject* object, VQPosition after = nullptr) const;
    int IndexOf(const VQUndoObject* object) const;
    int GetIndex(VQPosition position) const;
    VQPosition FindIndex(int index) const { return m_list.FindIndex(index); }

    // Counts every change of the list's order or elements, so that an index kept beside
    // the list can tell whether it still describes it.
    uint32_t GetEditCount() const { return m_edits; }

    void AddListenerToAll(VQChangeListener* listener);
    void RemoveListenerFromAll(VQChangeListener* listener);

    // u32 version 1, count, each element as a tagged object (null as the null object).
    // Loading appends each object read (made recordable), skipping null ones, through
    // AddTail; an element of a class that is no undoable object is refused (archive
    // cause 10).
    void Serialize(VQArchive& archive) override;
    void FreeUndoData(VQUndoData* entry) override;
    void ApplyUndo(VQUndoData* entry) override;

    // Range-for over the elements, head to tail.
    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

private:
    struct EditRecord {
        int32_t index;
        VQUndoObject* object;
    };
    bool RecordEdit(int32_t code, int32_t index, VQUndoObject* object);
    static bool ReadEdit(const VQUndoData* entry, EditRecord& edit);

    VQListCore<VQUndoObject*> m_list;
    uint32_t m_edits = 0;
};

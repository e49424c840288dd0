#pragma once
// VQRenderActionArray: the script Array (type 9). A vector of elements beside the
// ordinary members: each entry is a hole (null) or a value made for this array. Integer
// member names (and numeric texts without a fraction) address elements.
//
// An element lives in a slot of the array's own blocks, uncounted, and the array frees
// it directly, as long as nothing else can know it. Before a pointer to an element leaves
// the array (GetAt, sorting while script comparisons run) the element moves to the heap
// as a counted object the array holds one count on: from then on it lives as long as
// any holder does, whatever the array does meanwhile.

#include <vector>

#include "foundation/text/VQString.h"
#include "script/value/VQRenderActionObject.h"

class VQRenderActionContext;

class VQRenderActionArray : public VQRenderActionObject {
public:
    VQRenderActionArray();
    ~VQRenderActionArray() override;
    VQRenderActionArray(const VQRenderActionArray&) = delete;
    VQRenderActionArray& operator=(const VQRenderActionArray&) = delete;

    // A new counted array owned by the player (no "__proto__").
    static VQRenderActionArray* Create(VQActionPlayer* owner);
    // A new counted array whose "__proto__" is the "prototype" of the global "Array", as
    // new Array() makes it.
    static VQRenderActionArray* CreateForScript(VQRenderActionContext& context);

    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;
    bool GetMember(const VQRenderActionObject& name, VQRenderActionObject& out) override;
    bool SetMember(const VQRenderActionObject& name, const VQRenderActionObject& value, uint32_t flags = 0) override;
    // An element's name leaves a hole (the length stays); other names as for any object.
    bool DeleteMember(const VQRenderActionObject& name) override;
    using VQRenderActionObject::GetMember;
    using VQRenderActionObject::SetMember;
    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }
    void ToString(VQString& out) const override;
    const char16_t* TypeOf() const override { return u"object"; }
    void Serialize(VQArchive& archive) override;

    int GetCount() const { return int(m_elements.size()); }
    // The element, or null for an index out of range and for a hole. The element is a
    // counted heap object the caller may hold (a reference to it keeps it alive).
    VQRenderActionObject* GetAt(int index) const {
        if (index < 0 || index >= GetCount()) return nullptr;
        VQRenderActionObject* element = m_elements[size_t(index)];
        return !element || element->IsCounted() ? element
                                                 : const_cast<VQRenderActionArray*>(this)->MoveToHeap(size_t(index));
    }
    // The element's value (a copy; undefined for a hole).
    VQRenderActionObject GetValueAt(int index) const;
    const VQRenderActionObject& GetLengthValue() const { return m_length; }

    void SetSize(int count);
    void SetAtGrow(int index, const VQRenderActionObject& value);
    int Append(int count, const VQRenderActionObject* const* values);
    void AppendValue(const VQRenderActionObject& value) {
        const VQRenderActionObject* p = &value;
        Append(1, &p);
    }
    void AppendHole();
    VQRenderActionArray* Concat(const VQRenderActionObject& value);
    void Splice(int start, int deleteCount, int insertCount, const VQRenderActionObject* const* values);
    void Join(VQString& out, const VQString& separator) const;
    void RemoveLast();
    void RemoveFirst();
    void Reverse();
    void Prepend(int count, const VQRenderActionObject* const* values);
    void CopyRange(VQRenderActionArray& destination, int start, int end) const;
    void AppendArray(const VQRenderActionArray& source);
    void CopyElements(const VQRenderActionArray& source);
    void Sort(VQRenderActionContext& context, const VQRenderActionObject* compare);
    void SortOn(VQRenderActionContext& context, const VQRenderActionObject& name);

    static void InitPrototype(VQRenderActionObject* prototype);
    // The allocator and the constructor of the class "Array".
    static void NativeArray(VQRenderActionContext& context, int argumentCount);
    static void NativeArrayFunction(VQRenderActionContext& context, int argumentCount);

    // The array of a value (following references), or null.
    static VQRenderActionArray* From(const VQRenderActionObject* value);

    // The element index a name addresses: 1 an index (in out), 0 not an element name,
    // -1 a negative index.
    static int ElementIndex(const VQRenderActionObject& name, int64_t& out);

private:
    VQRenderActionObject* NewElement(const VQRenderActionObject* value);
    void ReleaseElement(VQRenderActionObject* element);
    // Frees a slot element (true) or drops the array's count on a heap one, without
    // telling the heap.
    bool DropElement(VQRenderActionObject* element);
    void ReleaseElements(const std::vector<VQRenderActionObject*>& elements);
    void UpdateLength();
    // Moves the slot element at index to the heap (see above); returns it.
    VQRenderActionObject* MoveToHeap(size_t index);
    // Moves every slot element to the heap (before pointers to them are kept).
    void MoveAllToHeap();
    void* AllocateSlot();
    void FreeSlot(void* slot);
    void FreeSlotBlocks();

    std::vector<VQRenderActionObject*> m_elements;
    // The slot blocks (each a count of slots after a link to the next block), the free
    // slots, and the unused end of the newest block.
    void* m_slotBlocks = nullptr;
    void* m_freeSlots = nullptr;
    char* m_slotNext = nullptr;
    char* m_slotEnd = nullptr;
    size_t m_nextBlockSlots = 4;
    size_t m_liveSlots = 0;
    VQRenderActionObject m_length;
    mutable bool m_joining = false;

    friend struct VQRenderActionArrayNatives;
};

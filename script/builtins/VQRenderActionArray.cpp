/*
 * Keeps a script array as a vector of element pointers in which null is a hole, with access by
 * name, growth, splicing, joining, sorting and archiving on top. NewElement makes elements in
 * slots carved from blocks the array owns, DropElement ends them, and MoveToHeap turns one into a
 * counted heap object before its pointer is handed out or held through a sort. Script names go
 * through ElementIndex first, and a name that is no usable index goes on to the base class's
 * members. Methods that change the vector's size bring m_length back in step, and those that
 * remove elements take them out of the vector before releasing them.
 */
#include "script/builtins/VQRenderActionArray.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "foundation/archive/VQArchive.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionErrors.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQActionSmallBlocks.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
// Reading a stored reference to an array makes one of these.
const bool g_registered = [] {
    VQRenderActionObject::RegisterStoredClass(kActionArray, [] { return static_cast<VQRenderActionObject*>(new VQRenderActionArray); });
    return true;
}();
}  // namespace

VQRenderActionArray::VQRenderActionArray() : VQRenderActionObject(kActionArray, 0) { m_length.SetInteger(0); }

VQRenderActionArray::~VQRenderActionArray() {
    Clear();
    // Every element is gone; the blocks go whatever a failed copy left counted.
    m_liveSlots = 0;
    FreeSlotBlocks();
}

VQRenderActionArray* VQRenderActionArray::Create(VQActionPlayer* owner) {
    return VQGetActionHeap().Adopt(new VQRenderActionArray, owner);
}

VQRenderActionArray* VQRenderActionArray::CreateForScript(VQRenderActionContext& context) {
    VQRenderActionArray* array = Create(context.GetPlayer());
    VQRenderActionObjectClass::SetClassPrototype(context, array, VQActionName::Array());
    return array;
}

// Gives null for a null value, for a target of another type, and for an array that is not counted,
// so callers have to test the result.
VQRenderActionArray* VQRenderActionArray::From(const VQRenderActionObject* value) {
    if (!value) return nullptr;
    const VQRenderActionObject* target = value->Dereference();
    return target->GetType() == kActionArray && target->IsCounted()
               ? static_cast<VQRenderActionArray*>(const_cast<VQRenderActionObject*>(target))
               : nullptr;
}

void VQRenderActionArray::Clear() {
    // The elements move to a local vector first, so the array is already empty while they are
    // being released.
    std::vector<VQRenderActionObject*> elements;
    elements.swap(m_elements);
    ReleaseElements(elements);
    m_length.SetInteger(0);
    RemoveAllMembers();
}

// Reports what the array keeps alive: the base members, the length value and the elements. Holes
// are skipped.
void VQRenderActionArray::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQRenderActionObject::VisitReferences(visitor);
    m_length.VisitReferences(visitor);
    for (VQRenderActionObject* element : m_elements) {
        if (!element) continue;
        // A slot element's references are the array's own.
        if (element->IsCounted()) visitor.Visit(element);
        else element->VQRenderActionObject::VisitReferences(visitor);
    }
}

// --- Element slots ---------------------------------------------------------------------

namespace {
constexpr size_t kSlotSize = sizeof(VQRenderActionObject);
// The header holds the link to the next block. It is a full max_align_t wide so that the first
// slot after it keeps the alignment operator new gives the block.
constexpr size_t kSlotBlockHeader = alignof(std::max_align_t);
constexpr size_t kMaxBlockSlots = 1024;
// The link must fit in the header, and the slot size must be a multiple of the object's alignment,
// or the second and later slots of a block would be misaligned.
static_assert(kSlotBlockHeader >= sizeof(void*) && kSlotSize % alignof(VQRenderActionObject) == 0);

// Under AddressSanitizer every slot is a block of its own (as every small block is),
// so that a use of a freed element is found.
constexpr bool kPooledSlots = VQActionSmallBlocks::kPooled;
}  // namespace

// Takes memory from the free list first, then from the unused end of the newest block, and only
// then from a new block. It returns raw memory; NewElement constructs the object in it and counts
// it.
void* VQRenderActionArray::AllocateSlot() {
    if (!kPooledSlots) return ::operator new(kSlotSize);
    if (void* slot = m_freeSlots) {
        // A free slot stores the pointer to the next free slot in its own first bytes, so the list
        // needs no memory of its own.
        m_freeSlots = *static_cast<void**>(slot);
        return slot;
    }
    if (m_slotNext == m_slotEnd) {
        // Blocks double up to a bound, so that a small array stays small.
        size_t slots = m_nextBlockSlots;
        // The first block has 4 slots and each later one doubles up to 1024. An array filled with
        // 100 elements therefore gets blocks of 4, 8, 16, 32 and 64, which is five allocations for
        // 124 slots.
        char* block = static_cast<char*>(::operator new(kSlotBlockHeader + slots * kSlotSize));
        *reinterpret_cast<void**>(block) = m_slotBlocks;
        m_slotBlocks = block;
        m_slotNext = block + kSlotBlockHeader;
        m_slotEnd = m_slotNext + slots * kSlotSize;
        m_nextBlockSlots = std::min(slots * 2, kMaxBlockSlots);
    }
    void* slot = m_slotNext;
    m_slotNext += kSlotSize;
    return slot;
}

// The object in the slot must already be destroyed, because the free-list link overwrites its
// first bytes.
void VQRenderActionArray::FreeSlot(void* slot) {
    if (!kPooledSlots) {
        ::operator delete(slot);
        return;
    }
    *static_cast<void**>(slot) = m_freeSlots;
    m_freeSlots = slot;
}

// Frees the blocks only when no slot element is alive, since one live element pins the block it
// sits in. Afterwards the free list and the bump pointers are reset, as they pointed into the
// freed blocks, and block sizes start again at 4.
void VQRenderActionArray::FreeSlotBlocks() {
    if (m_liveSlots != 0) return;
    while (void* block = m_slotBlocks) {
        m_slotBlocks = *static_cast<void**>(block);
        ::operator delete(block);
    }
    m_freeSlots = nullptr;
    m_slotNext = m_slotEnd = nullptr;
    m_nextBlockSlots = 4;
}

// Makes a slot element and reports it to the heap as a loose object. A null value gives a default
// element here, not a hole; callers that want a hole store null themselves.
VQRenderActionObject* VQRenderActionArray::NewElement(const VQRenderActionObject* value) {
    auto* element = new (AllocateSlot()) VQRenderActionObject;
    ++m_liveSlots;
    VQGetActionHeap().AddLooseObjects(1);
    if (value) element->Assign(*value);
    return element;
}

// Returns true only when a slot was freed, and the caller must then lower the heap's loose count.
// A hole or a counted element returns false, as neither is a loose object.
bool VQRenderActionArray::DropElement(VQRenderActionObject* element) {
    if (!element) return false;
    if (element->IsCounted()) {
        element->Release();
        return false;
    }
    // What the element refers to waits for the heap's safe point as usual.
    element->VQRenderActionObject::~VQRenderActionObject();
    FreeSlot(element);
    --m_liveSlots;
    return true;
}

// Unlike ReleaseElements, this does not try to free the blocks; the slot goes on the free list for
// the next NewElement.
void VQRenderActionArray::ReleaseElement(VQRenderActionObject* element) {
    if (DropElement(element)) VQGetActionHeap().AddLooseObjects(-1);
}

// Adds up the freed slots and tells the heap once for the whole batch, then gives the blocks back
// if no slot element is left. The elements must already be out of m_elements.
void VQRenderActionArray::ReleaseElements(const std::vector<VQRenderActionObject*>& elements) {
    ptrdiff_t freed = 0;
    for (VQRenderActionObject* element : elements) freed += DropElement(element);
    if (freed) VQGetActionHeap().AddLooseObjects(-freed);
    FreeSlotBlocks();
}

// The index must name a slot element, not a hole or an element that is already counted. Contents
// are swapped into a new heap object, the vector entry is switched to it, and only then is the
// emptied slot released. Pointers to the old slot are invalid afterwards.
VQRenderActionObject* VQRenderActionArray::MoveToHeap(size_t index) {
    VQRenderActionObject* slot = m_elements[index];
    auto* element = new VQRenderActionObject;
    element->SwapContents(*slot);  // before adoption: neither is a heap object yet
    VQGetActionHeap().AdoptHeld(element, GetOwner());
    m_elements[index] = element;
    ReleaseElement(slot);
    return element;
}

// Needed before a snapshot is counted, because AddRef and Release make sense only for counted
// elements.
void VQRenderActionArray::MoveAllToHeap() {
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i] && !m_elements[i]->IsCounted()) MoveToHeap(i);
}

// Must follow each change of the vector's size, since GetLengthValue hands out m_length as it
// stands.
void VQRenderActionArray::UpdateLength() { m_length.SetInteger(GetCount()); }

VQRenderActionObject VQRenderActionArray::GetValueAt(int index) const {
    VQRenderActionObject value;
    // GetAt moves a slot element to the heap even though only a copy leaves here. GetMember reads
    // the vector directly and leaves the element in its slot.
    if (VQRenderActionObject* element = GetAt(index)) value.CopyContents(*element, false);
    return value;
}

// --- Element names -------------------------------------------------------------------

int VQRenderActionArray::ElementIndex(const VQRenderActionObject& name, int64_t& out) {
    // Classifies by type and value: 3, 3.0 and the numeric text "3" all give 1 with out = 3, while
    // -2 gives -1. The value 1.5, NaN, infinities and non-numeric texts give 0 and leave out
    // unset, so out may be read only after a nonzero result.
    double number;
    switch (name.GetType()) {
    case kActionInt8:
    case kActionInt16:
    case kActionInt32:
    case kActionInt64:
        out = name.GetInt64();
        return out < 0 ? -1 : 1;
    case kActionDouble:
        number = name.GetDoublePayload();
        break;
    case kActionString:
        if (!name.IsNumericString()) return 0;
        number = name.GetNumber();
        break;
    default:
        return 0;
    }
    if (IsNaNValue(number) || !std::isfinite(number) || number != std::trunc(number)) return 0;
    // Casting a double outside the int64 range is undefined, so huge values are clamped first. An
    // index such as 1e300 becomes INT64_MAX and fails the callers' range checks.
    if (number >= 9.0e18) out = INT64_MAX;
    else if (number <= -9.0e18) out = INT64_MIN;
    else out = int64_t(number);
    return out < 0 ? -1 : 1;
}

bool VQRenderActionArray::GetMember(const VQRenderActionObject& name, VQRenderActionObject& out) {
    int64_t index;
    if (ElementIndex(name, index) == 1 && index < GetCount()) {
        VQRenderActionObject* element = m_elements[size_t(index)];
        // A hole answers "not found" at once; ordinary members are not searched for an index
        // inside the array.
        if (!element) return false;
        out.CopyContents(*element, false);
        return true;
    }
    return VQRenderActionObject::GetMember(name, out);
}

bool VQRenderActionArray::SetMember(const VQRenderActionObject& name, const VQRenderActionObject& value,
                                    uint32_t flags) {
    int64_t index;
    int kind = ElementIndex(name, index);
    // An index at or above the maximum length is not an element and falls through to the ordinary
    // members at the end.
    if (kind == 1 && index < kActionMaxArrayLength) {
        SetAtGrow(int(index), value);
        return true;
    }
    if (kind == -1) {
        if (name.GetType() == kActionString) return true;  // a negative numeric text stores nothing
        // Negative numbers, unlike negative numeric texts, become ordinary members, and the
        // caller's flags are dropped.
        return VQRenderActionObject::SetMember(name, value, 0);
    }
    return VQRenderActionObject::SetMember(name, value, flags);
}

bool VQRenderActionArray::DeleteMember(const VQRenderActionObject& name) {
    int64_t index;
    if (ElementIndex(name, index) == 1 && index < GetCount()) {
        VQRenderActionObject* element = m_elements[size_t(index)];
        if (!element) return false;
        // The entry becomes a hole before the release, so the vector never holds a pointer to a
        // freed element. The length does not change.
        m_elements[size_t(index)] = nullptr;
        ReleaseElement(element);
        return true;
    }
    return VQRenderActionObject::DeleteMember(name);
}

// --- Element store -------------------------------------------------------------------

void VQRenderActionArray::SetSize(int count) {
    // A negative count empties the array, growing fills with holes, and a count above the limit
    // raises a fault before anything changes.
    if (count < 0) count = 0;
    if (count > kActionMaxArrayLength)
        throw VQActionFault(VQActionFault::kMemoryLimit, "a script made an array longer than the engine allows");
    if (count == GetCount()) {
        UpdateLength();
        return;
    }
    if (count < GetCount()) {
        // The tail is copied out and cut off before it is released, so m_elements is already short
        // when the elements go.
        std::vector<VQRenderActionObject*> removed(m_elements.begin() + count, m_elements.end());
        m_elements.resize(size_t(count));
        ReleaseElements(removed);
    } else {
        m_elements.resize(size_t(count), nullptr);
    }
    UpdateLength();
}

void VQRenderActionArray::SetAtGrow(int index, const VQRenderActionObject& value) {
    // An index out of range is ignored without a fault, unlike in Append, SetSize, Splice and
    // Prepend. A gap before the index is filled with holes: setting index 4 in an array of 2
    // leaves 2 and 3 empty.
    if (index < 0 || index >= kActionMaxArrayLength) return;
    // Copy first: value may be an element this call frees.
    VQRenderActionObject copy(value);
    if (index >= GetCount()) m_elements.resize(size_t(index) + 1, nullptr);
    // The reference is taken after the resize, which may move the vector's storage. An existing
    // element is assigned in place, so a holder that got it from GetAt sees the new value.
    VQRenderActionObject*& slot = m_elements[size_t(index)];
    if (!slot) slot = NewElement(nullptr);
    slot->Assign(copy);
    UpdateLength();
}

int VQRenderActionArray::Append(int count, const VQRenderActionObject* const* values) {
    if (count <= 0) return GetCount();
    // The sum is taken in 64 bits so that two large counts cannot overflow int and slip past the
    // limit.
    if (int64_t(GetCount()) + count > kActionMaxArrayLength)
        throw VQActionFault(VQActionFault::kMemoryLimit, "a script made an array longer than the engine allows");
    for (int i = 0; i < count; ++i) m_elements.push_back(values[i] ? NewElement(values[i]) : nullptr);
    UpdateLength();
    return GetCount();
}

void VQRenderActionArray::AppendHole() {
    const VQRenderActionObject* hole = nullptr;
    Append(1, &hole);
}

// Another array is flattened by one level, holes included; any other value becomes one new
// element. Passing the array itself changes nothing.
VQRenderActionArray* VQRenderActionArray::Concat(const VQRenderActionObject& value) {
    VQRenderActionArray* source = From(&value);
    if (source == this) return this;
    if (source) {
        AppendArray(*source);
        return this;
    }
    SetAtGrow(GetCount(), value);
    return this;
}

void VQRenderActionArray::AppendArray(const VQRenderActionArray& source) {
    // Copy the values first: the source may be this array.
    std::vector<VQRenderActionObject> values;
    // In the copied values a hole looks the same as an undefined element, so holes are recorded
    // separately and appended as holes again.
    std::vector<bool> holes;
    for (VQRenderActionObject* element : source.m_elements) {
        holes.push_back(element == nullptr);
        values.push_back(element ? VQRenderActionObject() : VQRenderActionObject());
        if (element) values.back().CopyContents(*element, false);
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const VQRenderActionObject* p = holes[i] ? nullptr : &values[i];
        Append(1, &p);
    }
}

// Replaces the elements only; the ordinary members of both arrays stay as they are.
void VQRenderActionArray::CopyElements(const VQRenderActionArray& source) {
    if (&source == this) return;
    // The copies take the elements' values; they never refer to the source's elements.
    std::vector<VQRenderActionObject*> copies;
    for (VQRenderActionObject* element : source.m_elements) {
        if (!element) {
            copies.push_back(nullptr);
            continue;
        }
        VQRenderActionObject value;
        value.CopyContents(*element, false);
        copies.push_back(NewElement(&value));
    }
    std::vector<VQRenderActionObject*> old;
    // The copies are complete before the old elements leave the vector, and the new length is set
    // before those are released. The copies count as live slots, so releasing the old elements
    // does not free the blocks under them.
    old.swap(m_elements);
    m_elements = std::move(copies);
    UpdateLength();
    ReleaseElements(old);
}

void VQRenderActionArray::Splice(int start, int deleteCount, int insertCount, const VQRenderActionObject* const* values) {
    int count = GetCount();
    if (insertCount < 0) insertCount = 0;
    if (count == 0) {
        if (insertCount == 0) return;
        deleteCount = 0;
    }
    // A negative start counts from the end and stops at the front: with 5 elements, -2 becomes 3
    // and -9 becomes 0.
    if (start < 0) {
        if (start < -count) start = -count;
        start += count;
        if (start < 0) start = 0;
    }
    // A start at or past the end deletes nothing and turns the call into an append. Otherwise a
    // negative deleteCount means everything from start on: with 5 elements, start 3 and -1 give 2.
    if (start >= count) {
        start = count;
        deleteCount = 0;
    } else if (deleteCount < 0) {
        deleteCount = count - start;
    }
    int64_t newCount = int64_t(count) + insertCount - deleteCount;
    if (newCount < 0) {
        SetSize(0);
        return;
    }
    if (newCount > kActionMaxArrayLength)
        throw VQActionFault(VQActionFault::kMemoryLimit, "a script made an array longer than the engine allows");
    // Keeps start + deleteCount inside the vector, as the iterators below are built from it. With
    // 5 elements, start 3 and deleteCount 4, it becomes 2.
    if (int64_t(start) + deleteCount > count) deleteCount = count - start;
    std::vector<VQRenderActionObject*> inserted;
    // Inserted values are copied before anything is removed, so a value may be one of the elements
    // this call deletes.
    for (int i = 0; i < insertCount; ++i) inserted.push_back(values[i] ? NewElement(values[i]) : nullptr);
    std::vector<VQRenderActionObject*> removed(m_elements.begin() + start, m_elements.begin() + start + deleteCount);
    std::vector<VQRenderActionObject*> result;
    result.reserve(size_t(newCount));
    result.insert(result.end(), m_elements.begin(), m_elements.begin() + start);
    result.insert(result.end(), inserted.begin(), inserted.end());
    result.insert(result.end(), m_elements.begin() + start + deleteCount, m_elements.end());
    m_elements.swap(result);
    UpdateLength();
    ReleaseElements(removed);
}

// A hole prints as "undefined" but an undefined element prints as nothing: 1, a hole, undefined
// and 2 joined with a comma give "1,undefined,,2".
void VQRenderActionArray::Join(VQString& out, const VQString& separator) const {
    // An array that contains itself prints as empty there; so does one nested deeper
    // than a printed text could usefully show (and than the thread's stack allows).
    static thread_local int depth = 0;
    constexpr int kMaxJoinDepth = 256;
    out.Empty();
    if (m_joining || depth >= kMaxJoinDepth) return;
    m_joining = true;
    ++depth;
    // A destructor clears the flag and the depth, so they are restored even when converting an
    // element throws. Otherwise this array would print as empty from then on.
    struct Reset {
        bool& flag;
        ~Reset() {
            flag = false;
            --depth;
        }
    } reset{m_joining};
    long long total = 0;
    // The size is read again on each pass, because converting an element may run script that
    // shortens the array.
    for (size_t i = 0; i < m_elements.size(); ++i) {
        VQRenderActionObject* element = m_elements[i];
        VQString text;
        if (!element) {
            text = u"undefined";
        } else if (!element->IsUndefined()) {
            // A copy: the text of an object may run script that changes this array.
            VQRenderActionObject value;
            value.CopyContents(*element, true);
            value.ToString(text);
        }
        // The total counts the text and its separator, and it is checked before they are appended.
        total += text.GetLength() + (i + 1 < m_elements.size() ? separator.GetLength() : 0);
        VQActionCheckStringLength(total);
        out += text;
        if (i + 1 < m_elements.size()) out += separator;
    }
}

void VQRenderActionArray::ToString(VQString& out) const { Join(out, VQString(u",")); }

void VQRenderActionArray::RemoveLast() {
    if (m_elements.empty()) return;
    VQRenderActionObject* element = m_elements.back();
    m_elements.pop_back();
    UpdateLength();
    ReleaseElement(element);
}

void VQRenderActionArray::RemoveFirst() {
    if (m_elements.empty()) return;
    VQRenderActionObject* element = m_elements.front();
    m_elements.erase(m_elements.begin());
    UpdateLength();
    ReleaseElement(element);
}

void VQRenderActionArray::Reverse() { std::reverse(m_elements.begin(), m_elements.end()); }

void VQRenderActionArray::Prepend(int count, const VQRenderActionObject* const* values) {
    if (count <= 0) return;
    if (int64_t(GetCount()) + count > kActionMaxArrayLength)
        throw VQActionFault(VQActionFault::kMemoryLimit, "a script made an array longer than the engine allows");
    // New elements are built aside and inserted in one step, so the existing ones shift once and
    // the values keep their order: prepending a, b to c, d gives a, b, c, d.
    std::vector<VQRenderActionObject*> added;
    for (int i = 0; i < count; ++i) added.push_back(values[i] ? NewElement(values[i]) : nullptr);
    m_elements.insert(m_elements.begin(), added.begin(), added.end());
    UpdateLength();
}

// Appends copies of the elements from start up to but not including end. Holes stay holes.
void VQRenderActionArray::CopyRange(VQRenderActionArray& destination, int start, int end) const {
    int count = GetCount();
    if (count == 0) return;
    if (start < -count) start = -count;
    // The length is taken before a negative start is shifted, so two negative bounds work
    // together: with 5 elements, -3 and -1 give n = 2 and start = 2, which copies elements 2 and
    // 3.
    int64_t n = int64_t(end) - start;
    if (n < 0) return;
    if (start < 0) {
        start += count;
        if (start < 0) start = 0;
    }
    if (start >= count) return;
    // Limits the range to the elements that exist, so an end past the array stops at its last
    // element.
    n = std::min<int64_t>(n, count - start);
    for (int i = start; i < start + n; ++i) {
        VQRenderActionObject* element = m_elements[size_t(i)];
        if (!element) {
            destination.AppendHole();
            continue;
        }
        VQRenderActionObject value;
        value.CopyContents(*element, false);
        destination.AppendValue(value);
    }
}

// --- Sorting ---------------------------------------------------------------------------

namespace {
// A merge sort over element pointers: it never reads outside the vector whatever the
// comparison answers, and a script comparison may run any code in between.
template <typename TakeRight>
void MergeSort(std::vector<VQRenderActionObject*>& items, TakeRight takeRight) {
    // Merges runs of width 1, 2, 4 and so on into the buffer, then swaps so that items holds the
    // newest pass. The bounds are clamped to n: with 5 items and width 2, the last run is item 4
    // alone and is copied over. Equal items keep their order as long as takeRight is true only for
    // a strict ordering.
    size_t n = items.size();
    std::vector<VQRenderActionObject*> buffer(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t left = 0; left < n; left += 2 * width) {
            size_t mid = std::min(left + width, n), right = std::min(left + 2 * width, n);
            size_t i = left, j = mid, k = left;
            while (i < mid && j < right) buffer[k++] = takeRight(items[i], items[j]) ? items[j++] : items[i++];
            while (i < mid) buffer[k++] = items[i++];
            while (j < right) buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
}

// An answer that is not a boolean counts as "not less", which leaves the two items in their
// present order.
bool ScriptLess(const VQRenderActionObject& a, const VQRenderActionObject& b) {
    VQRenderActionObject less = ActionLessThan(a, b);
    return less.GetType() == kActionBoolean && less.GetBoolean();
}

// Holds a count on every element of a snapshot while it is sorted.
struct HeldElements {
    std::vector<VQRenderActionObject*> items;
    // The counts are taken on items and dropped through original, the untouched copy. They keep
    // each element alive, and its address unused by others, even if a script comparison removes it
    // from the array.
    explicit HeldElements(const std::vector<VQRenderActionObject*>& elements) : items(elements) {
        for (VQRenderActionObject* e : items)
            if (e) e->AddRef();
    }
    ~HeldElements() {
        for (VQRenderActionObject* e : original)
            if (e) e->Release();
    }
    std::vector<VQRenderActionObject*> original = items;
};
}  // namespace

void VQRenderActionArray::Sort(VQRenderActionContext& context, const VQRenderActionObject* compare) {
    if (m_elements.empty()) return;
    VQActionEngine& engine = VQActionEngine::Get();
    // A comparison function may itself sort another array, so the engine's sort slots are saved
    // here and put back on every way out, exceptions included.
    VQActionEngine::SortSlots saved = engine.m_sort;
    struct Restore {
        VQActionEngine& engine;
        VQActionEngine::SortSlots saved;
        ~Restore() { engine.m_sort = saved; }
    } restore{engine, saved};

    MoveAllToHeap();
    HeldElements held(m_elements);
    // The merge works on a copy, so a comparison that throws leaves m_elements in its old order.
    std::vector<VQRenderActionObject*> items = held.items;
    // A compare value that is not a function is ignored and the default order applies.
    if (compare && compare->Dereference()->GetType() == kActionFunction) {
        VQRenderActionObject function(*compare);
        engine.m_sort.compare = function.Dereference();
        engine.m_sort.context = &context;
        MergeSort(items, [&](VQRenderActionObject* left, VQRenderActionObject* right) {
            VQActionValueList& stack = context.GetStack();
            // A hole reaches the script function as a default value, so the function never sees a
            // missing argument.
            VQRenderActionObject a, b;
            if (left) a.CopyContents(*left, false);
            if (right) b.CopyContents(*right, false);
            stack.PushValue(b);
            stack.PushValue(a);
            VQRenderActionObject result = VQActionCallForResult(context, function, function.Dereference(), 2);
            const VQRenderActionObject* r = result.Dereference();
            // An integral result orders; anything else counts as equal.
            return r->IsInteger() && r->GetNumber() > 0;
        });
    } else {
        MergeSort(items, [](VQRenderActionObject* left, VQRenderActionObject* right) {
            // Take the right one only when it orders strictly before the left one.
            if (!right) return left != nullptr;
            // Together with the test before it, this puts holes first: 3, a hole and 1 sort to the
            // hole, 1, 3.
            if (!left) return false;
            VQRenderActionObject a, b;
            a.CopyContents(*left, false);
            b.CopyContents(*right, false);
            return ScriptLess(b, a);
        });
    }
    // Write back only when the comparison left the array as it was.
    if (m_elements == held.original) m_elements.swap(items);
}

void VQRenderActionArray::SortOn(VQRenderActionContext&, const VQRenderActionObject& name) {
    VQActionEngine& engine = VQActionEngine::Get();
    // Declared before the guard below, so the engine's slots are restored before this copy, which
    // they point to, is destroyed.
    VQRenderActionObject nameCopy(name);
    VQActionEngine::SortSlots saved = engine.m_sort;
    struct Restore {
        VQActionEngine& engine;
        VQActionEngine::SortSlots saved;
        ~Restore() { engine.m_sort = saved; }
    } restore{engine, saved};
    engine.m_sort.name = &nameCopy;
    if (m_elements.empty() || nameCopy.IsUndefined()) return;

    MoveAllToHeap();
    HeldElements held(m_elements);
    std::vector<VQRenderActionObject*> items = held.items;
    // Yields the element's named member and true, or the whole value and false when there is no
    // such member. The element must not be a hole; the caller tests for that first.
    auto key = [&](VQRenderActionObject* element, VQRenderActionObject& out) {
        VQRenderActionObject value;
        value.CopyContents(*element, false);
        VQRenderActionObject member;
        if (value.Dereference()->GetMember(nameCopy, member)) {
            out = std::move(member);
            return true;
        }
        out = std::move(value);
        return false;
    };
    MergeSort(items, [&](VQRenderActionObject* left, VQRenderActionObject* right) {
        if (!right) return left != nullptr;
        if (!left) return false;
        VQRenderActionObject a, b;
        bool hasA = key(left, a), hasB = key(right, b);
        // If either side lacks the member, both are compared as whole values, so that a member is
        // not compared with a whole element.
        if (!(hasA && hasB)) {
            a.CopyContents(*left, false);
            b.CopyContents(*right, false);
        }
        return ScriptLess(b, a);
    });
    // Compares the pointers in order, so an array that was changed in size, order or elements
    // during the sort keeps its present state and the result is dropped.
    if (m_elements == held.original) m_elements.swap(items);
}

// --- Archive ---------------------------------------------------------------------------

void VQRenderActionArray::Serialize(VQArchive& archive) {
    if (archive.IsStoring()) {
        // Version 2 writes a presence flag before each element: a hole followed by 5 is stored as
        // count 2, flag 0, flag 1, then the element. Version 1 has no flags, so on reading every
        // entry counts as present.
        archive.WriteU32(2);
        SerializeBase(archive);
        archive.WriteS32(GetCount());
        for (VQRenderActionObject* element : m_elements) {
            archive.WriteU32(element ? 1 : 0);
            if (element) element->Serialize(archive);
        }
        return;
    }
    uint32_t version = archive.ReadU32();
    if (version != 1 && version != 2)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"script array: unknown version"));
    Clear();
    SerializeBase(archive);
    SetTypeCode(kActionArray);
    int32_t count = archive.ReadS32();
    // Checked before the loop, so a bad count is refused before any element is made.
    if (count < 0 || count > kActionMaxArrayLength)
        VQThrowArchiveException(VQArchiveException::badFormat, VQString(u"script array: bad element count"));
    for (int32_t i = 0; i < count; ++i) {
        bool present = version == 1 || archive.ReadU32() != 0;
        if (!present) {
            m_elements.push_back(nullptr);
            continue;
        }
        // On the heap, as the array's owner's: what the element's stored form makes
        // takes its owner from the element.
        auto* element = VQGetActionHeap().AdoptHeld(new VQRenderActionObject, GetOwner());
        // The element joins the vector before its contents are read, so if reading throws, the
        // array still holds it and will release it.
        m_elements.push_back(element);
        element->Serialize(archive);
    }
    UpdateLength();
}

#include "foundation/undo/VQUndoObject.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/errors/VQException.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/VQUndoStack.h"

VQ_IMPLEMENT_ABSTRACT_CLASS(VQUndoObject, VQChangeObject)

namespace {

VQString LoadDescription(uint32_t id) {
    VQString text;
    if (id != 0) text.LoadString(id);
    return text;
}

// Heap copies owned by entries.
void* CopyToHeap(const void* source, size_t size) {
    void* copy = ::operator new(size, std::nothrow);
    if (!copy) VQThrowMemoryException();
    if (size) std::memcpy(copy, source, size);
    return copy;
}

struct IntArray {
    const int32_t* values;
    uint32_t count;
};
struct ByteRun {
    const void* bytes;
    uint32_t count;
};

void StoreInt(VQUndoData& e, const void* c) { e.SetInt(*static_cast<const int32_t*>(c)); }
void StoreByte(VQUndoData& e, const void* c) { e.SetByte(*static_cast<const uint8_t*>(c)); }
void StoreDouble(VQUndoData& e, const void* c) { e.SetDouble(*static_cast<const double*>(c)); }
void StorePointer(VQUndoData& e, const void* c) { e.SetPointer(*static_cast<void* const*>(c)); }
void StoreHeldObject(VQUndoData& e, const void* c) {
    VQUndoObject* object = *static_cast<VQUndoObject* const*>(c);
    if (object) object->AddRef();
    e.SetPointer(object);
}
void StoreTwoInts(VQUndoData& e, const void* c) {
    e.SetInlineInts(static_cast<const int32_t*>(c), 2);
    e.SetCount(2);
}
void StoreFourInts(VQUndoData& e, const void* c) {
    e.SetInlineInts(static_cast<const int32_t*>(c), 4);
    e.SetCount(4);
}
void StoreString(VQUndoData& e, const void* c) {
    const char16_t* text = static_cast<const char16_t*>(c);
    if (!text) {
        e.SetPointer(nullptr);
        return;
    }
    size_t units = size_t(VQStrLen(text)) + 1;
    e.SetPointer(CopyToHeap(text, units * sizeof(char16_t)));
}
void StoreIntArray(VQUndoData& e, const void* c) {
    const IntArray& array = *static_cast<const IntArray*>(c);
    e.SetCount(array.count);
    if (array.count <= VQUndoData::kInlineInts) e.SetInlineInts(array.values, array.count);
    else e.SetPointer(CopyToHeap(array.values, size_t(array.count) * sizeof(int32_t)));
}
void StoreBytes(VQUndoData& e, const void* c) {
    const ByteRun& run = *static_cast<const ByteRun*>(c);
    e.SetCount(run.count);
    if (run.count <= VQUndoData::kInlineCapacity) e.SetInlineBytes(run.bytes, run.count);
    else e.SetPointer(CopyToHeap(run.bytes, run.count));
}

int32_t BytesKind(uint32_t count) {
    return count <= VQUndoData::kInlineCapacity ? VQUndoKindInlineBytes : VQUndoKindHeapBytes;
}

}  // namespace

VQUndoObject::VQUndoObject(const VQUndoObject& other) : VQChangeObject(other) {}

VQUndoObject& VQUndoObject::operator=(const VQUndoObject& other) {
    VQChangeObject::operator=(other);
    return *this;
}

uint32_t VQUndoObject::AddRef() { return ++m_refCount; }

uint32_t VQUndoObject::Release() {
    if (m_refCount > 0) --m_refCount;
    if (m_refCount == 0 && (m_undoFlags & kFlagRecordable)) {
        // A reference taken and dropped again while the destructor runs must not
        // delete the object a second time.
        m_undoFlags &= ~kFlagRecordable;
        delete this;
        return 0;
    }
    return m_refCount;
}

void VQUndoObject::OnUndoStep(intptr_t, intptr_t) {}

void VQUndoObject::FreeUndoData(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetKind()) {
        case VQUndoKindString:
        case VQUndoKindHeapBytes:
            ::operator delete(entry->GetPointer());
            break;
        case VQUndoKindIntArray:
            if (entry->GetCount() > VQUndoData::kInlineInts) ::operator delete(entry->GetPointer());
            break;
        case VQUndoKindObject:
        case VQUndoKindSpriteDef:
            if (VQUndoObject* held = entry->GetObjectValue()) held->Release();
            break;
        default:
            break;
    }
    entry->Clear();
}

// ---- recording ----

bool VQUndoObject::HasRecordedProperty(uint32_t serial, int32_t propertyId) const {
    return m_lastSerial == serial &&
           std::find(m_recordedProperties.begin(), m_recordedProperties.end(), propertyId) !=
               m_recordedProperties.end();
}

void VQUndoObject::NoteRecordedProperty(uint32_t serial, int32_t propertyId) {
    if (m_lastSerial != serial) {
        m_recordedProperties.clear();
        m_lastSerial = serial;
    }
    if (std::find(m_recordedProperties.begin(), m_recordedProperties.end(), propertyId) == m_recordedProperties.end())
        m_recordedProperties.push_back(propertyId);
}

VQUndoData* VQUndoObject::TakeEntry(bool undoSide, int32_t propertyId, bool merge) {
    if (VQUndoThreadExclusion::IsActive()) return nullptr;
    VQUndoManager& manager = VQUndoManager::Get();
    if (!IsRefCounted()) return nullptr;
    if (undoSide) {
        if (!manager.MayRecordUndo()) return nullptr;
        // One entry per property of this object and transaction: the first one holds the
        // value from before the transaction, which is what undo must restore.
        if (merge && manager.GetMergeOffCount() == 0 && !manager.IsRedoing() &&
            HasRecordedProperty(manager.GetChangeSerial(), propertyId))
            return nullptr;
    } else if (!manager.MayRecordRedo()) {
        return nullptr;
    }
    VQUndoStack* stack = undoSide ? manager.GetUndoStack() : manager.GetRedoStack();
    VQUndoData* top = stack->GetTop();
    return (top && top->IsEmpty()) ? top : stack->PushNew();
}

void VQUndoObject::FinishEntry(VQUndoData* entry, int32_t kind, int32_t propertyId, const char16_t* description,
                               bool alwaysDescribe, StoreValue store, const void* context) {
    store(*entry, context);
    entry->SetPropertyId(propertyId);
    entry->SetKind(kind);
    entry->SetObject(this);
    if (alwaysDescribe || entry->GetDescription().IsEmpty()) entry->SetDescription(VQString(description));
    AddRef();
}

bool VQUndoObject::Record(int32_t kind, int32_t propertyId, const char16_t* description, bool merge,
                          StoreValue store, const void* context) {
    if (VQUndoThreadExclusion::IsActive()) return false;
    VQUndoManager& manager = VQUndoManager::Get();
    if (manager.IsUndoing()) return RecordRedo(kind, propertyId, description, store, context);
    VQUndoData* entry = TakeEntry(true, propertyId, merge);
    if (!entry) return false;
    FinishEntry(entry, kind, propertyId, description, false, store, context);
    NoteRecordedProperty(manager.GetChangeSerial(), propertyId);
    return true;
}

bool VQUndoObject::RecordRedo(int32_t kind, int32_t propertyId, const char16_t* description, StoreValue store,
                              const void* context) {
    VQUndoData* entry = TakeEntry(false, propertyId, false);
    if (!entry) return false;
    FinishEntry(entry, kind, propertyId, description, true, store, context);
    return true;
}

bool VQUndoObject::RecordIntChange(int32_t old, int32_t id, const char16_t* d, bool merge) {
    return Record(VQUndoKindInt, id, d, merge, StoreInt, &old);
}
bool VQUndoObject::RecordBoolChange(uint8_t old, int32_t id, const char16_t* d, bool merge) {
    return Record(VQUndoKindBool, id, d, merge, StoreByte, &old);
}
bool VQUndoObject::RecordDoubleChange(double old, int32_t id, const char16_t* d, bool merge) {
    return Record(VQUndoKindDouble, id, d, merge, StoreDouble, &old);
}
bool VQUndoObject::RecordObjectChange(VQUndoObject* old, int32_t id, const char16_t* d, bool merge) {
    return Record(VQUndoKindObject, id, d, merge, StoreHeldObject, &old);
}
bool VQUndoObject::RecordPointerChange(void* old, int32_t id, const char16_t* d, bool merge) {
    return Record(VQUndoKindPointer, id, d, merge, StorePointer, &old);
}
bool VQUndoObject::RecordOwnedDataChange(void* record, int32_t id, const char16_t* d, bool merge) {
    return Record(VQUndoKindOwnedData, id, d, merge, StorePointer, &record);
}
bool VQUndoObject::RecordPointChange(const int32_t old[2], int32_t id, const char16_t* d, bool merge) {
    return Record(VQUndoKindPoint, id, d, merge, StoreTwoInts, old);
}
bool VQUndoObject::RecordRectChange(const int32_t old[4], int32_t id, const char16_t* d, bool merge) {
    return Record(VQUndoKindRect, id, d, merge, StoreFourInts, old);
}
bool VQUndoObject::RecordSizeChange(const int32_t old[2], int32_t id, const char16_t* d, bool merge) {
    return Record(VQUndoKindSize, id, d, merge, StoreTwoInts, old);
}
bool VQUndoObject::RecordStringChange(const char16_t* old, int32_t id, const char16_t* d, bool merge) {
    return Record(VQUndoKindString, id, d, merge, StoreString, old);
}
bool VQUndoObject::RecordSpriteDefChange(VQUndoObject* old, int32_t id, const char16_t* d, bool merge) {
    return Record(VQUndoKindSpriteDef, id, d, merge, StoreHeldObject, &old);
}
bool VQUndoObject::RecordIntArrayChange(const int32_t* values, uint32_t count, int32_t id, const char16_t* d,
                                        bool merge) {
    IntArray array{values, values ? count : 0};
    return Record(VQUndoKindIntArray, id, d, merge, StoreIntArray, &array);
}
bool VQUndoObject::RecordBytesChange(const void* bytes, uint32_t count, int32_t id, const char16_t* d, bool merge) {
    ByteRun run{bytes, bytes ? count : 0};
    return Record(BytesKind(run.count), id, d, merge, StoreBytes, &run);
}

bool VQUndoObject::RecordBoolChangeRes(uint8_t old, int32_t id, uint32_t text, bool merge) {
    return RecordBoolChange(old, id, LoadDescription(text).c_str(), merge);
}
bool VQUndoObject::RecordDoubleChangeRes(double old, int32_t id, uint32_t text, bool merge) {
    return RecordDoubleChange(old, id, LoadDescription(text).c_str(), merge);
}
bool VQUndoObject::RecordObjectChangeRes(VQUndoObject* old, int32_t id, uint32_t text, bool merge) {
    return RecordObjectChange(old, id, LoadDescription(text).c_str(), merge);
}
bool VQUndoObject::RecordIntArrayChangeRes(const int32_t* values, uint32_t count, int32_t id, uint32_t text,
                                           bool merge) {
    return RecordIntArrayChange(values, count, id, LoadDescription(text).c_str(), merge);
}
bool VQUndoObject::RecordPointerChangeRes(void* old, int32_t id, uint32_t text, bool merge) {
    return RecordPointerChange(old, id, LoadDescription(text).c_str(), merge);
}
bool VQUndoObject::RecordOwnedDataChangeRes(void* record, int32_t id, uint32_t text, bool merge) {
    return RecordOwnedDataChange(record, id, LoadDescription(text).c_str(), merge);
}
bool VQUndoObject::RecordStringChangeRes(const char16_t* old, int32_t id, uint32_t text, bool merge) {
    return RecordStringChange(old, id, LoadDescription(text).c_str(), merge);
}
bool VQUndoObject::RecordBytesChangeRes(const void* bytes, uint32_t count, int32_t id, uint32_t text, bool merge) {
    return RecordBytesChange(bytes, count, id, LoadDescription(text).c_str(), merge);
}
bool VQUndoObject::RecordSpriteDefChangeRes(VQUndoObject* old, int32_t id, uint32_t text, bool merge) {
    return RecordSpriteDefChange(old, id, LoadDescription(text).c_str(), merge);
}

bool VQUndoObject::RecordRedoIntChange(int32_t old, int32_t id, const char16_t* d) {
    return RecordRedo(VQUndoKindInt, id, d, StoreInt, &old);
}
bool VQUndoObject::RecordRedoBoolChange(uint8_t old, int32_t id, const char16_t* d) {
    return RecordRedo(VQUndoKindBool, id, d, StoreByte, &old);
}
bool VQUndoObject::RecordRedoDoubleChange(double old, int32_t id, const char16_t* d) {
    return RecordRedo(VQUndoKindDouble, id, d, StoreDouble, &old);
}
bool VQUndoObject::RecordRedoObjectChange(VQUndoObject* old, int32_t id, const char16_t* d) {
    return RecordRedo(VQUndoKindObject, id, d, StoreHeldObject, &old);
}
bool VQUndoObject::RecordRedoPointerChange(void* old, int32_t id, const char16_t* d) {
    return RecordRedo(VQUndoKindPointer, id, d, StorePointer, &old);
}
bool VQUndoObject::RecordRedoOwnedDataChange(void* record, int32_t id, const char16_t* d) {
    return RecordRedo(VQUndoKindOwnedData, id, d, StorePointer, &record);
}
bool VQUndoObject::RecordRedoPointChange(const int32_t old[2], int32_t id, const char16_t* d) {
    return RecordRedo(VQUndoKindPoint, id, d, StoreTwoInts, old);
}
bool VQUndoObject::RecordRedoRectChange(const int32_t old[4], int32_t id, const char16_t* d) {
    return RecordRedo(VQUndoKindRect, id, d, StoreFourInts, old);
}
bool VQUndoObject::RecordRedoSizeChange(const int32_t old[2], int32_t id, const char16_t* d) {
    return RecordRedo(VQUndoKindSize, id, d, StoreTwoInts, old);
}
bool VQUndoObject::RecordRedoStringChange(const char16_t* old, int32_t id, const char16_t* d) {
    return RecordRedo(VQUndoKindString, id, d, StoreString, old);
}
bool VQUndoObject::RecordRedoSpriteDefChange(VQUndoObject* old, int32_t id, const char16_t* d) {
    return RecordRedo(VQUndoKindSpriteDef, id, d, StoreHeldObject, &old);
}
bool VQUndoObject::RecordRedoIntArrayChange(const int32_t* values, uint32_t count, int32_t id, const char16_t* d) {
    IntArray array{values, values ? count : 0};
    return RecordRedo(VQUndoKindIntArray, id, d, StoreIntArray, &array);
}
bool VQUndoObject::RecordRedoBytesChange(const void* bytes, uint32_t count, int32_t id, const char16_t* d) {
    ByteRun run{bytes, bytes ? count : 0};
    return RecordRedo(BytesKind(run.count), id, d, StoreBytes, &run);
}

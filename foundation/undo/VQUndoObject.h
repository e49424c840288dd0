#pragma once
// VQUndoObject: the base of every editable document object. It is observable
// (VQChangeObject), reference counted, and records the old values of its properties
// in the undo manager so that a transaction can be undone and redone.
//
// A model class uses it like this:
//
//   void VQThing::SetWidth(int32_t width) {
//       if (width == m_width) return;
//       RecordIntChange(m_width, kWidthId, nullptr, true);   // before the field changes
//       m_width = width;
//       NotifyChange(kWidthId, nullptr);                     // property id = change code
//   }
//   void VQThing::ApplyUndo(VQUndoData* entry) {
//       if (entry->GetPropertyId() == kWidthId) SetWidth(entry->GetInt());
//   }
//
// While an undo replays, the same recorder writes the overwritten value on the redo
// stack, so the setter needs no undo-specific code. Recording happens only inside an
// open transaction (VQBeginUndoTransaction), while recording is not suppressed, and
// only for objects made recordable with SetRefCounted. Every entry holds a reference
// on its object (and kinds 6 and 20 on the object they store), so nothing an entry
// names is freed before the entry.
//
// With merge true a recorder writes nothing when the same property of this object
// already recorded in the current transaction: undo restores the value from before
// the transaction either way, and the stack stays small while a value is dragged.

#include <cstdint>
#include <vector>

#include "foundation/change/VQChangeObject.h"
#include "foundation/undo/VQUndoData.h"

class VQUndoObject : public VQChangeObject {
    VQ_DECLARE_CLASS(VQUndoObject)
public:
    static constexpr uint32_t kFlagRecordable = 0x1;
    static constexpr uint32_t kFlagMarked = 0x80000000u;

    VQUndoObject() = default;
    // A copy starts with its own counts: not recordable, no references, no listeners.
    VQUndoObject(const VQUndoObject& other);
    VQUndoObject& operator=(const VQUndoObject& other);
    ~VQUndoObject() override = default;

    // Reference counting. AddRef returns the new count. Release drops one reference
    // (never below 0) and deletes a recordable object whose count is then 0; it
    // returns the count left.
    virtual uint32_t AddRef();
    // Releases what an entry owns by kind (heap buffers of kinds 7, 17 and 18; the
    // reference of kinds 6 and 20), then clears the entry. Classes that record kind-16
    // records or keep references in their entries override it and then call this.
    virtual void FreeUndoData(VQUndoData* entry);
    virtual uint32_t Release();
    // Called for each entry of the undo manager's deferred-call queue after a replay.
    virtual void OnUndoStep(intptr_t first, intptr_t second);
    // Restores the value held by the entry for its property id, normally through the
    // property's own setter.
    virtual void ApplyUndo(VQUndoData* entry) = 0;

    // Makes the object recordable and reference counted: its changes are recorded from
    // now on and Release deletes it at count 0. Call it right after creating or loading
    // a document object.
    void SetRefCounted() { m_undoFlags |= kFlagRecordable; }
    bool IsRefCounted() const { return (m_undoFlags & kFlagRecordable) != 0; }
    uint32_t GetRefCount() const { return m_refCount; }
    uint32_t GetUndoFlags() const { return m_undoFlags; }
    // The marked bit, set and cleared by the users of the object (definitions chosen
    // for saving, for one).
    bool IsMarked() const { return (m_undoFlags & kFlagMarked) != 0; }
    void SetMarked(bool marked) {
        if (marked) m_undoFlags |= kFlagMarked;
        else m_undoFlags &= ~kFlagMarked;
    }
    // The change serial of the transaction in which this object last recorded.
    uint32_t GetLastRecordedSerial() const { return m_lastSerial; }

    // Recorders: called by a setter before the field changes. True when an entry was
    // written. description may be null; a transaction's first entry keeps the
    // transaction's own description. A plain 32-bit word is recorded as an int, never
    // as an object.
    bool RecordIntChange(int32_t old, int32_t propertyId, const char16_t* description = nullptr, bool merge = false);
    // The whole byte is kept: a flag comes back through GetBool, any byte through GetByte.
    bool RecordBoolChange(uint8_t old, int32_t propertyId, const char16_t* description = nullptr, bool merge = false);
    bool RecordDoubleChange(double old, int32_t propertyId, const char16_t* description = nullptr, bool merge = false);
    bool RecordObjectChange(VQUndoObject* old, int32_t propertyId, const char16_t* description = nullptr,
                            bool merge = false);
    bool RecordPointerChange(void* old, int32_t propertyId, const char16_t* description = nullptr, bool merge = false);
    // The entry owns record from now on when the result is true (FreeUndoData of the
    // recording class frees it); when false the caller still owns it.
    bool RecordOwnedDataChange(void* record, int32_t propertyId, const char16_t* description = nullptr,
                               bool merge = false);
    bool RecordPointChange(const int32_t old[2], int32_t propertyId, const char16_t* description = nullptr,
                           bool merge = false);
    bool RecordRectChange(const int32_t old[4], int32_t propertyId, const char16_t* description = nullptr,
                          bool merge = false);
    bool RecordSizeChange(const int32_t old[2], int32_t propertyId, const char16_t* description = nullptr,
                          bool merge = false);
    // A null text is stored as null (GetString gives null).
    bool RecordStringChange(const char16_t* old, int32_t propertyId, const char16_t* description = nullptr,
                            bool merge = false);
    // The sprite definition of the SWF layer, passed as its undoable base.
    bool RecordSpriteDefChange(VQUndoObject* old, int32_t propertyId, const char16_t* description = nullptr,
                               bool merge = false);
    // The whole array is kept (inline up to 8 values, else on the heap).
    bool RecordIntArrayChange(const int32_t* values, uint32_t count, int32_t propertyId,
                              const char16_t* description = nullptr, bool merge = false);
    // Up to 32 bytes inline (kind 19), more on the heap (kind 18).
    bool RecordBytesChange(const void* bytes, uint32_t count, int32_t propertyId, const char16_t* description = nullptr,
                           bool merge = false);

    // The same with the description taken from the string table (id 0: none).
    bool RecordBoolChangeRes(uint8_t old, int32_t propertyId, uint32_t descriptionId, bool merge = false);
    bool RecordDoubleChangeRes(double old, int32_t propertyId, uint32_t descriptionId, bool merge = false);
    bool RecordObjectChangeRes(VQUndoObject* old, int32_t propertyId, uint32_t descriptionId, bool merge = false);
    bool RecordIntArrayChangeRes(const int32_t* values, uint32_t count, int32_t propertyId, uint32_t descriptionId,
                                 bool merge = false);
    bool RecordPointerChangeRes(void* old, int32_t propertyId, uint32_t descriptionId, bool merge = false);
    bool RecordOwnedDataChangeRes(void* record, int32_t propertyId, uint32_t descriptionId, bool merge = false);
    bool RecordStringChangeRes(const char16_t* old, int32_t propertyId, uint32_t descriptionId, bool merge = false);
    bool RecordBytesChangeRes(const void* bytes, uint32_t count, int32_t propertyId, uint32_t descriptionId,
                              bool merge = false);
    bool RecordSpriteDefChangeRes(VQUndoObject* old, int32_t propertyId, uint32_t descriptionId, bool merge = false);

    // Redo-side twins: write on the redo stack. The recorders call them themselves while
    // an undo replays; they check neither the transaction nor merging.
    bool RecordRedoIntChange(int32_t old, int32_t propertyId, const char16_t* description = nullptr);
    bool RecordRedoBoolChange(uint8_t old, int32_t propertyId, const char16_t* description = nullptr);
    bool RecordRedoDoubleChange(double old, int32_t propertyId, const char16_t* description = nullptr);
    bool RecordRedoObjectChange(VQUndoObject* old, int32_t propertyId, const char16_t* description = nullptr);
    bool RecordRedoPointerChange(void* old, int32_t propertyId, const char16_t* description = nullptr);
    bool RecordRedoOwnedDataChange(void* record, int32_t propertyId, const char16_t* description = nullptr);
    bool RecordRedoPointChange(const int32_t old[2], int32_t propertyId, const char16_t* description = nullptr);
    bool RecordRedoRectChange(const int32_t old[4], int32_t propertyId, const char16_t* description = nullptr);
    bool RecordRedoSizeChange(const int32_t old[2], int32_t propertyId, const char16_t* description = nullptr);
    bool RecordRedoStringChange(const char16_t* old, int32_t propertyId, const char16_t* description = nullptr);
    bool RecordRedoSpriteDefChange(VQUndoObject* old, int32_t propertyId, const char16_t* description = nullptr);
    bool RecordRedoIntArrayChange(const int32_t* values, uint32_t count, int32_t propertyId,
                                  const char16_t* description = nullptr);
    bool RecordRedoBytesChange(const void* bytes, uint32_t count, int32_t propertyId,
                               const char16_t* description = nullptr);

protected:
    uint32_t m_lastSerial = 0;
    uint32_t m_undoFlags = 0;
    uint32_t m_refCount = 0;

private:
    // Stores the value of a recorded entry (after the entry was accepted).
    using StoreValue = void (*)(VQUndoData& entry, const void* context);

    bool Record(int32_t kind, int32_t propertyId, const char16_t* description, bool merge, StoreValue store,
                const void* context);
    bool RecordRedo(int32_t kind, int32_t propertyId, const char16_t* description, StoreValue store,
                    const void* context);
    VQUndoData* TakeEntry(bool undoSide, int32_t propertyId, bool merge);
    void FinishEntry(VQUndoData* entry, int32_t kind, int32_t propertyId, const char16_t* description,
                     bool alwaysDescribe, StoreValue store, const void* context);
    void NoteRecordedProperty(uint32_t serial, int32_t propertyId);
    bool HasRecordedProperty(uint32_t serial, int32_t propertyId) const;

    // The properties recorded on the undo side under m_lastSerial (for merging).
    std::vector<int32_t> m_recordedProperties;
};

#pragma once
// One undo entry: which object's property it restores, the old value, and whether it
// is the first entry of its transaction. The value area holds up to 32 bytes inline;
// longer values live on the heap and belong to the entry until the object's
// FreeUndoData releases them.

#include <cstdint>
#include <cstring>

#include "foundation/text/VQString.h"

class VQUndoObject;

// What the value area holds.
enum VQUndoKind : int32_t {
    VQUndoKindNone = 0,
    VQUndoKindInt = 2,          // signed 32-bit
    VQUndoKindBool = 3,         // one byte (a flag, or any byte value)
    VQUndoKindDouble = 4,       // 64-bit float
    VQUndoKindObject = 6,       // VQUndoObject*, the entry holds a reference on it
    VQUndoKindIntArray = 7,     // count ints, inline up to 8, else on the heap
    VQUndoKindPointer = 11,     // an untyped pointer, nothing held
    VQUndoKindPoint = 13,       // x, y
    VQUndoKindRect = 14,        // four ints in the order given
    VQUndoKindSize = 15,        // width, height
    VQUndoKindOwnedData = 16,   // a record only the recording class knows; its FreeUndoData frees it
    VQUndoKindString = 17,      // heap copy of a NUL-terminated UTF-16 text
    VQUndoKindHeapBytes = 18,   // heap copy of count bytes (more than 32)
    VQUndoKindInlineBytes = 19, // count bytes inline (32 or fewer)
    VQUndoKindSpriteDef = 20,   // a sprite definition with a reference held on it
};

class VQUndoData {
public:
    static constexpr uint32_t kFirstOfTransaction = 0x1;
    static constexpr uint32_t kInlineCapacity = 32;
    static constexpr uint32_t kInlineInts = kInlineCapacity / sizeof(int32_t);

    VQUndoData() { std::memset(m_value.bytes, 0, sizeof(m_value.bytes)); }
    VQUndoData(const VQUndoData&) = delete;
    VQUndoData& operator=(const VQUndoData&) = delete;
    virtual ~VQUndoData() = default;

    // Sets object, property id, kind, flags and count to 0 and empties the description.
    // Heap values must have been released first (the object's FreeUndoData does both).
    void Clear();

    VQUndoObject* GetObject() const { return m_object; }
    int32_t GetPropertyId() const { return m_propertyId; }
    int32_t GetKind() const { return m_kind; }
    const VQString& GetDescription() const { return m_description; }
    uint32_t GetCount() const { return m_count; }
    uint32_t GetFlags() const { return m_flags; }
    bool IsFirstOfTransaction() const { return (m_flags & kFirstOfTransaction) != 0; }
    bool IsEmpty() const { return m_object == nullptr; }

    // Typed views of the value; each is meaningful only for its kind.
    int32_t GetInt() const { return Load<int32_t>(0); }
    bool GetBool() const { return m_value.bytes[0] != 0; }
    uint8_t GetByte() const { return m_value.bytes[0]; }
    double GetDouble() const { return Load<double>(0); }
    VQUndoObject* GetObjectValue() const { return Load<VQUndoObject*>(0); }
    void* GetPointer() const { return Load<void*>(0); }
    void* GetOwnedData() const { return Load<void*>(0); }
    // The sprite definition of kind 20, as its undoable base.
    VQUndoObject* GetSpriteDef() const { return Load<VQUndoObject*>(0); }
    // Point and size: 2 ints; rectangle: 4 ints; int array: GetCount() ints.
    const int32_t* GetInts() const;
    int32_t GetIntAt(uint32_t index) const { return GetInts()[index]; }
    // Text of kind 17; null when none was stored.
    const char16_t* GetString() const { return Load<const char16_t*>(0); }
    // Bytes of kinds 18 and 19; GetCount() of them.
    const void* GetBytes() const;

    // Writing, used by the recorders (and by classes that fill entries themselves).
    void SetObject(VQUndoObject* object) { m_object = object; }
    void SetPropertyId(int32_t id) { m_propertyId = id; }
    void SetKind(int32_t kind) { m_kind = kind; }
    void SetDescription(const VQString& text) { m_description = text; }
    void SetCount(uint32_t count) { m_count = count; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    void SetInt(int32_t value) { Store(0, value); }
    void SetByte(uint8_t value) { m_value.bytes[0] = value; }
    void SetDouble(double value) { Store(0, value); }
    void SetPointer(const void* value) { Store(0, value); }
    void SetInlineInts(const int32_t* values, uint32_t count);
    void SetInlineBytes(const void* bytes, uint32_t count);
    // Empties the heap pointer of kinds 16 to 18 once its owner has taken it over.
    void ForgetPointer() { Store<const void*>(0, nullptr); }
    unsigned char* ValueArea() { return m_value.bytes; }

private:
    template <typename T>
    T Load(size_t offset) const {
        T value;
        std::memcpy(&value, m_value.bytes + offset, sizeof(T));
        return value;
    }
    template <typename T>
    void Store(size_t offset, const T& value) {
        std::memcpy(m_value.bytes + offset, &value, sizeof(T));
    }

    VQUndoObject* m_object = nullptr;
    union Value {
        unsigned char bytes[kInlineCapacity];
        int32_t ints[kInlineInts];
        void* pointers[kInlineCapacity / sizeof(void*)];
    } m_value;
    int32_t m_propertyId = 0;
    int32_t m_kind = 0;
    VQString m_description;
    uint32_t m_count = 0;
    uint32_t m_flags = 0;
};

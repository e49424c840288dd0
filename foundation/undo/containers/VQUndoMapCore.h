#pragma once
// The common work of the undoable hash maps. Every edit records its inverse as one
// entry of the map (property id = the edit's code) and notifies the map's listeners
// with the same code and the value concerned:
//   add code      SetAt of a new key      (parameter: the value)
//   add code + 1  SetAt of an existing key (parameter: the new value)
//   add code + 2  RemoveKey and RemoveAll, once per association (the removed value)
// Undoing a removal puts the key back at its former place in its chain, and a load
// keeps the stored order, so undo and a load give back the stored bytes exactly.
// Maps of undoable objects hold one reference on each value; an entry that names a
// value holds one more. String-keyed maps record a heap record {key, value} (kind 16);
// 32-bit-keyed ones record {key, value} inline. Buckets, chains and iteration order are
// those of the plain maps, which decides the byte order of stored maps.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQMap.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/VQUndoObject.h"

template <typename Key, typename Value, typename Traits>
class VQUndoMapCore : public VQUndoObject {
public:
    static constexpr bool kStringKeys = std::is_same_v<Key, VQString>;
    static constexpr bool kObjectValues = std::is_same_v<Value, VQUndoObject*>;

    int GetCount() const { return m_map.GetCount(); }
    int GetSize() const { return m_map.GetCount(); }
    bool IsEmpty() const { return m_map.IsEmpty(); }
    uint32_t GetHashTableSize() const { return m_map.GetHashTableSize(); }
    // True when the map's lookup index agrees with its chains (for tests).
    bool IndexAgreesWithChains() const { return m_map.IndexAgreesWithChains(); }
    // Sets the number of buckets; only while the map is empty.
    void InitHashTable(uint32_t size) {
        if (m_map.IsEmpty()) m_map.InitHashTable(size, false);
    }

    // A miss gives false and the map's miss value.
    bool Lookup(const Key& key, Value& value) const {
        if (const Slot* slot = m_map.Find(key)) {
            value = slot->value;
            return true;
        }
        value = m_missValue;
        return false;
    }

    void SetAt(const Key& key, Value value) {
        if (Slot* slot = m_map.Find(key)) {
            Value old = slot->value;
            RecordEdit(m_addCode + 1, slot->key, old);
            // Counted before the old value is released, so storing the value that is
            // already there never frees it.
            Retain(value);
            m_map.Find(key)->value = value;
            Drop(old);
            NotifyChange(m_addCode + 1, AsParameter(value));
            return;
        }
        Retain(value);
        RecordEdit(m_addCode, key, value);
        m_map[key] = Slot{key, value};
        NotifyChange(m_addCode, AsParameter(value));
    }

    bool RemoveKey(const Key& key) {
        const Slot* slot = m_map.Find(key);
        if (!slot) return false;
        Slot removed = *slot;
        RecordEdit(m_addCode + 2, removed.key, removed.value, m_map.ChainIndexOf(key));
        m_map.RemoveKey(key);
        NotifyChange(m_addCode + 2, AsParameter(removed.value));
        Drop(removed.value);
        return true;
    }

    // Removes every association in iteration order, each recorded and notified like
    // RemoveKey; the table and the node blocks are freed.
    void RemoveAll() {
        while (!m_map.IsEmpty()) {
            VQPosition pos = m_map.GetStartPosition();
            Key key;
            Slot slot;
            m_map.GetNextAssoc(pos, key, slot);
            RemoveKey(slot.key);
        }
        m_map.RemoveAll();
    }

    // Reverses every chain (VQHashMapCore::ReverseChains): a map filled in its stored
    // order turns back into the map that was stored. Not recorded.
    void ReverseChains() { m_map.ReverseChains(); }

    // Iteration: the position starts at GetStartPosition() (null for an empty map).
    VQPosition GetStartPosition() const { return m_map.GetStartPosition(); }
    void GetNextAssoc(VQPosition& position, Key& key, Value& value) const {
        Key lookupKey;
        Slot slot;
        m_map.GetNextAssoc(position, lookupKey, slot);
        key = slot.key;
        value = slot.value;
    }

    void FreeUndoData(VQUndoData* entry) override {
        if (entry && IsOwnCode(entry->GetPropertyId())) {
            if constexpr (kStringKeys) {
                if (entry->GetKind() == VQUndoKindOwnedData) {
                    if (auto* record = static_cast<EditRecord*>(entry->GetOwnedData())) {
                        Drop(record->value);
                        delete record;
                    }
                    entry->ForgetPointer();
                }
            } else if constexpr (kObjectValues) {
                EditRecord edit;
                if (ReadInline(entry, edit)) Drop(edit.value);
            }
        }
        VQUndoObject::FreeUndoData(entry);
    }

    void ApplyUndo(VQUndoData* entry) override {
        if (!entry || !IsOwnCode(entry->GetPropertyId())) return;
        EditRecord edit;
        if constexpr (kStringKeys) {
            if (entry->GetKind() != VQUndoKindOwnedData || !entry->GetOwnedData()) return;
            edit = *static_cast<const EditRecord*>(entry->GetOwnedData());
        } else {
            if (!ReadInline(entry, edit)) return;
        }
        // The entry's own reference keeps the value alive until FreeUndoData.
        if (entry->GetPropertyId() == m_addCode) RemoveKey(edit.key);
        else if (entry->GetPropertyId() == m_addCode + 2 && !m_map.Find(edit.key)) InsertAt(edit);
        else SetAt(edit.key, edit.value);
    }

protected:
    VQUndoMapCore(int blockSize, int32_t addCode, Value missValue)
        : m_map(blockSize), m_addCode(addCode), m_missValue(missValue) {}
    // Records nothing; the listeners still hear the removal of every association.
    ~VQUndoMapCore() override {
        VQUndoRecordingSuspender quiet;
        RemoveAll();
    }

    Traits& KeyTraits() { return m_map.KeyTraits(); }

    // u32 version 1, count, then per association in iteration order the key (archive
    // string or u32) and the value (tagged object or u32). Loading enters each
    // association with SetAt; objects read are made recordable, null stays null. A map
    // loaded empty iterates in the stored order again.
    void SerializeMap(VQArchive& ar) {
        if (ar.IsStoring()) {
            ar.WriteU32(1);
            ar.WriteCount(uint32_t(GetCount()));
            Key key;
            Value value;
            for (VQPosition pos = GetStartPosition(); pos;) {
                GetNextAssoc(pos, key, value);
                if constexpr (kStringKeys) ar << key;
                else ar.WriteU32(key);
                if constexpr (kObjectValues) ar.WriteObject(value);
                else ar.WriteU32(value);
            }
            return;
        }
        uint32_t version = ar.ReadU32();
        if (version != 1) VQThrowArchiveException(VQArchiveException::badSchema);
        const bool wasEmpty = IsEmpty();
        uint32_t count = ar.ReadCount();
        for (uint32_t i = 0; i < count; ++i) {
            Key key;
            if constexpr (kStringKeys) key = ar.ReadString();
            else key = ar.ReadU32();
            if constexpr (kObjectValues) {
                auto* value = static_cast<VQUndoObject*>(ar.ReadObject(VQ_RUNTIME_CLASS(VQUndoObject)));
                if (value) value->SetRefCounted();
                SetAt(key, value);
            } else {
                SetAt(key, ar.ReadU32());
            }
        }
        if (wasEmpty) m_map.ReverseChains();
    }

private:
    // The key is kept beside the value in the spelling it was stored with, which is
    // what a map that ignores case restores and stores.
    struct Slot {
        Key key{};
        Value value{};
    };
    struct Table : VQHashMapCore<Key, Slot, Traits> {
        explicit Table(int blockSize) : VQHashMapCore<Key, Slot, Traits>(blockSize) {}
        Traits& KeyTraits() { return this->MapTraits(); }
    };
    struct EditRecord {
        Key key{};
        Value value{};
        // The removed key's place in its chain.
        int32_t chainIndex = 0;
    };

    bool IsOwnCode(int32_t code) const { return code >= m_addCode && code <= m_addCode + 2; }

    static void Retain(Value value) {
        if constexpr (kObjectValues) {
            if (value) value->AddRef();
        }
    }
    static void Drop(Value value) {
        if constexpr (kObjectValues) {
            if (value) value->Release();
        }
    }
    static void* AsParameter(Value value) {
        if constexpr (kObjectValues) return value;
        else return reinterpret_cast<void*>(uintptr_t(value));
    }
    static bool ReadInline(const VQUndoData* entry, EditRecord& edit) {
        if (entry->GetKind() != VQUndoKindInlineBytes || entry->GetCount() != sizeof(EditRecord)) return false;
        std::memcpy(&edit, entry->GetBytes(), sizeof(edit));
        return true;
    }

    void RecordEdit(int32_t code, const Key& key, Value value, int32_t chainIndex = 0) {
        if constexpr (kStringKeys) {
            auto* record = new EditRecord{key, value, chainIndex};
            if (RecordOwnedDataChange(record, code, nullptr, false)) Retain(value);
            else delete record;
        } else {
            EditRecord edit{};
            edit.key = key;
            edit.value = value;
            edit.chainIndex = chainIndex;
            if (RecordBytesChange(&edit, sizeof(edit), code, nullptr, false)) Retain(value);
        }
    }

    // A removed association back at its place in its chain, recorded and notified as an
    // addition.
    void InsertAt(const EditRecord& edit) {
        Retain(edit.value);
        RecordEdit(m_addCode, edit.key, edit.value);
        m_map.InsertInChain(edit.key, edit.chainIndex) = Slot{edit.key, edit.value};
        NotifyChange(m_addCode, AsParameter(edit.value));
    }

    Table m_map;
    int32_t m_addCode;
    Value m_missValue;
};

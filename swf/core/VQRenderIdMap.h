#pragma once
// The two maps of a dictionary, over the foundation's undoable maps so that every edit
// takes part in the document's undo:
//  - VQRenderIdMap: character id (unsigned 32-bit key; -1 is 0xFFFFFFFF) to definition,
//    holding one reference on every definition it stores;
//  - VQRenderNameMap: export or linkage name (compared ignoring case) to character id.
// Buckets and iteration follow the foundation's maps, so stored maps keep their order.

#include <cstdint>
#include <optional>

#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToDWORD.h"

class VQRenderDefinition;

class VQRenderIdMap {
public:
    VQRenderIdMap();
    ~VQRenderIdMap();
    VQRenderIdMap(const VQRenderIdMap&) = delete;
    VQRenderIdMap& operator=(const VQRenderIdMap&) = delete;

    int GetCount() const { return m_map->GetCount(); }
    bool Lookup(int32_t id, VQRenderDefinition*& definition) const;
    VQRenderDefinition* Get(int32_t id) const {
        VQRenderDefinition* d = nullptr;
        Lookup(id, d);
        return d;
    }
    // Stores and references the definition, releasing the one it replaces.
    void SetAt(int32_t id, VQRenderDefinition* definition);
    // Removes the entry and releases its definition; false when there was none.
    bool RemoveKey(int32_t id);
    void RemoveAll();
    // Reverses the chains: a map filled in its stored order becomes the stored map again.
    void ReverseChains() { m_map->ReverseChains(); }

    VQPosition GetStartPosition() const { return m_map->GetStartPosition(); }
    void GetNextAssoc(VQPosition& position, int32_t& id, VQRenderDefinition*& definition) const;
    // Visits (id, definition) in iteration order; the visitor must not change the map.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (VQPosition pos = GetStartPosition(); pos;) {
            int32_t id;
            VQRenderDefinition* d;
            GetNextAssoc(pos, id, d);
            visit(id, d);
        }
    }
    // The undoable map itself (its listeners hear every edit).
    VQUndoMapDWORDToUndoObject* GetUndoMap() const { return m_map; }

private:
    VQUndoMapDWORDToUndoObject* m_map;  // referenced
};

class VQRenderNameMap {
public:
    VQRenderNameMap();
    ~VQRenderNameMap();
    VQRenderNameMap(const VQRenderNameMap&) = delete;
    VQRenderNameMap& operator=(const VQRenderNameMap&) = delete;

    int GetCount() const { return m_map->GetCount(); }
    std::optional<uint32_t> Find(const VQString& name) const;
    void SetAt(const VQString& name, uint32_t id) { m_map->SetAt(name, id); }
    bool RemoveKey(const VQString& name) { return m_map->RemoveKey(name); }
    void RemoveAll() { m_map->RemoveAll(); }
    VQPosition GetStartPosition() const { return m_map->GetStartPosition(); }
    void GetNextAssoc(VQPosition& position, VQString& name, uint32_t& id) const {
        m_map->GetNextAssoc(position, name, id);
    }
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (VQPosition pos = GetStartPosition(); pos;) {
            VQString name;
            uint32_t id = 0;
            GetNextAssoc(pos, name, id);
            visit(name, id);
        }
    }
    VQUndoMapStringToDWORD* GetUndoMap() const { return m_map; }

private:
    VQUndoMapStringToDWORD* m_map;  // referenced
};

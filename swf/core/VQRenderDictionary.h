#pragma once
// VQRenderDictionary: the characters of one movie by id and by name, and its root
// timeline (the sprite stored under id -1). The SWF reader fills it; the SWF writer and
// the document archive write it. It also carries the set operations of editing and
// publishing: merging another movie in, copying what a publication uses, removing a
// symbol with everything only it uses, and shortening the engine's own class prefixes.
//
// Id ranges: 1..0x7FFF ordinary characters, 0x8001..0xBFFF symbols the system generates,
// 0xC001..0xFFFE the top range. Names compare ignoring case; a name in the name map always
// refers to a definition flagged named whose export and linkage names are that name.
//
// Ownership: the id map holds one reference on every definition. The dictionary is
// reference-counted like its definitions; every Lock of a definition references it.

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/collections/VQList.h"
#include "foundation/collections/VQMap.h"
#include "foundation/text/VQString.h"
#include "swf/core/VQRenderIdMap.h"
#include "foundation/undo/VQUndoObject.h"

class VQArchive;
class VQLitePtrList;
class VQMemoryDIB;
class VQRenderDefinition;
class VQRenderSpriteDef;
class VQStringList;

class VQRenderDictionary : public VQUndoObject {
    VQ_DECLARE_CLASS(VQRenderDictionary)
public:
    static constexpr int32_t kClassId = 1025;
    static constexpr uint32_t kFlagPublishing = 0x10000;      // built for publishing
    static constexpr uint32_t kFlagSharedDependency = 0x20000;  // set by RemoveReplacedSymbols
    static constexpr int32_t kRootId = -1;
    // Change code: an image symbol was added (AddImageSymbol); the parameter is its name.
    static constexpr int32_t kChangeImageSymbolAdded = 10200;

    VQRenderDictionary();
    ~VQRenderDictionary() override;

    // ---- basic operations ----
    VQRenderDefinition* GetDefinition(int32_t id) const { return m_idMap.Get(id); }
    VQRenderSpriteDef* GetRootSprite() const;
    // Null for an empty name or a name not in the name map.
    VQRenderDefinition* FindByName(const VQString& name) const;
    // The id bound to the name, or -1.
    int32_t LookupName(const VQString& name) const;
    // Stores (and references) the definition under the id, replacing what was there.
    void SetDefinition(int32_t id, VQRenderDefinition* definition);
    void RemoveDefinition(int32_t id);
    // Binds the name to the id; the definition stored there becomes named with that name.
    void SetExportName(const VQString& name, int32_t id);
    void RemoveName(const VQString& name);
    // The movie's shared JPEG tables (tag 8), kept outside the id map; owned.
    void SetJPEGTables(VQRenderDefinition* tables);
    VQRenderDefinition* GetJPEGTables() const { return m_jpegTables; }
    void SetAssetKey(int32_t key);
    bool HasEmbeddedMovies() const;
    int32_t GetMaxId() const;
    int32_t FindFreeId() const;      // 1..0x7FFF, -1 when full
    int32_t FindFreeIdHigh() const;  // 0x8001..0xBFFF
    int32_t FindFreeIdTop() const;   // 0xC001..0xFFFE
    int32_t FindFreeIdAfter(int32_t id) const;
    int32_t AllocateId();
    // Resets the marks of every definition (visitedOnly: clears only the visited flag).
    void ClearMarks(bool visitedOnly);
    void MarkIdRange(int32_t first, int32_t last);
    // A font with layout information for the name and style (see the .cpp for scoring).
    VQRenderDefinition* FindFont(const VQString& name, bool bold, bool italic) const;
    // Takes ownership of definitions not yet owned here and restores the name map from
    // their linkage names.
    void RebuildNameIndex();

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    const VQString& GetSourceName() const { return m_sourceName; }
    void SetSourceName(const VQString& name) { m_sourceName = name; }
    int GetDefinitionCount() const { return m_idMap.GetCount(); }
    // Visits (id, definition) in map order; the visitor must not change the dictionary.
    void ForEachDefinition(const std::function<void(int32_t, VQRenderDefinition*)>& visit) const;
    // The ids of the definitions in the order they were read from their file (an id read
    // twice appears twice); NoteReadOrder appends one and returns its position.
    const std::vector<int32_t>& GetReadOrder() const { return m_readOrder; }
    int32_t NoteReadOrder(int32_t id);
    // Visits (name, id) of the name map.
    void ForEachName(const std::function<void(const VQString&, int32_t)>& visit) const;
    int GetNameCount() const { return m_nameMap.GetCount(); }

    // ---- document form ----
    // u32 version 1, the source name, then the id map (u32 1, count, per entry u32 id and
    // the definition as a tagged document record). The name map is rebuilt on loading.
    void Serialize(VQArchive& archive) override;
    // The dictionary's edits are recorded by its maps; nothing of its own to restore.
    void ApplyUndo(VQUndoData* entry) override;
    void OnUnknownTag(VQArchive& archive, int32_t tagId, uint32_t tagLength) override;
    void LoadContents(VQArchive& archive);
    // Publishing a subset: only the marked definitions.
    void StoreContents(VQArchive& archive);

    // ---- editing and publishing ----
    // A bitmap symbol from a device-independent bitmap (through the renderer's factory).
    void AddImageSymbol(const VQMemoryDIB& dib, const VQString& name);
    // The same symbol from a bitmap encoded beforehand (a definition of no dictionary,
    // copied under a new id): a picture kept encoded is not encoded again.
    void AddEncodedImageSymbol(const VQRenderDefinition& encoded, const VQString& name);
    VQRenderDictionary* CreateShallowCopy();
    void ReleaseAll();
    bool Merge(VQRenderDictionary* other, VQMapStringToDWord* fontNames, VQMapDWordToDWord& idMap, bool keepOwnClasses,
               bool onlyMarked);
    // Copies the source's marked definitions (under their new ids when remapped), in the
    // order of their ids: the copy is the same whatever order the source's map keeps
    // (an installed theme's, or the few definitions a document carries of it).
    bool CopyMarked(VQRenderDictionary* source);
    bool CopyMarkedRemapped(VQRenderDictionary* source);
    void ExportFontsByName();
    void MarkUsedByName(const VQString& name);
    void MarkReachable(int32_t id, bool mark, const VQMapStringToDWord* exclusions);
    void RemoveWithDependencies(int32_t id);
    void RemoveWithDependenciesByName(const VQString& name);
    void RemoveUnmarkedInRange(int32_t first, int32_t last);
    void RemoveMarkedInRange(int32_t first, int32_t last);
    void RemoveReplacedSymbols(const VQStringList& names, VQRenderDictionary* other, VQMapDWordToDWord& idMap);
    void RemoveOwnClassPackages();
    void RemoveAssetDefinitions(int32_t assetKey, bool includeDerived, VQMapStringToDWord* names);
    void RemapForAssetKey(int32_t assetKey, const VQMapStringToDWord& names);
    bool FindNameConflicts(VQRenderDictionary* other, VQStringList& conflicts, int32_t assetKey) const;
    void CollectClassPrefixes(VQMapStringToDWord& prefixes) const;
    void ShortenClassPrefixes();

private:
    // Removes the definition under the id together with its name.
    void RemoveWithName(int32_t id);
    // Stores a new bitmap definition under the id with its wrapper sprite named name.
    void AddBitmapSymbol(VQRenderDefinition* bitmap, int32_t bitmapId, const VQString& name);
    int32_t FindFreeIdIn(int32_t first, int32_t last) const;

    VQRenderDefinition* m_jpegTables = nullptr;
    uint32_t m_flags = 0;
    int32_t m_idCounter = 0;
    VQRenderIdMap m_idMap;
    // Per range searched for a free id: the ids from its first below next are all taken.
    struct FreeIdHint {
        int32_t first;
        int32_t next;
    };
    mutable std::vector<FreeIdHint> m_freeIdHints;
    VQRenderNameMap m_nameMap;
    VQListCore<VQRenderDictionary*> m_copies{32};
    VQString m_sourceName;
    std::vector<int32_t> m_readOrder;
    VQRenderDefinition* m_pendingOpaque = nullptr;
};

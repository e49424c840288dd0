#pragma once
// VQCAssetBase: an asset library. It owns one character dictionary with every
// definition of its media, the folder tree of its assets, a map from symbol names to
// assets and one from source ids to sources, the id counters, the base path against
// which the files of its sources are stored, the font families of its fonts, its
// renderers and a progress callback. The theme and the common media library derive
// from it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "foundation/fonts/VQFontFamily.h"

class VQAssetRenderer;
class VQCAssetSource;
class VQRenderFontDef;
class VQUndoMapDWORDToUndoObject;
class VQUndoMapStringToUndoObject;

class VQCAssetBase : public VQCAsset {
    VQ_DECLARE_CLASS(VQCAssetBase)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kBase;
    static constexpr uint32_t kVersion = 1;

    // The well-known folders.
    enum FolderSlot : int {
        kActorsSlot = 0,
        kMiscellaneousSlot,
        kInternalActorsSlot,
        kDisplayedMediaSlot,
        kSourceFilesSlot,
        kImportedMediaSlot,
        kUnusedSlot,
        kFontsSlot,
        kPicturesSlot,
        kMovieClipsSlot,
        kSoundsSlot,
        kVideosSlot,
        kFolderSlotCount,
    };

    // (context, percent, text or null) -> whether to go on.
    using ProgressCallback = bool (*)(void* context, int32_t percent, const VQString* text);

    VQCAssetBase();
    ~VQCAssetBase() override;

    VQRenderDictionary* GetDictionary() const { return m_dictionary; }
    VQUndoMapStringToUndoObject* GetNameMap() const { return m_nameMap; }
    VQUndoMapDWORDToUndoObject* GetIdMap() const { return m_idMap; }
    VQAssetRenderer* GetActorRenderer() const { return m_actorRenderer.get(); }
    VQAssetRenderer* GetAnalysisRenderer() const { return m_analysisRenderer.get(); }
    VQAssetRenderer* GetPreviewRenderer() const { return m_previewRenderer.get(); }
    const VQFontFamilyList& GetFontTable() const { return m_fontTable; }
    uint32_t GetOptionWord() const { return m_optionWord; }
    void SetOptionWord(uint32_t word) { m_optionWord = word; }
    uint32_t GetReservedWord() const { return m_reservedWord; }
    void SetReservedWord(uint32_t word) { m_reservedWord = word; }
    uint32_t GetNextSourceId() const { return m_nextSourceId; }
    // Hands out the next source id (post-increment).
    uint32_t TakeNextSourceId() { return m_nextSourceId++; }
    uint32_t GetNextAssetId() const { return m_nextAssetId; }
    VQCAsset* GetFolder(FolderSlot slot) const { return m_folders[slot]; }
    void SetFolder(FolderSlot slot, VQCAsset* folder) { m_folders[slot] = folder; }
    const VQString& GetBasePath() const { return m_basePath; }

    void SetProgressCallback(ProgressCallback callback, void* context) {
        m_progress = callback;
        m_progressContext = context;
    }
    // Keeps a dictionary the renderers played alive as long as they are: what they made
    // of it may be referred to until they go.
    void KeepPlayedDictionary(VQRenderDictionary* dictionary);
    // Calls the progress callback when there is one; true when there is none.
    bool CallProgress(int32_t percent, const VQString* text);

    // A new definition of the font in the library (a clone of definition, under a free
    // id of 0x8001 to 0xBFFF, exported under a unique name) with its font asset in the
    // fonts folder; null when no unique name is left.
    VQRenderDefinition* AddFont(const VQString& fontName, VQRenderDefinition* definition);
    VQRenderFontDef* FindFontDefinition(const VQString& fontName, bool bold, bool italic) const;
    // baseName when neither the name map nor the dictionary (whose names ignore case)
    // knows it, else the first free "%s-%.3d" of the stem (counters 0 to 999; the stem
    // of an empty name is "Font"); empty when all 1000 are taken.
    VQString MakeUniqueName(const VQString& baseName) const;
    // Stores the path of the library's file; when its folder changed, every source of
    // the library is stored again so that it names the same file.
    void SetBasePath(const VQString& path);
    VQString GetBaseFolder() const;
    // Whether a source of the library stores this file (exact comparison of the stored
    // forms).
    bool ContainsSourceFile(const VQString& path) const;
    void RebuildFontTable();
    // Counts again the users of every asset the library names (use counts are not
    // stored): each source whose contributed names hold the asset, and its own source
    // when that is a file kept whole (those enter no names). Fonts keep theirs.
    void RestoreUseCounts();
    // The sources among the folder's direct children, in list order.
    static void ForEachSource(const VQCAsset* folder, const std::function<void(VQCAssetSource*)>& visit);
    // The sources of every source folder of the library (GetSourceFolders).
    void ForEachLibrarySource(const std::function<void(VQCAssetSource*)>& visit) const;

    // ---- virtual operations ----
    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;
    bool IsLibrary() const override { return true; }
    void OnChange(VQChangeObject*, int, void*) override {}
    // Imports a media file (VQAssetImport::ImportSourceFile).
    virtual bool ImportSourceFile(const VQString& path, int32_t idRange, VQCAsset* targetFolder,
                                  const VQString* symbolName, bool adoptBackground, bool adoptStageSize);
    virtual void ApplyImportedBackgroundColor(uint32_t) {}
    virtual void ApplyImportedStageSize(int32_t, int32_t) {}
    virtual void CreatePreviewRenderer();
    virtual void RebuildIdMap();
    virtual void PrepareImportDictionary(VQRenderDictionary*) {}
    virtual void FindFolders();
    // The folders that hold the library's sources, each once: the source-files folder
    // (a theme with a presentation library has two).
    virtual std::vector<VQCAsset*> GetSourceFolders() const;
    // Applies the dictionary a source read again to the library (the update of
    // sources, VQAssetSourceUpdate).
    virtual bool ApplyReimportedDictionary(VQCAssetSource* source, VQRenderDictionary* dictionary);
    // Marks the definitions the store writes: all of them.
    virtual void MarkStoredDefinitions();
    // Called by the load once the dictionary is read (the theme makes its renderers).
    virtual void OnDictionaryLoaded() {}

protected:
    // The library fields (the stored form less the subclass's).
    void SerializeBase(VQArchive& archive);
    // Enters the sources of the folder with ids above the resource range into the id
    // map and raises the next source id to the highest of them.
    void EnterSources(VQCAsset* folder, uint32_t floor);
    // The imported-media folder (type 14) and its named children, only when it holds a
    // "Fonts" child.
    void TakeImportedMediaFolder(VQCAsset* folder);
    // Deletes every family of the font table.
    void ClearFontTable();
    // Sends the inverse bracket code of a replayed source update or removal.
    bool ApplyBracketUndo(VQUndoData* entry);
    // Binds the contributed entries of the folder's sources to the assets of the name
    // map (after a load, once the name map is filled).
    void RebindContributedNames(VQCAsset* sourceFolder);

    VQUndoMapStringToUndoObject* m_nameMap = nullptr;
    std::unique_ptr<VQAssetRenderer> m_actorRenderer;
    std::unique_ptr<VQAssetRenderer> m_analysisRenderer;
    std::unique_ptr<VQAssetRenderer> m_previewRenderer;
    VQString m_basePath;
    VQRenderDictionary* m_dictionary = nullptr;
    VQFontFamilyList m_fontTable{10};
    uint32_t m_reservedWord = 0;
    VQUndoMapDWORDToUndoObject* m_idMap = nullptr;
    uint32_t m_optionWord = 0;
    uint32_t m_nextSourceId = VQAssetIds::kFirstSourceId;
    uint32_t m_nextAssetId = VQAssetIds::kFirstAssetId;
    VQCAsset* m_folders[kFolderSlotCount] = {};
    ProgressCallback m_progress = nullptr;
    void* m_progressContext = nullptr;
    std::vector<VQRenderDictionary*> m_playedDictionaries;
};


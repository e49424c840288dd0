#pragma once
// VQCAssetTheme: the library of one theme: its actors, its own media and sources, its
// fixed folders, the renderers in which actors are instantiated and drawn, its output
// aspects with the default one, its identity, version and designer, and two splash
// files. The document attaches the presentation's media library to it, so imports of
// the author land there while lookups see both.

#include <cstdint>

#include "assets/library/VQCAssetBase.h"
#include "foundation/uniqueid/VQUniqueID.h"

class VQCAssetPresentation;
class VQCAssetSourceBlob;
class VQNamedUndoObjectList;
class VQPresentationAspect;

class VQCAssetTheme : public VQCAssetBase {
    VQ_DECLARE_CLASS(VQCAssetTheme)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kTheme;
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kThemeInfoVersion = 2;
    // State word: the actor previewer is muted; the theme was built from a document's
    // theme asset data.
    static constexpr uint32_t kStateMuted = 0x1;
    static constexpr uint32_t kStateFromAssetData = 0x80000000u;
    // Option word: raise the build number when the theme is saved (both bits).
    static constexpr uint32_t kOptionIncrementBuild = 0x1;
    static constexpr uint32_t kOptionIncrementBuildStored = 0x2;
    // The support elements movie the Designer carries, and the source id it takes: a
    // resource source's, below the file sources', so it is read again from the program
    // and never from a file.
    static constexpr uint32_t kSupportElementsResourceId = 390;
    static constexpr const char16_t* kSupportElementsResourceType = u"_______";
    static constexpr int32_t kSupportElementsSourceId = int32_t(0x7FFFFFFu);

    enum Change : int32_t {
        kChangeBackground = 7150,
        kChangeFrameRate = 7151,
        kChangeAspectList = 7152,
        kChangeDefaultAspectDeleted = 7153,
        kChangeDefaultAspect = 7154,
        kChangeAspectGroupEnd = 7155,  // the last code of the aspect group; no theme sends it
        kChangeOperatingMode = 7156,
        kChangeThemeId = 7157,
        kChangeVersion = 7158,
        kChangeDesignerName = 7159,
        kChangeDesignerCompany = 7160,
        kChangeDesignerContact = 7161,
        kChangeDesignerNotes = 7162,
        kChangeDesignerSplash = 7164,
        kChangePresentationSplash = 7165,
        kChangeOption = 7166,
    };

    VQCAssetTheme();
    ~VQCAssetTheme() override;

    // ---- set-up ----
    // Prepares a new or freshly read theme: the default aspect, the renderers, the kind
    // text and the default folders.
    void Initialize();
    void CreateDefaultFolders();
    void SetPresentationLibrary(VQCAssetPresentation* library);
    VQCAssetPresentation* GetPresentationLibrary() const { return m_presentationLibrary; }
    VQCAsset* GetOwnSourceFolder() const { return m_ownSourceFolder; }
    void ImportSupportElements();
    // A new theme design's support elements: the built-in movie (resource type "_______",
    // id 390) becomes the source "VQSupportElements" in "Asset Source Files", its design
    // elements in "Actors - Internal". Nothing is recorded for undo. False when the movie
    // cannot be read (the program carries none); the theme stays as it was then.
    bool AddSupportElementsAsset();
    void ReloadResourceSource(VQCAssetSource* source);

    // ---- aspects ----
    VQNamedUndoObjectList* GetAspects() const { return m_aspects; }
    VQPresentationAspect* GetDefaultAspect() const { return m_defaultAspect; }
    VQPresentationAspect* CreateDefaultAspect();
    void SetDefaultAspect(VQPresentationAspect* aspect);
    VQPresentationAspect* DeleteDefaultAspect();
    void FitToDefaultAspect(int32_t& width, int32_t& height) const;
    bool FitThumbnailToDefaultAspect();

    // ---- properties ----
    uint32_t GetBackgroundColor() const { return m_backgroundColor; }
    uint32_t GetFrameRate() const { return m_frameRate; }
    uint32_t GetThemeOptionWord() const { return m_themeOptions; }
    void SetThemeOptionWord(uint32_t word) { m_themeOptions = word; }
    const VQUniqueID& GetThemeId() const { return m_themeId; }
    const VQUniqueID& GetDesignerId() const { return m_designerId; }
    const VQString& GetDesignerName() const { return m_designerName; }
    const VQString& GetDesignerCompany() const { return m_designerCompany; }
    const VQString& GetDesignerContact() const { return m_designerContact; }
    const VQString& GetDesignerNotes() const { return m_designerNotes; }
    VQCAssetSourceBlob* GetDesignerSplash() const { return m_designerSplash; }
    VQCAssetSourceBlob* GetPresentationSplash() const { return m_presentationSplash; }
    uint32_t GetVersionMajor() const { return m_versionMajor; }
    uint32_t GetVersionMinor() const { return m_versionMinor; }
    uint32_t GetVersionBuild() const { return m_versionBuild; }
    int32_t GetAssetWindowWidth() const { return m_assetWindowSize[0]; }
    int32_t GetAssetWindowHeight() const { return m_assetWindowSize[1]; }
    void SetAssetWindowSize(int32_t width, int32_t height) {
        m_assetWindowSize[0] = width;
        m_assetWindowSize[1] = height;
    }
    uint32_t GetStateWord() const { return m_stateWord; }
    void SetStateWord(uint32_t word) { m_stateWord = word; }
    int32_t GetOperatingMode() const { return m_operatingMode; }

    // Routes the import by its id range (RouteImport) first.
    bool ImportSourceFile(const VQString& path, int32_t idRange, VQCAsset* targetFolder, const VQString* symbolName,
                          bool adoptBackground, bool adoptStageSize) override;
    void ApplyImportedBackgroundColor(uint32_t color) override;
    void ApplyImportedStageSize(int32_t width, int32_t height) override;
    void SetFrameRate(uint32_t rate);
    void SetOperatingMode(int32_t mode);
    void SetThemeId(const uint8_t* bytes, int length);
    void SetVersion(uint32_t major, uint32_t minor, uint32_t build);
    void SetDesignerName(const VQString& text);
    void SetDesignerCompany(const VQString& text);
    void SetDesignerContact(const VQString& text);
    void SetDesignerNotes(const VQString& text);
    void SetFlag(bool on);

    // ---- saving ----
    // Raises the build number (undoable) when both option bits ask for it. The save
    // calls it before storing; storing itself never changes the theme.
    void PrepareForSave();
    // The "THIN" record: version 2 written, versions 1 and 2 read.
    void SerializeThemeInfo(VQArchive& archive);
    // Builds this (new) theme from a document's theme asset data.
    void ReadAssetFile(VQArchive& archive);

    // ---- queries ----
    bool IsImporting() const;

    // ---- virtual operations ----
    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;
    void OnUnknownTag(VQArchive& archive, int32_t tagId, uint32_t tagLength) override;
    VQCAsset* FindByName(const VQString& name) const override;
    VQCAsset* FindBySymbolName(const VQString& symbolName) const override;
    void Refresh(VQCAsset* owner, int32_t sourceId) override;
    void CreatePreviewRenderer() override;
    void RebuildIdMap() override;
    void PrepareImportDictionary(VQRenderDictionary* dictionary) override;
    void FindFolders() override;
    // The theme's own source folder and the attached presentation library's.
    std::vector<VQCAsset*> GetSourceFolders() const override;
    void OnDictionaryLoaded() override;
    void MarkStoredDefinitions() override;
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;
    // Points the source-files slot at the presentation library's folder for imports of
    // range 0 and 1 (the author's media); range 2 imports stay in the theme's own.
    // Returns the folder new sources of that range go to.
    VQCAsset* RouteImport(int32_t& idRange);

private:
    void CreateLibraryRenderers();
    void SetStringProperty(VQString& field, const VQString& text, int32_t code, uint32_t descriptionId);
    void SetUniqueIdProperty(VQUniqueID& id, const uint8_t* bytes, int length, int32_t code);
    void ReleaseAspects();
    void LoadAspects(VQArchive& archive);
    void LoadSplash(VQArchive& archive, VQCAssetSourceBlob* splash);

    VQCAsset* m_ownSourceFolder = nullptr;
    VQCAssetPresentation* m_presentationLibrary = nullptr;
    uint32_t m_backgroundColor = 0xFFFFFFFFu;
    uint32_t m_frameRate = 0x1E00;
    uint32_t m_themeOptions = 0;
    VQUniqueID m_themeId;
    VQUniqueID m_designerId;
    VQString m_designerName;
    VQString m_designerCompany;
    VQString m_designerContact;
    VQString m_designerNotes;
    VQCAssetSourceBlob* m_designerSplash = nullptr;
    VQCAssetSourceBlob* m_presentationSplash = nullptr;
    uint32_t m_versionMajor = 1;
    uint32_t m_versionMinor = 0;
    uint32_t m_versionBuild = 1;
    int32_t m_assetWindowSize[2] = {-1, -1};
    uint32_t m_stateWord = 0;
    VQPresentationAspect* m_defaultAspect = nullptr;
    VQNamedUndoObjectList* m_aspects = nullptr;
    int32_t m_operatingMode = 0;
};

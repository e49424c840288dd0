#pragma once
// VQCAssetPresentation: the presentation's own media library. A plain asset with a
// folder tree and the presentation's identity; while the theme holds it, imports land
// in its "Asset Source Files" folder and lookups reach its media.

#include "assets/core/VQCAsset.h"
#include "foundation/uniqueid/VQUniqueID.h"

class VQCAssetPresentation : public VQCAsset {
    VQ_DECLARE_CLASS(VQCAssetPresentation)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kPresentation;
    static constexpr uint32_t kVersion = 1;

    // The library with its folders: "Asset Source Files" and "Displayed Media Assets"
    // holding "Pictures", "Sounds" and "Videos".
    VQCAssetPresentation();

    VQCAsset* GetDisplayedFolder() const { return m_displayedFolder; }
    VQCAsset* GetSourceFolder() const { return m_sourceFolder; }
    const VQUniqueID& GetUniqueID() const { return m_uniqueID; }
    uint32_t GetReservedWord() const { return m_reservedWord; }
    // Whether a conversion of one of its sources still runs.
    bool IsImporting() const;
    // Records the old 24 bytes (8300), takes the new ones and notifies.
    void SetUniqueId(const uint8_t* bytes, int length);

    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;
    void OnChange(VQChangeObject*, int, void*) override {}
    virtual void FindFolders();

private:
    uint32_t m_reservedWord = 0;
    VQCAsset* m_displayedFolder = nullptr;
    VQCAsset* m_sourceFolder = nullptr;
    VQUniqueID m_uniqueID;
};

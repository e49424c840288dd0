/*
 * Builds, loads and identifies the presentation's media library. The constructor makes a complete
 * folder tree; after loading, the two cached folder pointers are found again by type in the stored
 * tree. The unique id changes through an undoable setter that ApplyUndo reuses, while loading
 * reads it directly.
 */
#include "assets/presentation/VQCAssetPresentation.h"

#include <cstring>

#include "assets/core/VQAssetStrings.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/source/VQCAssetSource.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"

VQ_IMPLEMENT_CLASS(VQCAssetPresentation, VQCAsset, VQCAssetPresentation::kClassId,
                   VQSchemaVersionable | VQCAssetPresentation::kVersion)

VQCAssetPresentation::VQCAssetPresentation() {
    m_flags |= VQAssetFlag::kLibraryOrSource;
    // The constructor builds a new library's tree; nothing is recorded for it.
    m_sourceFolder = AddFolder(VQAssetType::kSourceFilesFolder, VQAssetText::kSourceFiles);
    m_sourceFolder->AddFlags(VQAssetFlag::kLibraryOrSource);
    m_displayedFolder = AddFolder(VQAssetType::kFolder, VQAssetText::kDisplayedMedia);
    m_displayedFolder->AddFlags(VQAssetFlag::kLibraryOrSource | VQAssetFlag::kBuiltInFolder);
    const struct {
        int32_t type;
        uint32_t name;
    } media[] = {{VQAssetType::kPicturesFolder, VQAssetText::kPictures},
                 {VQAssetType::kSoundsFolder, VQAssetText::kSounds},
                 {VQAssetType::kVideosFolder, VQAssetText::kVideos}};
    // These three hang below the displayed-media folder and are not cached, so they are reached
    // through it.
    for (const auto& folder : media)
        m_displayedFolder->AddFolder(folder.type, folder.name)
            ->AddFlags(VQAssetFlag::kLibraryOrSource | VQAssetFlag::kFromDefinition);
}

bool VQCAssetPresentation::IsImporting() const {
    bool importing = false;
    // The walk does not stop at the first hit; the flag gathers the answer over the sources it
    // visits.
    VQCAssetBase::ForEachSource(m_sourceFolder, [&](VQCAssetSource* source) { importing |= source->IsImporting(); });
    return importing;
}

void VQCAssetPresentation::SetUniqueId(const uint8_t* bytes, int length) {
    // A buffer that is too short is ignored, and of a longer one only the first kSize bytes are
    // used.
    if (!bytes || length < VQUniqueID::kSize) return;
    uint8_t current[VQUniqueID::kSize];
    m_uniqueID.GetBytes(current, VQUniqueID::kSize);
    // Setting the id it already has leaves no undo entry and sends no notification.
    if (std::memcmp(current, bytes, VQUniqueID::kSize) == 0) return;
    RecordBytesChange(current, VQUniqueID::kSize, VQAssetChange::kUniqueId);
    m_uniqueID.SetBytes(bytes, VQUniqueID::kSize);
    NotifyChange(VQAssetChange::kUniqueId, nullptr);
}

void VQCAssetPresentation::ApplyUndo(VQUndoData* entry) {
    if (entry && entry->GetPropertyId() == VQAssetChange::kUniqueId) {
        // An entry of the wrong size is dropped here and not passed on, since the property is
        // handled by this class.
        if (entry->GetCount() == uint32_t(VQUniqueID::kSize) && entry->GetBytes())
            SetUniqueId(static_cast<const uint8_t*>(entry->GetBytes()), VQUniqueID::kSize);
        return;
    }
    VQCAsset::ApplyUndo(entry);
}

void VQCAssetPresentation::FindFolders() {
    for (VQUndoObject* element : *m_children) {
        auto* child = static_cast<VQCAsset*>(element);
        // Only direct children are looked at, and the last child of a type wins. The folders are
        // told apart by type alone, so a second plain folder at this level would take the place of
        // the displayed-media folder.
        if (child->GetType() == VQAssetType::kFolder) m_displayedFolder = child;
        else if (child->GetType() == VQAssetType::kSourceFilesFolder) m_sourceFolder = child;
    }
}

void VQCAssetPresentation::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeAsset(ar);
        // The reserved word and the id follow the asset part, and loading has to read them in this
        // same order.
        ar.WriteU32(m_reservedWord);
        m_uniqueID.Serialize(ar);
        return;
    }
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeAsset(ar);
    m_reservedWord = ar.ReadU32();
    m_uniqueID.Serialize(ar);
    // The folders of the stored tree replace those the constructor made.
    m_displayedFolder = m_sourceFolder = nullptr;
    FindFolders();
    SetOwnerRecursive(this);
}

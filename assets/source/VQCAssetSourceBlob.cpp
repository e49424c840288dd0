/*
 * Handles one file in two separate ways. SetFile, Reload and Clear look after its raw bytes in
 * m_data and change them through SetData, which records the old bytes for undo and notifies.
 * ImportFile and ReImport instead turn the file into a movie definition in a dictionary and leave
 * m_data alone. Both ways find the file through the stored path, so the path has to be set before
 * anything is read.
 */
#include "assets/source/VQCAssetSourceBlob.h"

#include <cstring>

#include "assets/core/VQAssetStrings.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/undo/VQUndoManager.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetSourceBlob, VQCAssetSource, VQCAssetSourceBlob::kClassId,
                   VQSchemaVersionable | VQCAssetSourceBlob::kVersion)

VQCAssetSourceBlob::VQCAssetSourceBlob() { m_kindText = VQAssetString(VQAssetText::kAssetSource); }

void VQCAssetSourceBlob::SetData(const uint8_t* bytes, uint32_t size) {
    // Bytes that already are m_data's own buffer are left as they are; a vector must not be
    // assigned from its own storage.
    if (bytes && bytes == m_data.data()) return;
    // The same bytes again (a file read once more) are no change.
    if (size == m_data.size() && (size == 0 || std::memcmp(bytes, m_data.data(), size) == 0)) return;
    // The old bytes must be recorded while m_data still holds them, and the notice goes out once
    // the new ones are in place.
    RecordBytesChange(m_data.data(), uint32_t(m_data.size()), VQAssetChange::kBlobData);
    if (bytes && size > 0) m_data.assign(bytes, bytes + size);
    else m_data.clear();
    NotifyChange(VQAssetChange::kBlobData, nullptr);
}

// A file that cannot be read counts as an empty one: SetData then drops the old bytes, and the
// result is still true.
bool VQCAssetSourceBlob::SetFile(const VQString& path) {
    VQUndoMergeDisabler noMerge;
    SetFilePath(path);
    RefreshFileStatus(static_cast<VQUndoObject*>(this));
    // The file is read to its end: its size may have changed since the status was taken.
    std::vector<uint8_t> bytes = VQReadWholeFile(GetNativePath()).value_or(std::vector<uint8_t>());
    SetData(bytes.data(), uint32_t(bytes.size()));
    return true;
}

bool VQCAssetSourceBlob::Reload() {
    VQUndoMergeDisabler noMerge;
    RefreshFileStatus(static_cast<VQUndoObject*>(this));
    // Without a stored path nothing is read and the bytes held stay as they are.
    if (!m_storedPath.IsEmpty()) {
        std::vector<uint8_t> bytes = VQReadWholeFile(GetNativePath()).value_or(std::vector<uint8_t>());
        SetData(bytes.data(), uint32_t(bytes.size()));
    }
    return true;
}

bool VQCAssetSourceBlob::Clear() {
    VQUndoMergeDisabler noMerge;
    SetFilePath(VQString());
    RefreshFileStatus(static_cast<VQUndoObject*>(this));
    if (!m_data.empty()) SetData(nullptr, 0);
    return true;
}

void VQCAssetSourceBlob::StoreDefinition(VQRenderDictionary* dictionary, int32_t id,
                                         const std::vector<uint8_t>& bytes) {
    auto* definition = new VQRenderSWFDef(id, dictionary, bytes.data(), uint32_t(bytes.size()), m_name);
    definition->SetRefCounted();
    dictionary->SetDefinition(id, definition);
    dictionary->SetExportName(m_name, id);
    definition->SetAssetKey(m_sourceId);
    definition->SetLinkageName(m_name);
}

bool VQCAssetSourceBlob::ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) {
    SetFilePath(path);
    std::optional<std::vector<uint8_t>> bytes = VQReadWholeFile(GetNativePath());
    // Whatever is dropped into a folder under a movie's name must be one.
    if (!bytes || !dictionary || !VQCAssetSourceSWF::IsReadableMovie(bytes->data(), bytes->size())) return false;
    // The base import gives the source its name, which StoreDefinition uses as export and linkage
    // name, so it has to come first.
    VQCAssetSource::ImportFile(path, nullptr, characterId);
    StoreDefinition(dictionary, characterId, *bytes);
    if (VQCAsset* asset = FindOwnAsset()) asset->GeneratePreview();
    return true;
}

bool VQCAssetSourceBlob::ReImport(VQRenderDictionary* dictionary) {
    if (!dictionary) return false;
    // An unbound name gives a negative id. Only an existing movie definition is replaced, and
    // under its own id, so whatever refers to that id finds the new movie.
    const int32_t id = dictionary->LookupName(m_name);
    VQRenderDefinition* old = id < 0 ? nullptr : dictionary->GetDefinition(id);
    if (!old || !old->IsKindOf(VQ_RUNTIME_CLASS(VQRenderSWFDef))) return false;
    std::optional<std::vector<uint8_t>> bytes = VQReadWholeFile(GetNativePath());
    if (!bytes) return false;
    StoreDefinition(dictionary, id, *bytes);
    // The file as read is current again, as after the other sources' updates.
    RefreshFileStatus(static_cast<VQUndoObject*>(this));
    if (VQCAsset* asset = FindOwnAsset()) asset->GeneratePreview();
    return true;
}

void VQCAssetSourceBlob::ApplyUndo(VQUndoData* entry) {
    if (entry && entry->GetPropertyId() == VQAssetChange::kBlobData) {
        // Going through SetData records the bytes being replaced in turn and notifies as for any
        // other change.
        SetData(static_cast<const uint8_t*>(entry->GetBytes()), entry->GetCount());
        return;
    }
    VQCAssetSource::ApplyUndo(entry);
}

void VQCAssetSourceBlob::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeSource(ar);
        StoreRepeatedFields(ar, true);
        return;
    }
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeSource(ar);
    LoadRepeatedFields(ar, true);
    // Bytes held before the load need not belong to the path just read, so they are dropped.
    m_data.clear();
}

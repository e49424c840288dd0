/*
 * Registers the shared media library class and archives it, loading its fields in exactly the
 * order it stores them.
 */
#include "assets/library/VQCAssetCommonMedia.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"

VQ_IMPLEMENT_CLASS(VQCAssetCommonMedia, VQCAssetBase, VQCAssetCommonMedia::kClassId,
                   VQSchemaVersionable | VQCAssetCommonMedia::kVersion)

VQCAssetCommonMedia::VQCAssetCommonMedia() { m_flags |= VQAssetFlag::kLibraryOrSource; }

void VQCAssetCommonMedia::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeBase(ar);
        ar.WriteU32(m_word);
        m_uniqueID.Serialize(ar);
        return;
    }
    // A different version stops the load before the base library or either field is read.
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeBase(ar);
    m_word = ar.ReadU32();
    m_uniqueID.Serialize(ar);
}

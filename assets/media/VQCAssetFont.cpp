/*
 * Registers the font asset class, marks new objects as fonts with their display text, and archives
 * them as a version number followed by the common asset data.
 */
#include "assets/media/VQCAssetFont.h"

#include "assets/core/VQAssetStrings.h"
#include "assets/media/VQAssetMediaText.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"

VQ_IMPLEMENT_CLASS(VQCAssetFont, VQCAsset, VQCAssetFont::kClassId, VQSchemaVersionable | VQCAssetFont::kVersion)

VQCAssetFont::VQCAssetFont() {
    m_type = VQAssetType::kFont;
    m_kindText = VQAssetString(VQAssetMediaText::kFont);
}

void VQCAssetFont::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
    } else if (ar.ReadU32() != kVersion) {
        // Rejected before any asset data is read.
        VQThrowArchiveException(VQArchiveException::badSchema);
    }
    SerializeAsset(ar);
}

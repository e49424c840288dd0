#pragma once
// VQCAssetSourceImage: an imported picture. Its bitmap definition is made from the
// decoded file; pictures larger than 2400 pixels a side are fitted into 2400 x 2400
// with a one-time notice.

#include <memory>

#include "assets/source/VQCAssetSource.h"

class VQCAssetSourceImage : public VQCAssetSource {
    VQ_DECLARE_CLASS(VQCAssetSourceImage)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kSourceImage;
    static constexpr uint32_t kVersion = 1;
    static constexpr int32_t kMaxImageSide = 2400;
    // The "Warning Flags" bit of the notice about reduced pictures.
    static constexpr uint32_t kReducedImageWarning = 0x20000;

    VQCAssetSourceImage();

    bool ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) override;
    bool ImportFromResource(uint32_t resourceId, const VQString& resourceType, VQRenderDictionary* dictionary,
                            const VQString& name) override;
    bool ReImport(VQRenderDictionary* dictionary) override;
    void ApplyUndo(VQUndoData* entry) override;
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;
    void Serialize(VQArchive& archive) override;

private:
    // The decoded file, fitted under the cap (with the notice); null when it does not decode.
    std::unique_ptr<VQMemoryDIB> DecodeFile(const VQString& nativeOrStored);
    // Regenerates the copies named "__<source>__..." at their former sizes.
    void RegenerateCopies(VQRenderDictionary* dictionary, const VQMemoryDIB& image);
};

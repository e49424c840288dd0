#pragma once
// VQCAssetFont: a font of the library, standing for one font definition. It has no
// behaviour of its own: the library's AddFont and the import make it.

#include "assets/core/VQCAsset.h"

class VQCAssetFont : public VQCAsset {
    VQ_DECLARE_CLASS(VQCAssetFont)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kFont;
    static constexpr uint32_t kVersion = 1;

    VQCAssetFont();
    void Serialize(VQArchive& archive) override;
};

#pragma once
// VQCAssetCommonMedia: a library of media shared between documents. It keeps every
// library behaviour and adds a stored word and an identity.

#include "assets/library/VQCAssetBase.h"
#include "foundation/uniqueid/VQUniqueID.h"

class VQCAssetCommonMedia : public VQCAssetBase {
    VQ_DECLARE_CLASS(VQCAssetCommonMedia)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kCommonMedia;
    static constexpr uint32_t kVersion = 1;

    VQCAssetCommonMedia();

    uint32_t GetWord() const { return m_word; }
    void SetWord(uint32_t word) { m_word = word; }
    const VQUniqueID& GetUniqueID() const { return m_uniqueID; }

    // u32 1, the library, the word, the unique id.
    void Serialize(VQArchive& archive) override;

private:
    uint32_t m_word = 0;
    VQUniqueID m_uniqueID;
};

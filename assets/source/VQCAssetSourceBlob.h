#pragma once
// VQCAssetSourceBlob: a file kept as raw bytes (the theme's splash files). The bytes
// are not stored with the source: a load leaves it empty and Reload reads the file.

#include <vector>

#include "assets/source/VQCAssetSource.h"

class VQCAssetSourceBlob : public VQCAssetSource {
    VQ_DECLARE_CLASS(VQCAssetSourceBlob)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kSourceBlob;
    static constexpr uint32_t kVersion = 1;

    VQCAssetSourceBlob();

    const std::vector<uint8_t>& GetData() const { return m_data; }
    uint32_t GetDataSize() const { return uint32_t(m_data.size()); }
    // Records the old bytes (8200), takes a copy of the new ones and notifies.
    void SetData(const uint8_t* bytes, uint32_t size);
    // Points the source at a file and reads it to its end.
    virtual bool SetFile(const VQString& path);
    // Reads the stored file again.
    virtual bool Reload();
    // Forgets the file and the bytes.
    virtual bool Clear();

    bool ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) override;
    bool ReImport(VQRenderDictionary* dictionary) override;
    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;

private:
    // A new movie definition of the bytes under the id, named after the source.
    void StoreDefinition(VQRenderDictionary* dictionary, int32_t id, const std::vector<uint8_t>& bytes);

    std::vector<uint8_t> m_data;
};

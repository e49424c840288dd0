#pragma once
// VQMemoryStorage: the storage container over a growable memory buffer instead of a
// file, for the actor's theme design, which lives only inside the host's document as a
// blob. Its image turns into a blob (DetachImage) and a blob back into an image
// (AttachImage, VQActorBlob).

#include <cstdint>
#include <vector>

#include "foundation/storage/VQStorage.h"

class VQMemoryStorage : public VQStorage {
    VQ_DECLARE_CLASS(VQMemoryStorage)
public:
    static constexpr uint32_t kDefaultGrowStep = 4096;

    VQMemoryStorage() = default;
    ~VQMemoryStorage() override;
    VQMemoryStorage(const VQMemoryStorage&) = delete;
    VQMemoryStorage& operator=(const VQMemoryStorage&) = delete;

    // A new empty storage (header and an empty directory) in a buffer of its own.
    bool OpenNew(uint32_t growStep, uint32_t openFlags);
    // The caller's image, read-only and not owned: with grow step 0 the whole buffer is
    // the image. False (out filled with cause 14 when given) when it is no storage.
    bool OpenImage(const uint8_t* buffer, uint32_t size, uint32_t growStep, uint32_t openFlags,
                   VQFileException* out = nullptr);

    bool IsOpen() const override { return m_open; }
    // Saves the directory when writable, then frees an owned buffer.
    void Close() override;
    void Abort() override;

    // Saves the directory and every stream into the image and closes the streams; the
    // image stays until Close, for DetachImage.
    void FinishImage();
    // The image in use (valid until Close).
    const uint8_t* GetImage() const { return m_buffer; }
    uint32_t GetImageLength() const { return m_length; }
    // A new blob of the current image; empty when compression fails.
    std::vector<uint8_t> DetachImage() const;
    // The image of a blob; false when the blob is refused or does not inflate.
    static bool AttachImage(const uint8_t* blob, size_t size, std::vector<uint8_t>& image);

protected:
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count) override;
    void WriteAt(uint64_t offset, const void* buffer, uint32_t count) override;
    uint64_t GetStoreLength() const override { return m_length; }
    void FlushStore() override {}

private:
    void GrowFile(uint64_t length);
    void Release();

    uint32_t m_growStep = kDefaultGrowStep;
    uint32_t m_allocated = 0;
    uint32_t m_length = 0;
    uint8_t* m_buffer = nullptr;
    const uint8_t* m_foreign = nullptr;  // the caller's image, when OpenImage gave one
    bool m_ownsBuffer = true;
    bool m_open = false;
};

/*
 * Passes a document's streams between a callback and a blob by way of a local VQMemoryStorage.
 * Saving finishes the image before detaching it, because finishing writes the directory into it.
 * Loading inflates the blob, opens the result read-only and runs the callback; VQException
 * failures come back as an empty vector or a LoadResult.
 */
#include "plugin/blob/VQActorImage.h"

#include "foundation/errors/VQException.h"
#include "plugin/blob/VQMemoryStorage.h"

std::vector<uint8_t> VQActorImage::SaveToMemory(const std::function<void(VQStorage&)>& write) {
    VQMemoryStorage storage;
    try {
        storage.OpenNew(kSaveGrowStep, VQStorage::kOpenCreate);
        write(storage);
        storage.FinishImage();
        return storage.DetachImage();
    } catch (const VQException&) {
        return {};
    }
}

VQActorImage::LoadResult VQActorImage::LoadFromMemory(const uint8_t* blob, size_t size,
                                                      const std::function<void(VQStorage&)>& read) {
    // Declared before the storage, which borrows these bytes without copying them, so it is
    // destroyed after the storage on each way out.
    std::vector<uint8_t> image;
    if (!VQMemoryStorage::AttachImage(blob, size, image)) return LoadResult::kOpenFailed;
    VQMemoryStorage storage;
    if (!storage.OpenImage(image.data(), uint32_t(image.size()), 0, VQStorage::kOpenRead))
        return LoadResult::kOpenFailed;
    try {
        read(storage);
    } catch (const VQArchiveException& e) {
        const int32_t cause = e.m_cause;
        return cause == 3 || cause == 6 || cause == 7 || cause == 8 ? LoadResult::kCorrupt : LoadResult::kReadFailed;
    } catch (const VQException&) {
        return LoadResult::kReadFailed;
    }
    storage.Close();
    return LoadResult::kLoaded;
}

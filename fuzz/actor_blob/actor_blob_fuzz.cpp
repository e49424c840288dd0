// Reads untrusted bytes as an actor data blob from the host: the header check, the
// bounded inflate, and the inflated image opened as a memory storage whose every
// stream is read. An accepted blob must inflate to exactly the size its header gives,
// and writing that image back into a blob must read again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/storage/VQStorageContents.h"
#include "foundation/storage/VQStreamFile.h"
#include "plugin/blob/VQActorBlob.h"
#include "plugin/blob/VQMemoryStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The exact bytes, so that a read past them is caught.
    std::vector<uint8_t> blob(data, data + size);
    const bool valid = VQActorBlob::Validate(blob.data(), blob.size()) == VQActorBlob::Check::kOk;
    std::vector<uint8_t> image;
    const bool inflated = VQMemoryStorage::AttachImage(blob.data(), blob.size(), image);
    if (inflated && !valid) __builtin_trap();
    if (!inflated) return 0;
    uint32_t claimed = 0;
    std::memcpy(&claimed, blob.data() + VQActorBlob::kImageSizeOffset, 4);
    if (image.size() != claimed) __builtin_trap();

    VQMemoryStorage storage;
    VQFileException error;
    if (storage.OpenImage(image.data(), uint32_t(image.size()), 0, VQStorage::kOpenRead, &error)) {
        std::vector<VQString> names;
        for (int i = 1; i < storage.GetContents().GetEntryCount(); ++i)
            names.push_back(storage.GetContents().GetEntry(i)->GetName());
        for (const VQString& name : names) {
            VQStreamFile file;
            if (!file.Open(&storage, name, VQStorage::kStreamRead)) continue;
            std::vector<uint8_t> bytes(size_t(file.GetLength()));
            // A checked chain holds its whole length.
            if (file.Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) __builtin_trap();
        }
        storage.Close();
    }
    std::vector<uint8_t> again = VQActorBlob::FromImage(image.data(), image.size());
    std::vector<uint8_t> back;
    if (!VQActorBlob::ToImage(again.data(), again.size(), back) || back != image) __builtin_trap();
    return 0;
}

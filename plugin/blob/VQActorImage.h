#pragma once
// The actor's theme design as a blob: what the document's save to memory and load from
// memory do around its own streams. Saving writes the streams into a new memory
// storage and turns its image into a blob; loading checks and inflates a blob, opens
// the image and reads the streams. The document supplies the stream writer and reader.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class VQStorage;

namespace VQActorImage {

constexpr uint32_t kSaveGrowStep = 65536;

enum class LoadResult {
    kLoaded,
    kOpenFailed,  // the blob or its image was refused; nothing was read (message 20007)
    kCorrupt,     // a stream held damaged archive data (message 20003)
    kReadFailed,  // reading failed otherwise (message 20008)
};

// The blob of the streams write puts into a new storage; empty when write throws or
// compression fails (no message: the caller keeps what it had).
std::vector<uint8_t> SaveToMemory(const std::function<void(VQStorage&)>& write);
// Reads the blob's streams with read, which may throw; read is not called when the
// blob is refused.
LoadResult LoadFromMemory(const uint8_t* blob, size_t size, const std::function<void(VQStorage&)>& read);

}  // namespace VQActorImage

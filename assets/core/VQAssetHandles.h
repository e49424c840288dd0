#pragma once
// The live assets of the process by handle. A drag carries an asset as its handle and
// the process id, never as an address: a drop target resolves it here, and a handle of
// an asset that is gone, of another process or never handed out resolves to null.

#include <cstddef>
#include <cstdint>
#include <vector>

class VQCAsset;

namespace VQAssetHandles {
// Handles count up from 1 and are never reused in a process.
uint32_t Register(VQCAsset* asset);
void Unregister(uint32_t handle);
VQCAsset* Find(uint32_t handle);

// The drag payload: u32 process id, u32 handle, little-endian.
std::vector<uint8_t> MakePayload(const VQCAsset& asset);
// The asset a payload names, or null (wrong size, another process, unknown handle).
VQCAsset* ResolvePayload(const uint8_t* bytes, size_t size);
}  // namespace VQAssetHandles

// The clipboard format of asset drags.
inline constexpr const char16_t* kVQAssetClipboardFormat = u"VQThemeAssetClipboardFormat";

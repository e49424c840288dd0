#pragma once
// The drag of a theme asset (a gallery thumbnail, an asset window's picture) in the
// "VQThemeAssetClipboardFormat" format: the payload is the asset's drag token, entered
// in the table of live objects for as long as the drag lives; a drop resolves it to the
// asset, or to nothing when the bytes are not a live token of this process.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "studio/document/drag/VQDragToken.h"

class VQCAsset;

inline constexpr const char* kVQThemeAssetDragFormat = "VQThemeAssetClipboardFormat";

class VQAssetDrag {
public:
    // Holds a reference on the asset while its token is live.
    explicit VQAssetDrag(VQCAsset* asset);
    VQAssetDrag(const VQAssetDrag&) = delete;
    VQAssetDrag& operator=(const VQAssetDrag&) = delete;

    VQCAsset* GetAsset() const { return m_asset.asset; }
    VQDragToken::Bytes Payload() const { return m_entry.Bytes(); }

    // The asset a dropped payload names; null for bytes of another process, of a drag
    // that ended, of another format or of any other length.
    static VQCAsset* Resolve(const void* data, size_t size);

private:
    // Released after the token leaves the table (members go in reverse order).
    struct Reference {
        explicit Reference(VQCAsset* held);
        ~Reference();
        VQCAsset* asset;
    };
    Reference m_asset;
    VQDragTokenEntry m_entry;
};

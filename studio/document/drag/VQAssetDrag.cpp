/*
 * Ties an asset's reference and its drag token to the life of one object, and finds the asset
 * again at the drop.
 */
#include "studio/document/drag/VQAssetDrag.h"

#include "assets/core/VQCAsset.h"

VQAssetDrag::Reference::Reference(VQCAsset* held) : asset(held) {
    if (asset) asset->AddRef();
}

VQAssetDrag::Reference::~Reference() {
    if (asset) asset->Release();
}

VQAssetDrag::VQAssetDrag(VQCAsset* asset) : m_asset(asset), m_entry(kVQThemeAssetDragFormat, asset) {}

// Adds no reference: a caller that keeps the asset beyond the drag must take its own.
VQCAsset* VQAssetDrag::Resolve(const void* data, size_t size) {
    return VQDragTokenTable::Instance().LookupAs<VQCAsset>(kVQThemeAssetDragFormat, data, size);
}

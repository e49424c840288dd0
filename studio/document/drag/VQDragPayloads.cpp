/*
 * Pairs each kind of dragged object with one format name, used both to enter it in the token table
 * and to read it back. A section's token read as a layout therefore gives null.
 */
#include "studio/document/drag/VQDragPayloads.h"

namespace VQDragPayloads {

// The entry stores a plain pointer and takes no reference, so the asset must outlive it.
std::unique_ptr<VQDragTokenEntry> OfferThemeAsset(VQCAsset* asset) {
    return std::make_unique<VQDragTokenEntry>(kThemeAssetFormat, asset);
}

std::unique_ptr<VQDragTokenEntry> OfferSection(VQPresentationSection* section) {
    return std::make_unique<VQDragTokenEntry>(kSectionFormat, section);
}

std::unique_ptr<VQDragTokenEntry> OfferLayout(VQPresentationLayout* layout) {
    return std::make_unique<VQDragTokenEntry>(kLayoutFormat, layout);
}

// The table holds a void*, so this format must be offered with a VQCAsset* only.
VQCAsset* ReadThemeAsset(const void* data, size_t size) {
    return VQDragTokenTable::Instance().LookupAs<VQCAsset>(kThemeAssetFormat, data, size);
}

VQPresentationSection* ReadSection(const void* data, size_t size) {
    return VQDragTokenTable::Instance().LookupAs<VQPresentationSection>(kSectionFormat, data, size);
}

VQPresentationLayout* ReadLayout(const void* data, size_t size) {
    return VQDragTokenTable::Instance().LookupAs<VQPresentationLayout>(kLayoutFormat, data, size);
}

}  // namespace VQDragPayloads

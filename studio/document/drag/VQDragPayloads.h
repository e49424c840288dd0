#pragma once
// What the Studio's drags carry, format by format: a VQDragToken of the dragged object,
// entered in the table of live objects under the format's name for as long as the drag
// runs. A reader gets the object only for a live token of this process in that format;
// every other payload (another program's, a forged or stale token, bytes of any other
// length) gives null.

#include <memory>
#include <string_view>

#include "studio/document/drag/VQDragToken.h"

class VQCAsset;
class VQPresentationLayout;
class VQPresentationSection;

namespace VQDragPayloads {

// The formats' names (the same the shell registers with the toolkit).
constexpr std::string_view kThemeAssetFormat = "VQThemeAssetClipboardFormat";
constexpr std::string_view kSectionFormat = "VQPresentationSectionClipboardFormat";
constexpr std::string_view kLayoutFormat = "VQPresentationLayoutClipboardFormat";

// The payload of a drag: keep it until the drag has ended.
std::unique_ptr<VQDragTokenEntry> OfferThemeAsset(VQCAsset* asset);
std::unique_ptr<VQDragTokenEntry> OfferSection(VQPresentationSection* section);
std::unique_ptr<VQDragTokenEntry> OfferLayout(VQPresentationLayout* layout);

VQCAsset* ReadThemeAsset(const void* data, size_t size);
VQPresentationSection* ReadSection(const void* data, size_t size);
VQPresentationLayout* ReadLayout(const void* data, size_t size);

}  // namespace VQDragPayloads

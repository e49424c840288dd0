#pragma once
// "Export Asset" of the asset list: the picture of an image asset (the bitmap definition
// of its symbol name in the theme's dictionary) saved as a PNG file.

#include <string>

class VQCAsset;

namespace VQThemeAssetImageExport {

// Whether the asset has a bitmap to export.
bool HasBitmap(const VQCAsset& asset);
// Writes the picture to path (a new file renamed over it when complete); false with
// error filled when the asset has no bitmap or the file could not be written.
bool Export(const VQCAsset& asset, const std::string& path, std::string& error);

}  // namespace VQThemeAssetImageExport

#pragma once
// The names of the Studio's clipboard formats; the windows that copy and paste each
// kind register their data under these names with the toolkit.

namespace VQStudioClipboardFormats {
inline constexpr const char* kThemeAsset = "VQThemeAssetClipboardFormat";
inline constexpr const char* kPresentationSection = "VQPresentationSectionClipboardFormat";
inline constexpr const char* kPresentationLayout = "VQPresentationLayoutClipboardFormat";
inline constexpr const char* kTextFieldBlock = "VQTextFieldBlockClipboardFormat";
inline constexpr const char* kElementLifetime = "VQElementLifetimeClipboardFormat";
}  // namespace VQStudioClipboardFormats

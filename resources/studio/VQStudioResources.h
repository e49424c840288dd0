#pragma once
// The Studio's own resources, made at build time from the descriptions here.

#include <cstdint>

#include "foundation/text/VQStringTable.h"

namespace VQStudioResources {
// Movies (type "SWF").
constexpr uint32_t kAboutMovie = 520;
constexpr uint32_t kSplashMovie = 522;
constexpr uint32_t kTitleMovie = 491;
constexpr uint32_t kCaptionMovie = 487;  // the ribbon's caption movie
inline constexpr const char16_t* kMovieType = u"SWF";
// The looks' brushed-steel picture (a PNG picture).
constexpr uint32_t kStainlessPicture = 452;
inline constexpr const char16_t* kPictureType = u"PNG";
// Pointers: PNG pictures whose magenta pixels are transparent.
constexpr uint32_t kHandCursor = 324, kOpenHandCursor = 326, kTextCursor = 339;
inline constexpr const char16_t* kCursorType = u"CURSOR";

const VQResourceModule* GetModule();
// Adds the module to the resource search list (once).
void Register();
}  // namespace VQStudioResources

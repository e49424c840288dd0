#pragma once
// The built-in movies the engine reads at start-up: the default fonts ("_sans", "_serif"
// and "_typewriter" as DefineFont3) and the support movie whose first shape is the
// content-bounds marker. They are made at build time by tools/vqbuiltins from the
// descriptions in resources/movies and compiled in as a resource module.

#include <cstdint>

#include "foundation/text/VQStringTable.h"

namespace VQBuiltinMovies {
constexpr uint32_t kDefaultFontsId = 155;
constexpr uint32_t kSupportShapesId = 376;
// The resource type of both.
inline constexpr const char16_t* kType = u"SWF";

// The module holding both movies.
const VQResourceModule* GetModule();
// Adds the module to the resource search list (once).
void Register();
}  // namespace VQBuiltinMovies

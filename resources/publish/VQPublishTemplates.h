#pragma once
// The player movie of published SWF files (resource 389): a version 8 movie of 800 x 600
// pixels (16000 x 12000 twips) at 30 frames per second with two frames, holding the
// classes the generated scene code builds on, the stub of the presentation definition and
// the script that shows the published scenes. Made at build time by swfbuild from
// resources/publish and compiled in as a resource module.

#include <cstdint>

#include "foundation/text/VQStringTable.h"

namespace VQPublishTemplates {

constexpr uint32_t kPlayerMovieId = 389;
inline constexpr const char16_t* kType = u"SWF";

// The module holding the player movie.
const VQResourceModule* GetModule();
// The player movie; never null.
const VQResourceData* FindPlayerMovie();

}  // namespace VQPublishTemplates

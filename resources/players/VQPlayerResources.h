#pragma once
// The players' own resources, made at build time from the descriptions here: the About
// box movie (315) and the pointer images (312 to 314); see
// players/view/VQPlayerResourceIds.h for the ids.

#include "foundation/text/VQStringTable.h"

namespace VQPlayerResources {
const VQResourceModule* GetModule();
// Adds the module to the resource search list (once).
void Register();
}  // namespace VQPlayerResources

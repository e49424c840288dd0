#pragma once
// The Designer's own resources: the support elements movie that every new theme design
// starts with (a compressed SWF 8 movie under the resource type "_______", seven
// underscores), compiled in from resources/designer.

#include <cstdint>

#include "foundation/text/VQStringTable.h"

namespace VQDesignerResources {
constexpr uint32_t kSupportElementsId = 390;
inline constexpr const char16_t* kType = u"_______";

const VQResourceModule* GetModule();
// Adds the module to the resource search list (once).
void Register();
}  // namespace VQDesignerResources

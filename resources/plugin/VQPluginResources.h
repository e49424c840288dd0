#pragma once
// The plug-in's own resources: the ActionScript class template of a new actor (UTF-8
// with a byte-order mark, CR LF breaks; "##class_name##" stands for the class name),
// compiled in from resources/plugin.

#include <cstdint>

#include "foundation/text/VQStringTable.h"

namespace VQPluginResources {
constexpr uint32_t kActorClassTemplateId = 509;
inline constexpr const char16_t* kType = u"_______";

const VQResourceModule* GetModule();
// Adds the module to the resource search list (once).
void Register();
}  // namespace VQPluginResources

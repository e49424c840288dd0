#pragma once
// What the analysis of content slots walks: the containers folder of a design element
// and the named nested clips of an actor instance, as paths below the instance.

#include <vector>

#include "foundation/text/VQString.h"

class VQCAsset;
class VQRenderActionMovieClipEx;

namespace VQContentSlots {
// The element's child folder of the content-containers type named "Content Containers",
// or null.
VQCAsset* ContainersFolder(const VQCAsset* element);
// The named leaf clips below the instance, depth first, each as its instance names from
// the instance down ("frame", "caption" for frame.caption). The instance itself is left
// out.
std::vector<std::vector<VQString>> NamedLeafPaths(VQRenderActionMovieClipEx* instance);
}  // namespace VQContentSlots

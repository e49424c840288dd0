/*
 * Supplies the two things the content container passes combine: the folder that holds an element's
 * containers and the name paths of an actor's leaf clips.
 */
#include "assets/content/VQContentSlots.h"

#include <algorithm>

#include "assets/core/VQAssetStrings.h"
#include "assets/core/VQCAsset.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"

VQCAsset* VQContentSlots::ContainersFolder(const VQCAsset* element) {
    VQCAsset* folder = element ? element->FindChildByName(VQAssetString(VQAssetText::kContentContainers)) : nullptr;
    // The name alone is not enough: a child of another type under that name gives null.
    return folder && folder->GetType() == VQAssetType::kContentContainersFolder ? folder : nullptr;
}

std::vector<std::vector<VQString>> VQContentSlots::NamedLeafPaths(VQRenderActionMovieClipEx* instance) {
    std::vector<std::vector<VQString>> paths;
    if (!instance) return paths;
    for (VQRenderActionMovieClipEx* leaf = VQRenderActionMovieClipEx::GetFirstNamedChild(instance);
         leaf && leaf != instance; leaf = VQRenderActionMovieClipEx::GetNextNamedChild(instance, leaf)) {
        std::vector<VQString> segments;
        const VQPlayerDisplayObject* at = leaf;
        for (; at && at != instance; at = at->GetParent()) segments.push_back(at->GetName());
        // A leaf whose parents never lead to the instance has no path below it and is skipped.
        if (at != instance) continue;
        // Names were gathered from the leaf upwards: "caption", "frame" becomes "frame",
        // "caption".
        std::reverse(segments.begin(), segments.end());
        paths.push_back(std::move(segments));
    }
    return paths;
}

/*
 * Decides which commands a thumbnail's menu offers and carries out the chosen one. Items and Run
 * use the same CanUpdate and CanRemove tests, so a greyed item also does nothing when run. Work on
 * the source goes to the caller's callbacks, while adding a category goes straight to
 * VQGalleryCommands.
 */
#include "studio/shell/panes/VQThumbnailMenu.h"

#include "assets/core/VQCAsset.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/source/VQCAssetSourceImage.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/source/VQCAssetSourceSound.h"
#include "assets/source/VQCAssetSourceVideo.h"
#include "studio/shell/panes/VQGalleryCommands.h"

bool VQThumbnailMenu::IsOffered(const VQCAsset* asset, bool paletteOffersMenus) {
    return asset && paletteOffersMenus && asset->GetTheme() && asset->GetSource();
}

// An asset without a source, or no asset, gives false, so Items can be built for null.
bool VQThumbnailMenu::CanUpdate(const VQCAsset* asset) {
    const VQCAssetSource* source = asset ? asset->GetSource() : nullptr;
    return source && source->IsOutdated();
}

bool VQThumbnailMenu::CanRemove(const VQCAsset* asset) {
    const VQCAssetSource* source = asset ? asset->GetSource() : nullptr;
    // A plain source (the program's own resources) stays: only imported files go.
    return source && (source->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceVideo)) ||
                      source->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceImage)) ||
                      source->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceBlob)) ||
                      source->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceSWF)) ||
                      source->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceSound)));
}

std::vector<VQThumbnailMenu::Item> VQThumbnailMenu::Items(const VQCAsset* asset) {
    return {
        {kUpdateAsset, VQString(u"Update Asset"), CanUpdate(asset)},
        {kRemoveAsset, VQString(u"Remove Asset"), CanRemove(asset)},
        {kSeparator, VQString(), false},
        {kAddCategory, VQString(u"Add Asset Category"), true},
        {kDeleteCategory, VQString(u"Delete Asset Category"), false},
    };
}

bool VQThumbnailMenu::Run(uint32_t command, VQCAsset* asset, const Actions& actions, VQChangeListener* muted) {
    if (!asset) return false;
    switch (command) {
    case kUpdateAsset:
        // An empty callback is checked too, since calling an empty std::function throws.
        if (!CanUpdate(asset) || !actions.updateSource) return false;
        actions.updateSource(asset->GetSource());
        return true;
    case kRemoveAsset:
        if (!CanRemove(asset) || !actions.removeSource) return false;
        actions.removeSource(asset->GetSource());
        return true;
    case kAddCategory: {
        // A new category beside the asset's own one.
        VQCAsset* category = asset->GetParent();
        // The asset's parent is its category and the grandparent is where the new one goes; if
        // either is absent nothing is added and the result is false.
        return category && category->GetParent() && VQGalleryCommands::AddCategory(category->GetParent(), muted);
    }
    default: return false;
    }
}

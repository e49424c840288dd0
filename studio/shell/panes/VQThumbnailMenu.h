#pragma once
// The menu of one thumbnail of the author's palette: "Update Asset" and "Remove Asset"
// act on the asset's source file, "Add Asset Category" adds a category beside the
// asset's one, and "Delete Asset Category" is shown but never offered here (the
// category menu removes categories). The items' states and what a choice does, without
// the window that shows the menu.

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/text/VQString.h"

class VQCAsset;
class VQCAssetSource;
class VQChangeListener;

class VQThumbnailMenu {
public:
    enum Command : uint32_t {
        kSeparator = 0,
        kUpdateAsset = 33314,
        kRemoveAsset = 33340,
        kAddCategory = 33270,
        kDeleteCategory = 33271,
    };
    struct Item {
        uint32_t command = kSeparator;
        VQString label;
        bool enabled = false;
    };
    // What the frame does with the asset's source; run after the menu has closed.
    struct Actions {
        std::function<void(VQCAssetSource*)> updateSource;
        std::function<void(VQCAssetSource*)> removeSource;
    };

    // Whether a right click on the asset's thumbnail shows this menu: only on a palette
    // that offers menus, for an asset of a theme that has a source.
    static bool IsOffered(const VQCAsset* asset, bool paletteOffersMenus);
    // The four items and the separator in the order shown, with their states.
    static std::vector<Item> Items(const VQCAsset* asset);
    // Runs the chosen command; false when it did nothing (a disabled item, no asset).
    static bool Run(uint32_t command, VQCAsset* asset, const Actions& actions, VQChangeListener* muted = nullptr);

    // Whether "Update Asset" is offered: the source's file changed since it was read.
    static bool CanUpdate(const VQCAsset* asset);
    // Whether "Remove Asset" is offered: a video, image, blob, SWF or sound source.
    static bool CanRemove(const VQCAsset* asset);
};

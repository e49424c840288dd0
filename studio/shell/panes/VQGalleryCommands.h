#pragma once
// What the gallery's palettes do to the theme's asset folders: add a category, rename
// one, remove an empty one, move an asset into another category. Each is one undo step
// described by its string-table text; the pane that runs it passes its own listener so
// that it is not told of its own edit in the middle of it.

#include <cstdint>
#include <vector>

#include "foundation/text/VQString.h"

class VQCAsset;
class VQChangeListener;

namespace VQGalleryCommands {

// A new folder "New Asset Folder" of the parent's type in the parent, flagged as the
// theme's own media folders are (bits 0 and 3); null when the parent already has a
// child of that name.
VQCAsset* AddCategory(VQCAsset* parent, VQChangeListener* muted = nullptr);

enum class RenameResult { kUnchanged, kRenamed, kNameTaken };
// Renames the category and puts it at its place among its siblings. A name equal to
// the current one changes nothing; a name a sibling has (case ignored, as the folder's
// lookups ignore it) is refused with message, and the category, its assets and its
// place stay as they were.
RenameResult RenameCategory(VQCAsset* category, const VQString& name, VQString& message,
                            VQChangeListener* muted = nullptr);

// Removes a category that holds no asset; false otherwise.
bool RemoveCategory(VQCAsset* category, VQChangeListener* muted = nullptr);
// Whether "Remove Asset Category" is offered for the category.
bool CanRemoveCategory(const VQCAsset* category);

// The category menu of a palette's tabs and page, in the order shown.
enum class CategoryCommand : uint32_t {
    kSeparator = 0,
    kImportAsset = 33307,
    kAddCategory = 33270,
    kRenameCategory = 33667,
    kRemoveCategory = 33271,
};
struct CategoryMenuItem {
    CategoryCommand command = CategoryCommand::kSeparator;
    VQString label;
    bool enabled = false;
};
// The items for a right click over tab (-1: none) while activeTab is active; category is
// the one under the click (null: none). Import and Rename act on the tab under the click
// and are offered only when it is the active one; Remove also needs an empty category;
// Add is always offered.
std::vector<CategoryMenuItem> CategoryMenuItems(int32_t tab, int32_t activeTab, const VQCAsset* category);

// Moves the asset into the category in one step ("Change Category From ... to ...");
// false when the asset already is there, has no parent, or the category refuses it.
bool MoveAsset(VQCAsset* asset, VQCAsset* category, VQChangeListener* muted = nullptr);

}  // namespace VQGalleryCommands

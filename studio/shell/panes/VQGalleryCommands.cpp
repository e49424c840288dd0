/*
 * Carries out the edits of the gallery's asset tree: adding, renaming and removing categories and
 * moving assets between them. Each edit first turns down what it cannot do, then opens an undo
 * transaction described by a pane string and makes the change within it, so a request refused by
 * these checks opens no transaction. The menu items are enabled by the same removal test that
 * RemoveCategory applies.
 */
#include "studio/shell/panes/VQGalleryCommands.h"

#include "assets/core/VQCAsset.h"
#include "assets/core/VQCAssetList.h"
#include "foundation/undo/VQUndoManager.h"
#include "studio/shell/panes/VQPaneStrings.h"

namespace VQGalleryCommands {

namespace {
constexpr uint32_t kMediaFolderFlags = 0x9;

VQString Formatted(uint32_t id, const VQString& first, const VQString& second) {
    VQString text;
    text.Format(VQPaneString(id).c_str(), first.c_str(), second.c_str());
    return text;
}
}  // namespace

// The folder takes its parent's type, and its name goes in as a string id rather than as text.
VQCAsset* AddCategory(VQCAsset* parent, VQChangeListener* muted) {
    if (!parent) return nullptr;
    VQRegisterPaneStrings();
    VQUndoTransaction transaction(VQPaneString(VQPaneText::kAddAssetFolder).c_str(), muted);
    VQCAsset* folder = parent->AddFolder(parent->GetType(), VQPaneText::kNewAssetFolder);
    if (folder) folder->AddFlags(kMediaFolderFlags);
    return folder;
}

RenameResult RenameCategory(VQCAsset* category, const VQString& name, VQString& message, VQChangeListener* muted) {
    message.Empty();
    if (!category || category->GetNameRef() == name) return RenameResult::kUnchanged;
    VQCAsset* parent = category->GetParent();
    if (parent) {
        VQCAsset* sibling = parent->FindChildByName(name);
        // Finding the category itself under the new name is no clash.
        if (sibling && sibling != category) {
            message.Format(VQPaneString(VQPaneText::kCategoryNameTaken).c_str(), name.c_str());
            return RenameResult::kNameTaken;
        }
    }
    // Built before SetName, because it quotes the old name.
    const VQString description = Formatted(VQPaneText::kChangeName, category->GetNameRef(), name);
    VQUndoTransaction transaction(description.c_str(), muted);
    // Held while its list moves it, so that no step can free it.
    category->AddRef();
    category->SetName(name.c_str());
    // Comes after SetName, so that the list places the category by its new name.
    if (parent && parent->GetChildren()) parent->GetChildren()->Resort(category);
    category->Release();
    return RenameResult::kRenamed;
}

// A category without a parent cannot be removed; RemoveCategory relies on this test when it calls
// through GetParent.
bool CanRemoveCategory(const VQCAsset* category) {
    return category && category->GetParent() && (!category->GetChildren() || category->GetChildren()->IsEmpty());
}

bool RemoveCategory(VQCAsset* category, VQChangeListener* muted) {
    if (!CanRemoveCategory(category)) return false;
    VQUndoTransaction transaction(VQPaneString(VQPaneText::kDeleteAssetFolder).c_str(), muted);
    return category->GetParent()->RemoveChild(category);
}

std::vector<CategoryMenuItem> CategoryMenuItems(int32_t tab, int32_t activeTab, const VQCAsset* category) {
    // Without the test for 0 or above, -1 for both tabs would count as a match. For tab 1 with tab
    // 0 active, adding is the one command enabled.
    const bool onActive = tab >= 0 && tab == activeTab;
    return {
        {CategoryCommand::kImportAsset, VQString(u"Import Asset"), onActive && category},
        {CategoryCommand::kSeparator, VQString(), false},
        {CategoryCommand::kAddCategory, VQString(u"Add Asset Category"), true},
        {CategoryCommand::kRenameCategory, VQString(u"Rename Category"), onActive && category},
        {CategoryCommand::kRemoveCategory, VQString(u"Remove Asset Category"), onActive && CanRemoveCategory(category)},
    };
}

bool MoveAsset(VQCAsset* asset, VQCAsset* category, VQChangeListener* muted) {
    // A move to the category the asset is already in ends here.
    if (!asset || !category || !asset->GetParent() || asset->GetParent() == category) return false;
    // Quotes the old parent's name, so it is built before MoveChild changes the parent.
    const VQString description =
        Formatted(VQPaneText::kChangeCategory, asset->GetParent()->GetNameRef(), category->GetNameRef());
    VQUndoTransaction transaction(description.c_str(), muted);
    return category->MoveChild(asset);
}

}  // namespace VQGalleryCommands

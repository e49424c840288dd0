/*
 * Flattens a theme's asset tree into the rows of a list and carries out the list's commands on it.
 * Whether a branch is open is a flag on the asset itself, so methods that change the tree or that
 * flag rebuild m_rows through Fill, after which earlier row numbers may be out of date. The
 * editing methods first ask the same predicates that enable commands and drops, then make their
 * change inside a named undo group.
 */
#include "designer/assets/VQThemeAssetListModel.h"

#include <algorithm>

#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQCAsset.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "assets/update/VQAssetSourceUpdate.h"
#include "designer/settings/VQDesignerStrings.h"
#include "designer/settings/VQDesignerUndoGroup.h"
#include "foundation/undo/VQUndoManager.h"

namespace {

int32_t DepthOf(const VQCAsset* asset) {
    int32_t depth = 0;
    for (const VQCAsset* parent = asset->GetParent(); parent; parent = parent->GetParent()) ++depth;
    return depth;
}

// A missing child list counts the same as an empty one.
bool HasChildren(const VQCAsset* asset) { return asset->GetChildren() && asset->GetChildren()->GetCount() > 0; }

bool IsActor(const VQCAsset* asset) { return asset->GetType() == VQAssetType::kDesignElement; }

// A range test, so it depends on the order of the VQAssetType values: a type placed between these
// two would count as media.
bool IsMedia(const VQCAsset* asset) {
    return asset->GetType() >= VQAssetType::kImage && asset->GetType() <= VQAssetType::kMovieClip;
}

bool IsSource(const VQCAsset* asset) { return VQDynamicCast<VQCAssetSource>(const_cast<VQCAsset*>(asset)) != nullptr; }

}  // namespace

// A null theme is accepted and leaves the list empty.
void VQThemeAssetListModel::SetTheme(VQCAssetTheme* theme) {
    VQRegisterDesignerStrings();
    m_theme = theme;
    Fill();
}

void VQThemeAssetListModel::Fill() {
    m_rows.clear();
    // The theme's own depth is subtracted from each row's, so the theme sits at depth 0 even if it
    // has parents.
    if (m_theme) AddRows(m_theme, DepthOf(m_theme), false, m_rows);
}

// Lists the whole tree, closed branches included, without touching m_rows or the expanded flags.
std::vector<VQThemeAssetListModel::Row> VQThemeAssetListModel::GetTree() const {
    std::vector<Row> rows;
    if (m_theme) AddRows(m_theme, DepthOf(m_theme), true, rows);
    return rows;
}

// Adds the asset, then its children in list order, so a parent's row comes directly before its
// subtree. With all set, closed branches are followed too, though their glyph still says
// collapsed.
void VQThemeAssetListModel::AddRows(VQCAsset* asset, int32_t rootDepth, bool all, std::vector<Row>& rows) const {
    const bool expanded = asset->GetFlags() & kFlagExpanded;
    const bool outdated = !asset->IsSourceCurrent();
    // An asset behind its source gets its type's image number plus a fixed offset. A childless
    // asset has no glyph, even with the expanded flag set.
    Row row{asset, DepthOf(asset) - rootDepth, asset->GetType() + (outdated ? kOutdatedImageOffset : 0),
            !HasChildren(asset) ? Glyph::none
            : expanded          ? Glyph::expanded
                                : Glyph::collapsed};
    rows.push_back(row);
    if ((!expanded && !all) || !HasChildren(asset)) return;
    for (VQUndoObject* child : *asset->GetChildren()) AddRows(static_cast<VQCAsset*>(child), rootDepth, all, rows);
}

// Gives -1 also for an asset that is in the theme but hidden in a closed branch.
int32_t VQThemeAssetListModel::FindRow(const VQCAsset* asset) const {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].asset == asset) return int32_t(i);
    return -1;
}

bool VQThemeAssetListModel::Toggle(int32_t row) {
    if (row < 0 || size_t(row) >= m_rows.size() || m_rows[size_t(row)].glyph == Glyph::none) return false;
    // Taken out of the row first, because Fill clears the rows.
    VQCAsset* asset = m_rows[size_t(row)].asset;
    asset->SetFlags(asset->GetFlags() ^ kFlagExpanded);
    Fill();
    return true;
}

// Opens each ancestor of a hidden asset, but not the asset itself, and returns its row. An asset
// that already has a row changes nothing, and one outside the theme still ends with -1.
int32_t VQThemeAssetListModel::Reveal(VQCAsset* asset) {
    if (!asset) return -1;
    int32_t row = FindRow(asset);
    if (row >= 0) return row;
    for (VQCAsset* parent = asset->GetParent(); parent; parent = parent->GetParent()) parent->AddFlags(kFlagExpanded);
    Fill();
    return FindRow(asset);
}

bool VQThemeAssetListModel::IsFolder(const VQCAsset* asset) {
    return asset && asset->GetType() >= VQAssetType::kFolder && asset->GetType() <= VQAssetType::kSequenceActionsFolder;
}

// The flag word's bit 3 also marks assets made from a definition: only a folder that
// carries it is a category of the author's.
bool VQThemeAssetListModel::IsUserCategory(const VQCAsset* asset) {
    return IsFolder(asset) && (asset->GetFlags() & kFlagUserCategory);
}

bool VQThemeAssetListModel::HasContextMenu(const VQCAsset* asset) {
    if (!asset) return false;
    return IsUserCategory(asset) || (IsFolder(asset) && (asset->GetFlags() & kFlagHoldsCategories)) ||
           asset->GetType() == VQAssetType::kSource;
}

bool VQThemeAssetListModel::IsCommandEnabled(uint32_t command, const VQCAsset* asset) {
    // The two commands for the whole theme need no selected asset, so they are answered before the
    // null check.
    switch (command) {
    case kUpdateObsoleteAssets:
    case kUpdateAllAssets: return true;
    default: break;
    }
    if (!asset) return false;
    switch (command) {
    case kUpdateAsset: return asset->GetSource() != nullptr && !asset->IsSourceCurrent();
    case kRenameAsset: return IsUserCategory(asset);
    case kRemoveAsset: return asset->GetType() == VQAssetType::kSource && IsSource(asset);
    // A category of the author's is refused as the parent, so this command does not nest one
    // category in another.
    case kAddCategory: return IsFolder(asset) && (asset->GetFlags() & kFlagHoldsCategories) && !IsUserCategory(asset);
    case kDeleteCategory:
        return IsUserCategory(asset) &&
               (asset->GetType() == VQAssetType::kFolder || asset->GetType() == VQAssetType::kActorsFolder) &&
               !HasChildren(asset);
    case kExportAsset: return asset->GetType() == VQAssetType::kImage;
    default: return false;
    }
}

bool VQThemeAssetListModel::CanDrag(const std::vector<VQCAsset*>& selection) {
    // Needed because all_of is true for an empty range.
    if (selection.empty()) return false;
    const bool actors = std::all_of(selection.begin(), selection.end(), IsActor);
    const bool media = std::all_of(selection.begin(), selection.end(), IsMedia);
    return actors || media;
}

// CanDrag has shown the selection to be all actors or all media, so its first asset decides for
// the rest. Actors need an actors folder inside another. Media need a folder inside a folder, or a
// target directly under the imported media folder.
bool VQThemeAssetListModel::IsDropTarget(const std::vector<VQCAsset*>& selection, const VQCAsset* target) {
    if (!target || !CanDrag(selection)) return false;
    const VQCAsset* parent = target->GetParent();
    if (!parent) return false;
    if (IsActor(selection.front()))
        return target->GetType() == VQAssetType::kActorsFolder && parent->GetType() == VQAssetType::kActorsFolder;
    return (target->GetType() == VQAssetType::kFolder && parent->GetType() == VQAssetType::kFolder) ||
           parent->GetType() == VQAssetType::kImportedMediaFolder;
}

VQCAsset* VQThemeAssetListModel::AddCategory(VQCAsset* folder) {
    if (!IsCommandEnabled(kAddCategory, folder)) return nullptr;
    // "New Asset Folder", else the first of "New Asset Folder 2", "... 3" that is free.
    const VQString base = VQDesignerString(VQDesignerText::kNewAssetFolder);
    VQString name = base;
    for (int32_t number = 2; folder->FindChildByName(name); ++number) name.Format(u"%s %d", base.c_str(), number);
    VQCAsset* added = VQInUndoGroup(VQDesignerString(VQDesignerText::kAddAssetFolder), [&] {
        // The category takes its parent folder's type, which is what lets IsDropTarget match a
        // folder inside a folder of the same type. The flag added next makes it pass
        // IsUserCategory, and so open to renaming and deleting.
        VQCAsset* category = folder->AddFolder(folder->GetType(), name);
        if (category) category->AddFlags(kFlagExpanded | kFlagUserCategory);
        return category;
    });
    Fill();
    return added;
}

// Only an empty category passes the command check, so no assets are removed along with it.
bool VQThemeAssetListModel::DeleteCategory(VQCAsset* category) {
    if (!IsCommandEnabled(kDeleteCategory, category) || !category->GetParent()) return false;
    const bool removed = VQInUndoGroup(VQDesignerString(VQDesignerText::kDeleteAssetFolder),
                                       [&] { return category->GetParent()->RemoveChild(category); });
    Fill();
    return removed;
}

bool VQThemeAssetListModel::Rename(VQCAsset* category, const VQString& text, VQString* refusal) {
    if (refusal) refusal->Empty();
    // Compare heeds case, so "logo" to "Logo" counts as a change. These refusals leave the refusal
    // text empty; only a taken name fills it.
    if (!CanRename(category) || text.IsEmpty() || text.Compare(category->GetName().c_str()) == 0) return false;
    VQCAsset* parent = category->GetParent();
    // Siblings' names differ ignoring case (the parent would refuse it back, and the
    // category would belong to none); a change of case only is the category's own name.
    if (VQCAsset* sibling = parent ? parent->FindChildByName(text) : nullptr; sibling && sibling != category) {
        if (refusal) refusal->Format(VQDesignerString(VQDesignerText::kCategoryNameTaken).c_str(), text.c_str());
        return false;
    }
    VQString description;
    // Built before SetName, while the category still has its old name to quote.
    description.Format(VQDesignerString(VQDesignerText::kChangeName).c_str(), category->GetName().c_str(),
                       text.c_str());
    VQInUndoGroup(description, [&] {
        category->SetName(text.c_str());
        // Back into its parent's list at its place by name.
        if (parent) {
            // Holds the category through the gap between leaving the parent's list and joining it
            // again, when the list's own reference may be gone. Release gives this one back.
            category->AddRef();
            parent->RemoveChild(category);
            parent->AddChild(category, true);
            category->Release();
        }
        return true;
    });
    Fill();
    return true;
}

bool VQThemeAssetListModel::Drop(const std::vector<VQCAsset*>& selection, VQCAsset* target, VQString* refusal) {
    if (refusal) refusal->Empty();
    if (!IsDropTarget(selection, target)) return false;
    // An asset of a moved one's name in the target (or moved with it) refuses the whole
    // drop: nothing moves.
    for (size_t i = 0; i < selection.size(); ++i) {
        VQCAsset* asset = selection[i];
        // An asset already in the target would find its own name there and refuse the drop.
        if (asset->GetParent() == target) continue;
        // Looks back over the assets before this one: "Logo" and "LOGO" from two folders clash
        // when the second is reached, even if the target holds neither.
        const bool movedTwice =
            std::any_of(selection.begin(), selection.begin() + std::ptrdiff_t(i), [&](VQCAsset* other) {
                return other != asset && other->GetParent() != target &&
                       other->GetName().CompareNoCase(asset->GetName().c_str()) == 0;
            });
        if (movedTwice || target->FindChildByName(asset->GetName())) {
            if (refusal)
                refusal->Format(VQDesignerString(VQDesignerText::kCategoryHoldsName).c_str(), target->GetName().c_str(),
                                asset->GetName().c_str());
            return false;
        }
    }
    VQString description;
    // Names the category of the first asset only, and is built before the move changes its parent.
    description.Format(VQDesignerString(VQDesignerText::kChangeCategory).c_str(),
                       selection.front()->GetParent() ? selection.front()->GetParent()->GetName().c_str() : u"",
                       target->GetName().c_str());
    const bool moved = VQInUndoGroup(description, [&] {
        bool any = false;
        // MoveChild stands before the ||, so it runs for each asset even after one has moved.
        for (VQCAsset* asset : selection) any = target->MoveChild(asset, true) || any;
        return any;
    });
    Fill();
    return moved;
}

bool VQThemeAssetListModel::UpdateAll(bool force) {
    if (!m_theme) return false;
    const bool updated = VQAssetSourceUpdate::UpdateAllSources(*m_theme, force);
    // Rows are rebuilt only when the update reports a change.
    if (updated) Fill();
    return updated;
}

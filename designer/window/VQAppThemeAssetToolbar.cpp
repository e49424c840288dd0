/*
 * Shows a theme's assets as a tree below a preview and carries out the tree's commands, drags and
 * renames. The model supplies the rows; Refill keeps them in m_rows and hands the tree the same
 * rows in the same order, so a row number from the tree is an index into m_rows. Handlers turn row
 * numbers into assets, let the model or the update functions change the theme, and then refill.
 * Changes the theme itself announces arrive in OnChange, which posts one refill for later. A row
 * number therefore means something only until the next refill.
 */
#include "designer/window/VQAppThemeAssetToolbar.h"

#include <algorithm>

#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQCAsset.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "assets/update/VQAssetSourceUpdate.h"
#include "designer/assets/VQThemeAssetImageExport.h"
#include "designer/settings/VQDesignerStrings.h"
#include "platform/toolkit/VQToolkit.h"
#include "studio/shell/assetwindows/VQAppThemeAssetWindow.h"

namespace {

using Model = VQThemeAssetListModel;

std::string Text(uint32_t id) { return VQDesignerString(id).ToUtf8(); }

}  // namespace

VQAppThemeAssetToolbar::VQAppThemeAssetToolbar(VQToolkitDockFrame& dock, int32_t width, int32_t height,
                                               const std::array<int32_t, 3>& columnWidths)
    : m_dock(dock),
      m_pane(dock.AddPane(VQToolkitDockPaneLayout{.name = kPaneName,
                                                  .caption = Text(VQDesignerText::kThemeAssets),
                                                  .side = VQToolkitDockSide::left,
                                                  .width = width,
                                                  .height = height,
                                                  .row = 2})) {
    VQToolkitTreeList::Handlers handlers;
    handlers.opened = [this](int32_t row, bool open) {
        VQCAsset* asset = m_rows[size_t(row)].asset;
        // The open state is kept in the asset's flags, not in the row, because every refill makes
        // the rows anew.
        asset->SetFlags(open ? asset->GetFlags() | Model::kFlagExpanded : asset->GetFlags() & ~Model::kFlagExpanded);
    };
    handlers.menu = [this](int32_t row) { return MenuOf(row); };
    handlers.selected = [this](const std::vector<int32_t>& rows) { ShowInPreview(rows); };
    handlers.canDrag = [this](const std::vector<int32_t>& rows) { return Model::CanDrag(AssetsOf(rows)); };
    handlers.canDrop = [this](const std::vector<int32_t>& rows, int32_t target) {
        return Model::IsDropTarget(AssetsOf(rows), m_rows[size_t(target)].asset);
    };
    handlers.dropped = [this](const std::vector<int32_t>& rows, int32_t target) {
        // The cast turns a negative target into a huge number, so this one comparison rejects both
        // -1 and a row past the end.
        if (size_t(target) >= m_rows.size()) return;
        VQCAsset* category = m_rows[size_t(target)].asset;
        VQString refusal;
        // After a drop the receiving category is selected, not the dragged assets. A refused drop
        // changes no rows and speaks up only if the model gave a reason.
        if (m_model.Drop(AssetsOf(rows), category, &refusal)) RefillAndSelect(category);
        else if (!refusal.IsEmpty()) ShowMessage(refusal);
    };
    int32_t w = 0, h = 0;
    m_pane.GetClientSize(w, h);
    // Both rectangles are provisional; the Layout call at the end of the constructor divides the
    // real height.
    m_preview = std::make_unique<VQAppThemeAssetWindow>(m_pane, VQToolkitRect{0, 0, std::max(1, w), kPreviewHeight});
    m_tree = std::make_unique<VQToolkitTreeList>(
        m_pane, VQToolkitRect{0, kPreviewHeight, std::max(1, w), std::max(1, h - kPreviewHeight)},
        std::vector<VQToolkitTreeList::Column>{{Text(VQDesignerText::kDisplayAssetName), columnWidths[0]},
                                               {Text(VQDesignerText::kUniqueAssetName), columnWidths[1]},
                                               {Text(VQDesignerText::kTypeColumn), columnWidths[2]}},
        std::move(handlers));
    m_pane.SetSizeHandler([this](int32_t width, int32_t height) { Layout(width, height); });
    Layout(w, h);
}

void VQAppThemeAssetToolbar::Layout(int32_t width, int32_t height) {
    // The preview keeps its height while the list has room; a short pane shares it.
    const int32_t previewHeight = std::min(kPreviewHeight, std::max(1, height / 2));
    // In a pane 100 high the preview gets at most 50 and the list the rest. At height 1 both are
    // held at 1, so neither gets an empty or negative size.
    if (m_preview) m_preview->Resize({0, 0, std::max(1, width), previewHeight});
    if (m_tree) m_tree->SetRect({0, previewHeight, std::max(1, width), std::max(1, height - previewHeight)});
}

// Rows outside the present list are dropped without notice, so the result can be shorter than the
// input.
std::vector<VQCAsset*> VQAppThemeAssetToolbar::AssetsOf(const std::vector<int32_t>& rows) const {
    std::vector<VQCAsset*> assets;
    for (const int32_t row : rows)
        if (row >= 0 && size_t(row) < m_rows.size()) assets.push_back(m_rows[size_t(row)].asset);
    return assets;
}

void VQAppThemeAssetToolbar::ShowInPreview(const std::vector<int32_t>& rows) {
    // One row shows its asset; none or several clear the preview.
    VQCAsset* asset = rows.size() == 1 ? AssetsOf(rows).front() : nullptr;
    // Remembered apart from the preview so that Refill can tell whether the asset is still in the
    // tree.
    m_previewAsset = asset;
    if (m_preview) m_preview->SetAsset(asset);
    // The refill callback also runs on a mere change of selection, so what it does must not count
    // on new rows.
    if (m_refilled) m_refilled();
}

std::array<int32_t, 3> VQAppThemeAssetToolbar::GetColumnWidths() const {
    std::array<int32_t, 3> widths = {0, 0, 0};
    const std::vector<int32_t> shown = m_tree ? m_tree->GetColumnWidths() : std::vector<int32_t>();
    // Stops at the shorter of the two lists: columns the tree does not report stay 0, and so do
    // all three when there is no tree.
    for (size_t i = 0; i < widths.size() && i < shown.size(); ++i) widths[i] = shown[i];
    return widths;
}

// The asset is only compared by address, never read. If it has no row after the refill, nothing is
// selected.
void VQAppThemeAssetToolbar::RefillAndSelect(VQCAsset* asset) {
    Refill();
    // The row is found by its asset in the tree just made: no row of an earlier fill is
    // kept.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].asset == asset && m_tree) m_tree->Select(int32_t(i));
}

void VQAppThemeAssetToolbar::ShowMessage(const VQString& text) {
    // A handler set in m_showMessage takes the place of the message box.
    if (m_showMessage) m_showMessage(text.ToUtf8());
    else VQToolkitMessageBox(nullptr, text.ToUtf8(), Text(VQDesignerText::kThemeAssets), VQToolkitMessageKind::error);
}

void VQAppThemeAssetToolbar::AddCategory(VQCAsset* folder) {
    VQCAsset* added = m_model.AddCategory(folder);
    if (!added) return;
    // The new category's name is asked for at once; its row is selected once the dialog
    // is gone and the list made again (a refill the dialog's loop runs deletes the rows).
    added->AddRef();
    // Gives the new category its row before the rename dialog opens over the list.
    Refill();
    RenameCategory(added);
    // Gives back only the reference taken in this method; RenameCategory holds one of its own for
    // as long as it needs it.
    added->Release();
}

void VQAppThemeAssetToolbar::RenameCategory(VQCAsset* category) {
    if (!category || !Model::CanRename(category)) return;
    // Held through the dialog's loop, which runs the program's posted work.
    category->AddRef();
    enum : int32_t { kNameEdit = 1, kOk, kCancel };
    VQToolkitDialog dialog(&m_pane, "Rename Asset", 320, 84, true);
    dialog.AddEdit(kNameEdit, category->GetName().ToUtf8(), {10, 10, 300, 24});
    dialog.AddButton(kOk, "OK", {140, 46, 80, 28}, true);
    dialog.AddButton(kCancel, "Cancel", {230, 46, 80, 28});
    // Enter in the name field counts as OK. The dialog ends with 1 to accept and 0 for Cancel, and
    // only 1 leads to a rename.
    dialog.SetCommandHandler([&dialog](int32_t id, int32_t code) {
        if (code == VQToolkitNotify::kClicked && (id == kOk || id == kCancel)) dialog.EndModal(id == kOk ? 1 : 0);
        else if (id == kNameEdit && code == VQToolkitNotify::kEnter) dialog.EndModal(1);
    });
    dialog.SetFocus(kNameEdit);
    dialog.SelectAll(kNameEdit);
    const bool accepted = dialog.ShowModal(0) == 1;
    // An empty or unchanged name keeps the old one; a sibling's is refused and said.
    VQString refusal;
    if (accepted) m_model.Rename(category, VQString::FromUtf8(dialog.GetText(kNameEdit)), &refusal);
    // Runs after Cancel as well, since a refill during the dialog's loop may have remade the rows
    // and lost the selection.
    RefillAndSelect(category);
    if (!refusal.IsEmpty()) ShowMessage(refusal);
    // Released last, because the refill above still looks for the category by its address.
    category->Release();
}

void VQAppThemeAssetToolbar::ExportImage(VQCAsset* asset) {
    if (!asset || !VQThemeAssetImageExport::HasBitmap(*asset)) return;
    std::string path = asset->GetName().ToUtf8();
    if (!VQToolkitChooseSaveFile(nullptr, "Export Asset", "Portable Network Graphics Files (*.png)|*.png", path))
        return;
    // The dot is looked for only after the last slash, so "/home/a.b/Logo" becomes
    // "/home/a.b/Logo.png" while "Logo.v2" is left alone. Without a slash find_last_of returns
    // npos, and adding 1 wraps to 0, which searches the whole path.
    if (path.find('.', path.find_last_of('/') + 1) == std::string::npos) path += ".png";
    std::string error;
    if (!VQThemeAssetImageExport::Export(*asset, path, error))
        VQToolkitMessageBox(nullptr, error, "Export Asset", VQToolkitMessageKind::error);
}

VQAppThemeAssetToolbar::~VQAppThemeAssetToolbar() {
    // Ends the listening first, while the tree and the preview still exist: the call refills both
    // with nothing, and the theme no longer holds a pointer to this object.
    SetThemeAsset(nullptr);
    m_tree.reset();
    m_preview.reset();
}

void VQAppThemeAssetToolbar::SetThemeAsset(VQCAssetTheme* theme) {
    // Setting the same theme again must stop here, or this object would be added as a listener
    // twice.
    if (m_model.GetTheme() == theme) return;
    // The old theme is reached through the model, so the listener has to be taken off before the
    // model is given the new one.
    if (m_model.GetTheme()) m_model.GetTheme()->RemoveListener(this);
    m_model.SetTheme(theme);
    if (theme) theme->AddListener(this);
    // Cleared before the refill, since the previewed asset belongs to the theme being left.
    m_previewAsset = nullptr;
    if (m_preview) {
        m_preview->SetAsset(nullptr);
        m_preview->SetTheme(theme);
    }
    Refill();
}

void VQAppThemeAssetToolbar::Refill() {
    // A refill posted before this one has nothing left to do.
    m_refillPosted = false;
    m_rows = m_model.GetTree();
    // The previewed asset may be gone with the change.
    if (m_previewAsset && std::none_of(m_rows.begin(), m_rows.end(),
                                       [this](const Model::Row& row) { return row.asset == m_previewAsset; })) {
        // The search compared addresses only; the asset may already be deleted, so it is not read
        // here either.
        m_previewAsset = nullptr;
        if (m_preview) m_preview->SetAsset(nullptr);
    }
    std::vector<VQToolkitTreeList::Row> rows;
    // Holds the index of the latest row at each depth. For indents 0, 1, 2, 1 the parents are -1,
    // 0, 1 and 0: the fourth row shrinks the list to two entries, which forgets the closed depth
    // 2, and finds row 0 at depth 0.
    std::vector<int32_t> lastAtDepth;
    for (const Model::Row& row : m_rows) {
        // The parent is the last row one level up.
        lastAtDepth.resize(size_t(row.indent) + 1, -1);
        VQToolkitTreeList::Row shown;
        // A row whose indent skips a level finds the -1 that resize filled in and is shown at the
        // top level.
        shown.parent = row.indent > 0 ? lastAtDepth[size_t(row.indent) - 1] : -1;
        shown.texts = {row.asset->GetName().ToUtf8(), row.asset->GetSymbolName().ToUtf8(),
                       row.asset->GetKindText().ToUtf8()};
        shown.open = row.glyph == Model::Glyph::expanded;
        // Must come before push_back, while the size still equals this row's own index.
        lastAtDepth[size_t(row.indent)] = int32_t(rows.size());
        rows.push_back(std::move(shown));
    }
    if (m_tree) m_tree->SetRows(rows);
    if (m_refilled) m_refilled();
}

void VQAppThemeAssetToolbar::OnChange(VQChangeObject*, int code, void*) {
    if (code != VQAssetChange::kBelowTheme && code != VQAssetChange::kSourceUpdateEnd &&
        code != VQAssetChange::kChildChanged)
        return;
    // A burst of changes posts a single refill; later ones find the flag set and return.
    if (m_refillPosted) return;
    m_refillPosted = true;
    // The rows are rebuilt from the posted call rather than inside the notification, when the
    // theme may be in the middle of its change.
    m_pane.CallAfter([this] {
        // A direct Refill in the meantime has cleared the flag, and the posted call then does
        // nothing.
        if (m_refillPosted) Refill();
    });
}

std::vector<VQToolkitTreeList::MenuItem> VQAppThemeAssetToolbar::MenuOf(int32_t row) {
    VQCAsset* asset = m_rows[size_t(row)].asset;
    // An asset outside the model's menu rules still gets the menu if it has a bitmap, so that it
    // can be exported.
    if (!Model::HasContextMenu(asset) && !VQThemeAssetImageExport::HasBitmap(*asset)) return {};
    // Whether an item is enabled is settled when the menu is built, not when it is chosen.
    auto item = [&](const char* label, uint32_t command, std::function<void()> run) {
        return VQToolkitTreeList::MenuItem{label, Model::IsCommandEnabled(command, asset), std::move(run)};
    };
    // The actions capture the asset instead of the row number, which a refill could give to
    // another asset.
    return {
        item("Update Asset", Model::kUpdateAsset,
             [this, asset] {
                 if (m_model.GetTheme()) VQAssetSourceUpdate::UpdateAssetFromSource(false, asset, *m_model.GetTheme());
                 Refill();
             }),
        item("Update All Obsolete Assets", Model::kUpdateObsoleteAssets,
             [this] {
                 // The argument is all that separates the two commands: false updates the obsolete
                 // assets, true all of them.
                 m_model.UpdateAll(false);
                 Refill();
             }),
        item("Update All Assets", Model::kUpdateAllAssets,
             [this] {
                 m_model.UpdateAll(true);
                 Refill();
             }),
        item("Remove Asset", Model::kRemoveAsset,
             [this, asset] {
                 // The cast gives null for an asset that is no source; nothing is removed then,
                 // though the list is still refilled.
                 auto* source = VQDynamicCast<VQCAssetSource>(asset);
                 if (source && m_model.GetTheme()) VQAssetSourceUpdate::RemoveSource(*m_model.GetTheme(), source);
                 Refill();
             }),
        item("Rename Asset", Model::kRenameAsset, [this, asset] { RenameCategory(asset); }),
        item("Add Asset Category", Model::kAddCategory, [this, asset] { AddCategory(asset); }),
        item("Delete Asset Category", Model::kDeleteCategory,
             [this, asset] {
                 m_model.DeleteCategory(asset);
                 Refill();
             }),
        item("Export Asset", Model::kExportAsset, [this, asset] { ExportImage(asset); }),
    };
}

void VQAppThemeAssetToolbar::Toggle() {
    m_dock.ShowPane(kPaneName, !m_dock.IsPaneShown(kPaneName));
    m_dock.Update();
}

bool VQAppThemeAssetToolbar::IsShown() const { return m_dock.IsPaneShown(kPaneName); }

void VQAppThemeAssetToolbar::WriteState(std::ostream& out) const {
    out << "assets-shown " << (IsShown() ? 1 : 0) << "\n"
        << "assets-rows " << m_rows.size() << "\n";
    out << "asset-preview " << (m_previewAsset ? m_previewAsset->GetName().ToUtf8() : std::string("-")) << "\n";
    // Where the rows of folders and pictures are, as the window tests click them (spaces
    // in names become "_").
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const VQCAsset* asset = m_rows[i].asset;
        VQToolkitRect rect;
        // The order of the tests matters: the rectangle is asked for last, once the tree is known
        // to exist, and rows without one on screen are left out.
        if (!(Model::IsFolder(asset) || asset->GetType() == VQAssetType::kImage) || !m_tree ||
            !m_tree->GetRowScreenRect(int32_t(i), rect))
            continue;
        std::string name = asset->GetName().ToUtf8();
        std::replace(name.begin(), name.end(), ' ', '_');
        // The point lies at most 40 pixels in from the left edge and halfway down. A row at 100,
        // 50 of size 300 x 20 gives 140, 60; one only 50 wide gives 125 across.
        out << "asset-row-" << name << " " << rect.x + std::min(rect.width / 2, 40) << " " << rect.y + rect.height / 2
            << "\n";
    }
    // Unlike the positions above, these lines cover every design element in the list, on screen or
    // not.
    for (const Model::Row& row : m_rows)
        if (row.asset->GetType() == VQAssetType::kDesignElement)
            out << "asset-actor-" << row.asset->GetSymbolName().ToUtf8() << " "
                << row.asset->GetParent()->GetName().ToUtf8() << "\n";
    WriteActorRowsAndSelection(out);
}

void VQAppThemeAssetToolbar::WriteActorRowsAndSelection(std::ostream& out) const {
    // Without a tree neither the actor rows nor the two selection lines are written.
    if (!m_tree) return;
    // The shown actors' rows by symbol name, as the drag test presses them.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const VQCAsset* asset = m_rows[i].asset;
        VQToolkitRect rect;
        if (asset->GetType() == VQAssetType::kDesignElement && m_tree->GetRowScreenRect(int32_t(i), rect))
            out << "asset-actor-row-" << asset->GetSymbolName().ToUtf8() << " " << rect.x + std::min(rect.width / 2, 40)
                << " " << rect.y + rect.height / 2 << "\n";
    }
    out << "asset-selection";
    // Selected numbers past the end of m_rows are skipped, here and in the second loop.
    for (const int32_t row : m_tree->GetSelections())
        if (size_t(row) < m_rows.size()) out << " " << m_rows[size_t(row)].asset->GetSymbolName().ToUtf8();
    out << "\n";
    // The same by display name (categories have no symbol name), "|" between them.
    out << "asset-selected ";
    // Empty before the first name and "|" after it, so two selected categories read "Logos|Sounds"
    // with no separator at either end.
    const char* between = "";
    for (const int32_t row : m_tree->GetSelections())
        if (size_t(row) < m_rows.size()) {
            out << between << m_rows[size_t(row)].asset->GetName().ToUtf8();
            between = "|";
        }
    out << "\n";
}

#include "designer/window/VQAppThemeAssetToolbar.h"

#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQCAsset.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "assets/update/VQAssetSourceUpdate.h"
#include "designer/settings/VQDesignerStrings.h"

namespace {

using Model = VQThemeAssetListModel;

std::string Text(uint32_t id) { return VQDesignerString(id).ToUtf8(); }

}  // namespace

VQAppThemeAssetToolbar::VQAppThemeAssetToolbar(VQToolkitDockFrame& dock, int32_t width, int32_t height)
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
        asset->SetFlags(open ? asset->GetFlags() | Model::kFlagExpanded : asset->GetFlags() & ~Model::kFlagExpanded);
    };
    handlers.menu = [this](int32_t row) { return MenuOf(row); };
    int32_t w = 0, h = 0;
    m_pane.GetClientSize(w, h);
    m_tree = std::make_unique<VQToolkitTreeList>(
        m_pane, VQToolkitRect{0, 0, std::max(1, w), std::max(1, h)},
        std::vector<VQToolkitTreeList::Column>{{Text(VQDesignerText::kDisplayAssetName), 200},
                                               {Text(VQDesignerText::kUniqueAssetName), 200},
                                               {Text(VQDesignerText::kTypeColumn), 100}},
        std::move(handlers));
    m_pane.SetSizeHandler([this](int32_t width, int32_t height) {
        if (m_tree) m_tree->SetRect({0, 0, std::max(1, width), std::max(1, height)});
    });
}

VQAppThemeAssetToolbar::~VQAppThemeAssetToolbar() {
    SetThemeAsset(nullptr);
    m_tree.reset();
}

void VQAppThemeAssetToolbar::SetThemeAsset(VQCAssetTheme* theme) {
    if (m_model.GetTheme() == theme) return;
    if (m_model.GetTheme()) m_model.GetTheme()->RemoveListener(this);
    m_model.SetTheme(theme);
    if (theme) theme->AddListener(this);
    Refill();
}

void VQAppThemeAssetToolbar::Refill() {
    m_refillPosted = false;
    m_rows = m_model.GetTree();
    std::vector<VQToolkitTreeList::Row> rows;
    std::vector<int32_t> lastAtDepth;
    for (const Model::Row& row : m_rows) {
        // The parent is the last row one level up.
        lastAtDepth.resize(size_t(row.indent) + 1, -1);
        VQToolkitTreeList::Row shown;
        shown.parent = row.indent > 0 ? lastAtDepth[size_t(row.indent) - 1] : -1;
        shown.texts = {row.asset->GetName().ToUtf8(), row.asset->GetSymbolName().ToUtf8(),
                       row.asset->GetKindText().ToUtf8()};
        shown.open = row.glyph == Model::Glyph::expanded;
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
    if (m_refillPosted) return;
    m_refillPosted = true;
    m_pane.CallAfter([this] { Refill(); });
}

std::vector<VQToolkitTreeList::MenuItem> VQAppThemeAssetToolbar::MenuOf(int32_t row) {
    VQCAsset* asset = m_rows[size_t(row)].asset;
    if (!Model::HasContextMenu(asset)) return {};
    auto item = [&](const char* label, uint32_t command, std::function<void()> run) {
        return VQToolkitTreeList::MenuItem{label, Model::IsCommandEnabled(command, asset), std::move(run)};
    };
    return {
        item("Update Asset", Model::kUpdateAsset,
             [this, asset] {
                 if (m_model.GetTheme()) VQAssetSourceUpdate::UpdateAssetFromSource(false, asset, *m_model.GetTheme());
                 Refill();
             }),
        item("Update All Obsolete Assets", Model::kUpdateObsoleteAssets,
             [this] {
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
                 auto* source = VQDynamicCast<VQCAssetSource>(asset);
                 if (source && m_model.GetTheme()) VQAssetSourceUpdate::RemoveSource(*m_model.GetTheme(), source);
                 Refill();
             }),
        item("Add Asset Category", Model::kAddCategory,
             [this, asset] {
                 m_model.AddCategory(asset);
                 Refill();
             }),
        item("Delete Asset Category", Model::kDeleteCategory,
             [this, asset] {
                 m_model.DeleteCategory(asset);
                 Refill();
             }),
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
    for (const Model::Row& row : m_rows)
        if (row.asset->GetType() == VQAssetType::kDesignElement)
            out << "asset-actor-" << row.asset->GetSymbolName().ToUtf8() << " "
                << row.asset->GetParent()->GetName().ToUtf8() << "\n";
}

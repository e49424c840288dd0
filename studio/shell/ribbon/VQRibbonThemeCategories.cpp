/*
 * Keeps the ribbon's theme categories in step with the assets they are built from. Change notices
 * arrive with a sender, which is resolved to an asset and then to its ribbon view, the form the
 * builder works with. Assets with a category carry a mark pointing at it, and their handles are
 * remembered so that the marks can be cleared later. When an asset goes away, its categories must
 * be dropped before its view, and its context id is released last.
 */
#include "studio/shell/ribbon/VQRibbonThemeCategories.h"

#include <algorithm>

#include "assets/core/VQAssetHandles.h"
#include "assets/core/VQCAsset.h"
#include "assets/design/VQCAssetDesignElement.h"

namespace {

// Gives null both for no sender and for a sender that is not an asset; the handlers below then
// return without changing anything.
VQCAsset* AssetOf(VQChangeObject* sender) {
    return sender ? VQDynamicCast<VQCAsset>(static_cast<VQObject*>(sender)) : nullptr;
}

}  // namespace

VQRibbonThemeCategories::VQRibbonThemeCategories(VQRibbonModel& model, VQRibbonIdPools& pools,
                                                 VQFontListThread* fonts)
    : m_pools(pools), m_builder(model, pools, fonts) {}

// The assets may outlive the ribbon: none keeps a mark that names a category gone.
VQRibbonThemeCategories::~VQRibbonThemeCategories() { ClearMarks(); }

void VQRibbonThemeCategories::ClearMarks() {
    // Going by handle allows for assets that were destroyed since they were marked: the lookup
    // finds nothing and they are skipped.
    for (uint32_t handle : m_marked) {
        VQCAsset* asset = VQAssetHandles::Find(handle);
        if (!asset) continue;
        asset->SetRibbonElement(nullptr);
        if (auto* element = VQDynamicCast<VQCAssetDesignElement>(asset)) element->SetCustomCategoryElement(nullptr);
    }
    m_marked.clear();
}

void VQRibbonThemeCategories::ForgetAll() {
    ClearMarks();
    // The builder lets go of its categories while the views still exist. Only then are the views
    // dropped, and the context ids they held go back to the pool.
    m_builder.ForgetAll();
    m_pools.contexts.Release(m_assets.ForgetAll());
    Changed();
}

void VQRibbonThemeCategories::Changed() {
    if (m_changed) m_changed();
}

void VQRibbonThemeCategories::Mark(VQCAsset& asset) {
    // The handle is added once however often the asset's category is rebuilt.
    if (std::find(m_marked.begin(), m_marked.end(), asset.GetHandle()) == m_marked.end())
        m_marked.push_back(asset.GetHandle());
}

VQRibbonCategory* VQRibbonThemeCategories::GetActionsCategory(VQCAsset& designElement) {
    return m_builder.GetActionsCategory(m_assets.Get(designElement));
}

VQRibbonCategory* VQRibbonThemeCategories::GetCustomCategory(VQCAsset& asset) {
    return m_builder.GetCustomCategory(m_assets.Get(asset));
}

// A design element is answered with its actions category, any other asset with its own custom
// category.
VQRibbonCategory* VQRibbonThemeCategories::GetSelectionCategory(VQCAsset& asset) {
    if (VQDynamicCast<VQCAssetDesignElement>(&asset)) return GetActionsCategory(asset);
    return GetCustomCategory(asset);
}

std::vector<std::pair<int32_t, std::string>> VQRibbonThemeCategories::GetCustomActionButtons(VQCAsset& designElement) {
    std::vector<std::pair<int32_t, std::string>> buttons;
    const VQRibbonCategory* category =
        VQDynamicCast<VQCAssetDesignElement>(&designElement) ? GetActionsCategory(designElement) : nullptr;
    if (!category) return buttons;
    for (const auto& panel : category->panels)
        for (const VQRibbonElement& element : panel->elements)
            if (m_pools.customActions.Contains(element.id)) buttons.emplace_back(element.id, element.label);
    return buttons;
}

VQRibbonCategory* VQRibbonThemeCategories::OnDescriptionReplaced(VQChangeObject* sender) {
    VQCAsset* asset = AssetOf(sender);
    if (!asset) return nullptr;
    VQRibbonAsset& view = m_assets.Get(*asset);
    // Asked before the build, because afterwards the earlier state can no longer be told. With it,
    // a change is reported when a category appears, is replaced or disappears, but not when there
    // was none before and none after.
    const bool had = m_builder.GetCustomCategory(view) != nullptr;
    VQRibbonCategory* category = m_builder.BuildCustomActionCategory(view);
    // The mark tells the asset model that a cleared description and the asset's going
    // away concern the ribbon.
    asset->SetRibbonElement(category);
    if (category) Mark(*asset);
    if (had || category) Changed();
    return category;
}

VQRibbonCategory* VQRibbonThemeCategories::OnDesignElementRefreshed(VQChangeObject* sender) {
    auto* element = VQDynamicCast<VQCAssetDesignElement>(AssetOf(sender));
    if (!element) return nullptr;
    VQRibbonCategory* category = m_builder.RebuildActionsCategory(m_assets.Get(*element));
    // A null result is stored too, so the element does not keep pointing at a category from an
    // earlier build.
    element->SetCustomCategoryElement(category);
    if (category) Mark(*element);
    Changed();
    return category;
}

bool VQRibbonThemeCategories::OnAssetGoingAway(VQChangeObject* sender) {
    VQCAsset* asset = AssetOf(sender);
    if (!asset) return false;
    // Read first, since forgetting the view below discards the id that has to be released at the
    // end.
    const int32_t contextId = m_assets.GetContextId(*asset);
    VQRibbonAsset& view = m_assets.Get(*asset);
    const bool had = m_builder.GetActionsCategory(view) || m_builder.GetCustomCategory(view);
    m_builder.ForgetActionsCategory(view);
    m_builder.ForgetCustomCategory(view);
    asset->SetRibbonElement(nullptr);
    if (auto* element = VQDynamicCast<VQCAssetDesignElement>(asset)) element->SetCustomCategoryElement(nullptr);
    // The marks are already cleared above, so the handle is no longer needed for ClearMarks.
    std::erase(m_marked, asset->GetHandle());
    // What the ribbon kept for the asset goes with it; its context id is free again.
    m_assets.Forget(*asset);
    m_pools.contexts.Release(contextId);
    if (had) Changed();
    return had;
}

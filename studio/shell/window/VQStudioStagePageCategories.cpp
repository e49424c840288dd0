// The ribbon's categories and actions of what the stage selects: the theme's categories
// the ribbon keeps for its assets, shown and hidden by their context ids.
#include "studio/shell/ribbon/VQRibbonThemeCategories.h"
#include "studio/shell/window/VQStudioStagePageHost.h"

bool VQStudioStagePageHost::ShowAssetCategory(VQCAsset& asset, bool show) {
    VQRibbonThemeCategories* categories = m_themeCategories ? m_themeCategories() : nullptr;
    const VQRibbonCategory* category = categories ? categories->GetSelectionCategory(asset) : nullptr;
    if (!category) return false;
    ShowContextCategory(category->contextId, show);
    return true;
}

std::vector<std::pair<int32_t, std::string>> VQStudioStagePageHost::GetCustomActionButtons(VQCAsset& designElement) {
    VQRibbonThemeCategories* categories = m_themeCategories ? m_themeCategories() : nullptr;
    return categories ? categories->GetCustomActionButtons(designElement) : std::vector<std::pair<int32_t, std::string>>();
}

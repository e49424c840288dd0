// The frame's side of what the stage selects and edits: the theme's ribbon categories of
// its assets, shown and hidden by their context ids, and the aspect dialog.
#include "studio/shell/ribbon/VQRibbonThemeCategories.h"
#include "studio/shell/window/VQAppDialogEditAspect.h"
#include "studio/shell/window/VQStudioStagePageHost.h"

bool VQStudioStagePageHost::ShowAssetCategory(VQCAsset& asset, bool show) {
    VQRibbonThemeCategories* categories = m_themeCategories ? m_themeCategories() : nullptr;
    const VQRibbonCategory* category = categories ? categories->GetSelectionCategory(asset) : nullptr;
    if (!category || category->contextId <= 0) return false;
    ShowContextCategory(category->contextId, show);
    return true;
}

std::vector<std::pair<int32_t, std::string>> VQStudioStagePageHost::GetCustomActionButtons(VQCAsset& designElement) {
    VQRibbonThemeCategories* categories = m_themeCategories ? m_themeCategories() : nullptr;
    return categories ? categories->GetCustomActionButtons(designElement)
                      : std::vector<std::pair<int32_t, std::string>>();
}

bool VQStudioStagePageHost::EditAspect(std::string& name, int32_t& width, int32_t& height) {
    return VQAppDialogEditAspect::Edit(&m_frame, name, width, height);
}

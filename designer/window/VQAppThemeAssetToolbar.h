#pragma once
// The Designer's "Theme Assets" pane on the left of the theme-design frame: the whole
// asset tree of the theme under design as the toolkit's tree list (name, unique name,
// type), its rows opened and closed as the assets' expanded bit says, and the context
// menu of categories and sources (VQThemeAssetListModel decides what each row allows).

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "designer/assets/VQThemeAssetListModel.h"
#include "foundation/change/VQChangeListener.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "platform/toolkit/VQToolkitDocking.h"
#include "platform/toolkit/VQToolkitTreeList.h"

class VQCAssetTheme;

class VQAppThemeAssetToolbar : public VQChangeListener {
public:
    static constexpr const char* kPaneName = "themeAssets";

    VQAppThemeAssetToolbar(VQToolkitDockFrame& dock, int32_t width, int32_t height);
    ~VQAppThemeAssetToolbar() override;
    VQAppThemeAssetToolbar(const VQAppThemeAssetToolbar&) = delete;
    VQAppThemeAssetToolbar& operator=(const VQAppThemeAssetToolbar&) = delete;

    // The design's theme (null: the list is empty).
    void SetThemeAsset(VQCAssetTheme* theme);
    void Refill();
    // Told after each refill (the window tests' state follows).
    void SetRefilled(std::function<void()> refilled) { m_refilled = std::move(refilled); }
    void Toggle();
    bool IsShown() const;
    void WriteState(std::ostream& out) const;

    // The theme's changes below it refill the list, once the change is done.
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

private:
    std::vector<VQToolkitTreeList::MenuItem> MenuOf(int32_t row);

    VQToolkitDockFrame& m_dock;
    VQToolkitDialog& m_pane;
    VQThemeAssetListModel m_model;
    std::vector<VQThemeAssetListModel::Row> m_rows;
    std::unique_ptr<VQToolkitTreeList> m_tree;
    bool m_refillPosted = false;
    std::function<void()> m_refilled;
};

#pragma once
// The Designer's "Theme Assets" pane on the left of the theme-design frame: the preview
// of the selected asset (the Studio's theme asset window) above the whole asset tree of
// the theme under design as the toolkit's tree list (name, unique name, type), its rows
// opened and closed as the assets' expanded bit says, the context menu of categories,
// sources and pictures, categories renamed, and actors and media dragged between
// categories (VQThemeAssetListModel decides what each row allows).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "designer/assets/VQThemeAssetListModel.h"
#include "foundation/change/VQChangeListener.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "platform/toolkit/VQToolkitDocking.h"
#include "platform/toolkit/VQToolkitTreeList.h"

class VQAppThemeAssetWindow;
class VQCAsset;
class VQCAssetTheme;

class VQAppThemeAssetToolbar : public VQChangeListener {
public:
    static constexpr const char* kPaneName = "themeAssets";

    // The preview's height above the list.
    static constexpr int32_t kPreviewHeight = 150;

    // columnWidths: the list's three columns, as the settings keep them.
    VQAppThemeAssetToolbar(VQToolkitDockFrame& dock, int32_t width, int32_t height,
                           const std::array<int32_t, 3>& columnWidths);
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
    std::array<int32_t, 3> GetColumnWidths() const;
    // Asks for the category's new name and renames it (one undo step); the list shows it
    // selected. A sibling's name is refused with a message.
    void RenameCategory(VQCAsset* category);
    // How the pane tells the author why a change was refused (unset: a message box of
    // its own).
    void SetMessageHandler(std::function<void(const std::string&)> show) { m_showMessage = std::move(show); }
    // The asset shown in the preview (null: none).
    VQCAsset* GetPreviewAsset() const { return m_previewAsset; }
    void WriteState(std::ostream& out) const;

    // The theme's changes below it refill the list, once the change is done.
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

private:
    std::vector<VQToolkitTreeList::MenuItem> MenuOf(int32_t row);
    void WriteActorRowsAndSelection(std::ostream& out) const;
    std::vector<VQCAsset*> AssetsOf(const std::vector<int32_t>& rows) const;
    void Layout(int32_t width, int32_t height);
    void ShowInPreview(const std::vector<int32_t>& rows);
    void ExportImage(VQCAsset* asset);
    // Refills, then selects the asset's row.
    void RefillAndSelect(VQCAsset* asset);
    // "Add Asset Category": the new category under the folder, named at once.
    void AddCategory(VQCAsset* folder);
    void ShowMessage(const VQString& text);

    VQToolkitDockFrame& m_dock;
    VQToolkitDialog& m_pane;
    VQThemeAssetListModel m_model;
    std::vector<VQThemeAssetListModel::Row> m_rows;
    std::unique_ptr<VQAppThemeAssetWindow> m_preview;
    VQCAsset* m_previewAsset = nullptr;  // address only: the preview holds it
    std::unique_ptr<VQToolkitTreeList> m_tree;
    bool m_refillPosted = false;
    std::function<void()> m_refilled;
    std::function<void(const std::string&)> m_showMessage;
};

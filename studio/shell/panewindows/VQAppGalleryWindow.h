#pragma once
// VQAppGalleryWindow: the asset gallery in the frame's "Gallery" pane. Three buttons
// choose the palette shown ("Actors", "Theme Media", "Presentation Media"); a palette is
// a tab strip with one tab per category of its folder (the theme's actors, the theme's
// displayed media, the presentation library's displayed media) over one thumbnail page
// (VQAppPreviewPaletteWindow) of the active tab's category. The buttons sit left of the
// palette while the pane is wide and above it while it is tall (VQGalleryArrangement).
//
// The Presentation Media palette is the author's: it shows empty categories too, its
// tabs' menu adds, renames and removes categories, a thumbnail dragged onto one of its
// tabs moves there (one undo step), and files dropped on it from the desktop are
// imported into the category under them. Thumbnails of every palette can be dragged
// (the drag carries the asset's drag token, VQAssetDrag).
//
// Tabs are built again on the folders' list edits and when a category empties or gets
// its first asset without a tab, once per operation (posted to the loop).

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/change/VQChangeListener.h"
#include "platform/toolkit/VQToolkitControls.h"
#include "studio/shell/app/VQAppSlotContent.h"
#include "studio/shell/panes/VQGalleryArrangement.h"
#include "studio/shell/panes/VQPaneRebuild.h"

class VQAppGalleryTabStrip;
class VQAppPreviewPaletteWindow;
class VQAppThemeAssetWindow;
class VQCAsset;
class VQCAssetSource;
class VQCAssetTheme;
class VQStudioPaneHost;
class VQToolkitDialog;

class VQAppGalleryWindow : public VQAppSlotContent, private VQChangeListener, private VQToolkitDropClient {
public:
    enum PaletteIndex : int32_t { kActors = 0, kThemeMedia = 1, kPresentationMedia = 2, kPaletteCount = 3 };
    static constexpr int32_t kButtonIds[kPaletteCount] = {1, 2, 3};
    static constexpr int32_t kTabsId = 10, kPageId = 11;

    struct Services {
        // A message box over the frame.
        std::function<void(const std::string&)> showMessage;
        // Imports the files into the category, through the document's import.
        std::function<void(const std::vector<std::string>& paths, VQCAsset* category)> importFiles;
        // The palettes offered, from the first: the Designer's gallery has no
        // "Presentation Media" (2); the Studio's has all three.
        int32_t paletteCount = kPaletteCount;
        // Runs the import dialog for media into the category (the asset window's button).
        std::function<void(VQCAsset* category)> importAssets;
        // A thumbnail's "Update Asset" and "Remove Asset": the document reads the
        // source's file again, or removes the source with what only it provides.
        std::function<void(VQCAssetSource* source)> updateSource;
        std::function<void(VQCAssetSource* source)> removeSource;
        // A one-time Yes/No question: files dropped on the Actors or Theme Media page.
        std::function<bool(uint32_t flagBit, const std::string& text, const std::string& caption)> askOneTimeQuestion;
    };

    VQAppGalleryWindow(VQToolkitDialog& window, VQCAssetTheme* theme, VQStudioPaneHost& host, Services services);
    ~VQAppGalleryWindow() override;
    VQAppGalleryWindow(const VQAppGalleryWindow&) = delete;
    VQAppGalleryWindow& operator=(const VQAppGalleryWindow&) = delete;

    void ShowPalette(int32_t index);
    int32_t GetPalette() const { return m_shown; }
    // The categories with a tab in a palette, and the active one (null: none).
    const std::vector<VQCAsset*>& GetCategories(int32_t palette) const { return m_palettes[palette].categories; }
    VQCAsset* GetActiveCategory() const;
    // Builds every palette's tabs now when a build was asked for; false when none was.
    bool RunRequestedRebuild();

    // ---- VQAppSlotContent ----
    void OnSlotSize(int32_t width, int32_t height) override;
    void WriteState(std::ostream& out) const override;

private:
    void WriteAssetButtonState(std::ostream& out, uint32_t command, const char* key) const;
    struct Palette {
        VQCAsset* folder = nullptr;         // whose children are the categories (held)
        std::vector<VQCAsset*> categories;  // with a tab, in list order (held)
        std::vector<VQCAsset*> heard;       // every category listened to (held)
        int32_t active = 0;
        const void* select = nullptr;  // the category to activate after a build (address only)
        bool showEmpty = false;
    };

    void OnChange(VQChangeObject* sender, int code, void* parameter) override;
    // ---- VQToolkitDropClient (the page) ----
    bool OnDragOver(int32_t x, int32_t y, bool files) override;
    bool OnFilesDropped(int32_t x, int32_t y, const std::vector<std::string>& paths) override;

    void HoldFolder(Palette& palette, VQCAsset* folder);
    void ReleaseCategories(Palette& palette);
    void BuildTabs(int32_t index);
    void PostRebuild();
    void ShowActiveCategory();
    void SelectTab(int32_t tab);
    void Arrange();
    void DragAsset(VQCAsset* asset);
    bool DropAsset(int32_t tab, const std::vector<uint8_t>& payload);
    bool DropFiles(VQCAsset* category, const std::vector<std::string>& paths);
    // Files dropped on the Actors or Theme Media page: asked whether they go to the
    // Presentation Media palette's active category instead, after the drop has ended.
    bool DropFilesOnOtherPalette(const std::vector<std::string>& paths);
    void ShowCategoryMenu(int32_t tab, int32_t x, int32_t y, VQToolkitPixelControl& control);
    // "Import Asset": the document's import with the Open dialog, into the category.
    void ImportInto(VQCAsset* category);
    // A right click on the page: the thumbnail's menu over one that offers it, else the
    // category menu of the active tab.
    void ShowPageMenu(int32_t x, int32_t y);
    void ShowThumbnailMenu(VQCAsset* asset, int32_t x, int32_t y, VQToolkitPixelControl& control);
    // Runs the frame's source command once the menu has closed, if the source is still
    // one of the theme's.
    void PostSourceCommand(const std::function<void(VQCAssetSource*)>& command, VQCAssetSource* source);
    void RenameCategory(VQCAsset* category);
    bool IsCategoryEvent(VQChangeObject* sender, VQCAsset*& category) const;

    // The pane's own window in the slot's: its controls go with this object.
    std::unique_ptr<VQToolkitDialog> m_own;
    VQToolkitDialog& m_window;
    bool m_closing = false;
    VQStudioPaneHost& m_host;
    Services m_services;
    VQCAssetTheme* m_theme = nullptr;
    Palette m_palettes[kPaletteCount];
    int32_t m_shown = kActors;
    int32_t m_buttonCount = kPaletteCount;  // the palettes offered (Services::paletteCount)
    VQGalleryArrangement m_arrangement;
    // The asset window's column width side by side and row height stacked, as the
    // theme remembers them (VQGalleryArrangement::TakeSplitterSize).
    // Before a theme says otherwise, the asset window's own size (300 x 150).
    int32_t m_splitWidth = 300, m_splitHeight = 150;
    void TakeSplitterSize();
    int32_t m_width = 0, m_height = 0;
    std::unique_ptr<VQAppGalleryTabStrip> m_tabs;
    std::unique_ptr<VQAppPreviewPaletteWindow> m_page;
    // The theme asset window beside the palettes (left of them side by side, above them
    // stacked), in a window of its own; it previews the thumbnail last clicked.
    void MakeAssetWindow(VQCAssetTheme* theme);
    std::unique_ptr<VQToolkitDialog> m_assetPane;
    std::unique_ptr<VQAppThemeAssetWindow> m_assetWindow;
    bool m_pageDrops = false;
    VQRebuildRequest m_rebuild;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

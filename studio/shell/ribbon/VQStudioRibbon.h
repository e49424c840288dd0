#pragma once
// The Studio's ribbon built in code: the main categories, the contextual categories of
// the selected actor and of the publishing steps, the hidden menu categories, the tab
// row's buttons and the quick access defaults. The print options and text tools
// categories are built the first time their context is shown.

#include <cstdint>
#include <vector>

#include "studio/shell/ribbon/VQRibbonIdPool.h"
#include "studio/shell/ribbon/VQRibbonModel.h"
#include "studio/shell/ribbon/VQRibbonThemeCategories.h"

class VQFontListThread;

class VQStudioRibbon {
public:
    static constexpr int32_t kTextToolsContext = 359;
    static constexpr int32_t kPrintOptionsContext = 197;
    // How long building a font box waits for the font worker's list.
    static constexpr int kFontWaitMilliseconds = 10000;

    // The font worker gives the font boxes; null builds them empty.
    explicit VQStudioRibbon(VQFontListThread* fonts = nullptr);

    // Builds the whole ribbon once; false when it was built already.
    bool BuildRibbon();
    // Builds the category of a context on first use (text tools, print options), then
    // shows the context's categories.
    void ShowContextCategory(int32_t contextId);
    void HideContextCategory(int32_t contextId);
    // Of the six main categories only the one at the index is shown, with the Settings
    // beside Presentation (1) and the publish Settings beside Publish (3), and it becomes
    // the active category; -1 shows none and leaves no category active.
    void SelectMainCategory(int index);
    static constexpr int kMainCategoryCount = 6;
    // A program's own main categories put in after "Home" (the Designer's "Theme") move
    // the Studio's on by that many places: the indices of both calls and the pairs shown
    // together follow.
    void SetInsertedMainCategories(int count) { m_insertedMain = count; }
    int GetMainCategoryCount() const { return kMainCategoryCount + m_insertedMain; }
    int GetPresentationCategory() const { return 1 + m_insertedMain; }
    int GetPublishCategory() const { return 3 + m_insertedMain; }
    int GetNavigateCategory() const { return 5 + m_insertedMain; }
    // Shows one main category (by index) beside those shown already.
    void ShowMainCategory(int index);
    // Each builds its category once; false when it exists already.
    bool BuildTextToolsCategory();
    bool BuildPrintOptionsCategory();
    // The print-preview category (the framework's commands on the program's classes),
    // built with the ribbon, hidden.
    bool BuildPrintPreviewCategory();
    VQRibbonCategory* GetPrintPreviewCategory() const { return m_printPreview; }

    // Print preview shows its category alone and active; leaving it brings back the
    // categories shown before and the active one. False when the mode did not change.
    bool SetPrintPreviewMode(bool on);
    bool IsPrintPreviewMode() const { return m_inPrintPreview; }

    VQRibbonModel& GetModel() { return m_model; }
    const VQRibbonModel& GetModel() const { return m_model; }
    VQRibbonIdPools& GetIdPools() { return m_pools; }
    const VQRibbonIdPools& GetIdPools() const { return m_pools; }
    // The categories the open theme's assets describe, kept in step with the document.
    VQRibbonThemeCategories& GetThemeCategories() { return m_themeCategories; }
    VQFontListThread* GetFontThread() const { return m_fonts; }

    // The contextual categories of the selected actor and of the publishing steps, hidden
    // (BuildRibbon builds them; another program's ribbon may take them alone).
    void BuildContextCategories();

private:
    void BuildMainCategories();
    void BuildMenuCategories();
    std::vector<VQRibbonCategory*> MainCategories();

    VQRibbonModel m_model;
    VQRibbonIdPools m_pools;
    VQFontListThread* m_fonts;
    VQRibbonThemeCategories m_themeCategories{m_model, m_pools, m_fonts};
    bool m_built = false;
    bool m_textToolsBuilt = false;
    bool m_printOptionsBuilt = false;
    VQRibbonCategory* m_printPreview = nullptr;
    bool m_inPrintPreview = false;
    int m_insertedMain = 0;
};

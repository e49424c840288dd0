#pragma once
// The theme's contextual categories kept in step with the open document. The document's
// change router tells the ribbon what happened to an asset, and the ribbon answers:
//   7204, an asset's description object was replaced: its custom category is built
//         again (or goes, when the new description names none);
//   7400, a design element was refreshed: its "Actions" category is built again;
//   7206, 7401, an asset or a design element goes away: its categories leave the
//         ribbon and their ids, its context id among them, go back to the pools.
// An asset whose category the ribbon keeps is marked (its ribbon element, a design
// element's custom category element), so that it reports when it goes away; the marks
// are cleared when the ribbon forgets the categories.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "studio/shell/ribbon/VQRibbonActionCategories.h"
#include "studio/shell/ribbon/VQRibbonThemeAssets.h"

class VQCAsset;
class VQChangeObject;

class VQRibbonThemeCategories {
public:
    VQRibbonThemeCategories(VQRibbonModel& model, VQRibbonIdPools& pools, VQFontListThread* fonts = nullptr);
    // Clears the marks of the assets that still carry them.
    ~VQRibbonThemeCategories();
    VQRibbonThemeCategories(const VQRibbonThemeCategories&) = delete;
    VQRibbonThemeCategories& operator=(const VQRibbonThemeCategories&) = delete;

    // Change 7204 from any asset: its custom category, null when none is built. A sender
    // that is no asset changes nothing.
    VQRibbonCategory* OnDescriptionReplaced(VQChangeObject* sender);
    // Change 7400 from a design element: its "Actions" category; null for other senders.
    VQRibbonCategory* OnDesignElementRefreshed(VQChangeObject* sender);
    // Changes 7206 and 7401: every category kept for the asset goes; false when none was.
    bool OnAssetGoingAway(VQChangeObject* sender);

    // The open theme goes (the document closes or takes another theme): every category
    // kept for its assets leaves the ribbon and every id goes back.
    void ForgetAll();

    VQRibbonCategory* GetActionsCategory(VQCAsset& designElement);
    VQRibbonCategory* GetCustomCategory(VQCAsset& asset);
    // The category the stage shows for an asset it selects: a design element's "Actions",
    // any other asset's custom category; null when the ribbon keeps none.
    VQRibbonCategory* GetSelectionCategory(VQCAsset& asset);
    // The custom actions of a design element as its "Actions" category lists them: the
    // create buttons' ids (55000-56999) and titles, in order.
    std::vector<std::pair<int32_t, std::string>> GetCustomActionButtons(VQCAsset& designElement);
    VQRibbonThemeAssets& GetAssets() { return m_assets; }
    VQRibbonActionCategories& GetBuilder() { return m_builder; }

    // Called after a category was built, built again or removed (the bar is laid out again).
    void SetChangedCallback(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    void Changed();
    void Mark(VQCAsset& asset);
    void ClearMarks();

    VQRibbonIdPools& m_pools;
    VQRibbonThemeAssets m_assets;
    VQRibbonActionCategories m_builder;
    std::function<void()> m_changed;
    // Handles of the assets this ribbon marked.
    std::vector<uint32_t> m_marked;
};

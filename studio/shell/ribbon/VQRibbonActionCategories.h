#pragma once
// Contextual categories made from what a theme describes in its scripts: the "Actions"
// category of a design element (its standard and custom actions as buttons) and the
// custom category of an asset whose description object names one (edit boxes, check
// boxes, sliders, colour pickers, date and time pickers, galleries, combo boxes and the
// font and paragraph tools). Each control takes an id from the frame's pools, is bound
// to its script variable through its key texts, and its id is written back into the
// description so that the stage editor finds the control again.
//
// A theme is outside content: panels, controls, items, widths and numbers are bounded,
// and ids of a category that is removed go back to their pools.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "studio/shell/ribbon/VQRibbonGalleryPictureCache.h"
#include "studio/shell/ribbon/VQRibbonIdPool.h"
#include "studio/shell/ribbon/VQRibbonModel.h"
#include "studio/shell/ribbon/VQRibbonScriptSource.h"

class VQFontListThread;

class VQRibbonActionCategories {
public:
    // Bounds on what one theme description gives the ribbon.
    static constexpr size_t kMaxPanels = 16;
    static constexpr size_t kMaxControls = 128;   // per category
    static constexpr size_t kMaxItems = 64;       // per combo box or gallery
    static constexpr size_t kMaxActions = 128;    // buttons per actions category
    static constexpr size_t kMaxTextLength = 256; // labels, tooltips, items
    static constexpr int32_t kMinWidth = 8;
    static constexpr int32_t kMaxWidth = 800;

    VQRibbonActionCategories(VQRibbonModel& model, VQRibbonIdPools& pools, VQFontListThread* fonts = nullptr);

    // The "Actions" category of a design element, built again from its action folders.
    VQRibbonCategory* RebuildActionsCategory(VQRibbonAsset& designElement);
    // The custom category an asset's description names; null when none is built.
    VQRibbonCategory* BuildCustomActionCategory(VQRibbonAsset& asset);
    // Removes an asset's categories from the ribbon and gives their ids back.
    void ForgetActionsCategory(const VQRibbonAsset& designElement);
    void ForgetCustomCategory(const VQRibbonAsset& asset);
    // Removes every category built here and gives their ids back.
    void ForgetAll();

    VQRibbonCategory* GetActionsCategory(const VQRibbonAsset& designElement) const;
    VQRibbonCategory* GetCustomCategory(const VQRibbonAsset& asset) const;
    VQRibbonGalleryPictureCache& GetPictureCache() { return m_pictures; }

    // Binds the font group and toolbar 125 of a panel to the variable: new ids, key
    // texts and the ids written into the TextFormat's properties.
    void BindFontControls(VQRibbonPanel& panel, const std::string& variable, VQRibbonScriptValue& format);
    // Binds paragraph toolbar 375 or 150 of a panel likewise.
    void BindTextBlockControls(VQRibbonPanel& panel, const std::string& variable, VQRibbonScriptValue& format);

private:
    // Builds one control description into the panel; false when the category must go.
    bool AddControl(VQRibbonCategory& category, VQRibbonPanel*& panel, VQRibbonScriptValue& description,
                    VQRibbonThemeDictionary& dictionary, size_t& controls);
    bool AddGallery(VQRibbonPanel& panel, VQRibbonElement control, VQRibbonScriptValue& items,
                    VQRibbonThemeDictionary& dictionary);
    VQRibbonElement FontGroupCopy();
    // Removes the category and gives back its control and action ids.
    void Discard(VQRibbonCategory* category);

    VQRibbonModel& m_model;
    VQRibbonIdPools& m_pools;
    VQFontListThread* m_fonts;
    VQRibbonGalleryPictureCache m_pictures;
    std::map<const VQRibbonAsset*, VQRibbonCategory*> m_actionCategories;
    std::map<const VQRibbonAsset*, VQRibbonCategory*> m_customCategories;
};

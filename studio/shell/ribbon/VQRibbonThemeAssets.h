#pragma once
// The asset model as the ribbon's theme categories read it: a design element with its
// standard and custom sequence actions, an action's property object (a script value of
// the theme) and the theme's bitmap definitions. The asset model keeps no ribbon state,
// so what the ribbon keeps for an asset lives here: its contextual-category id and the
// command its button sends.
//
// Assets are named by their handles, never held: an asset that is gone answers as one
// without a name, actions, properties or theme.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "studio/shell/ribbon/VQRibbonScriptSource.h"

class VQCAsset;
class VQRenderDictionary;
class VQRibbonScriptObject;

class VQRibbonThemeAssets {
public:
    VQRibbonThemeAssets();
    ~VQRibbonThemeAssets();
    VQRibbonThemeAssets(const VQRibbonThemeAssets&) = delete;
    VQRibbonThemeAssets& operator=(const VQRibbonThemeAssets&) = delete;

    // The ribbon's view of the asset, made on first use and kept until it is forgotten.
    VQRibbonAsset& Get(VQCAsset& asset);
    // The command the asset's button sends: 0 before a category gave it one.
    int32_t GetCommandId(const VQCAsset& asset) const;
    // The contextual-category id kept for the asset; -1 for none.
    int32_t GetContextId(const VQCAsset& asset) const;
    // Forgets what is kept for an asset. The caller removes its categories first: the
    // builder knows them by the view this drops.
    void Forget(const VQCAsset& asset);
    // Forgets every asset; the context ids that were kept for them.
    std::vector<int32_t> ForgetAll();

    class Asset;

private:
    std::map<uint32_t, std::unique_ptr<Asset>> m_assets;  // by asset handle
};

#pragma once
// Keeping a library in line with the files of its sources: finding the sources whose
// file changed, reading a source's file again and reconciling the library with what it
// now holds (assets whose symbols went are removed, assets whose kind changed are made
// again in the new kind, design elements are analysed again, new symbols get assets),
// and removing a source with every asset only it provides, unless another source uses
// its symbols. An asset goes when its use count falls to 0; undo brings it back.

#include <cstdint>

#include "foundation/text/VQString.h"

class VQCAsset;
class VQCAssetBase;
class VQCAssetSource;
class VQRenderDictionary;

class VQAssetSourceUpdate {
public:
    // Marks the sources of the library whose file changed (not stored);
    // true when one was newly marked.
    static bool MarkOutdatedSources(VQCAssetBase& library);
    // Reads the file of the asset's source again when it changed (or when forced) as
    // one undo step; a failed read is taken back whole. The library is refreshed in
    // any case. False when the read failed or the asset has no registered source.
    static bool UpdateAssetFromSource(bool force, VQCAsset* asset, VQCAssetBase& library);
    // Reads again every file source of the library whose file changed, or every one when
    // forced, each as its own undo step (UpdateAssetFromSource); the library's flag
    // kFlagUpdatingAll is set meanwhile, between changes 7101 and 7102. Sources the
    // program carries are left alone. True when every update that ran succeeded.
    static bool UpdateAllSources(VQCAssetBase& library, bool force);
    static constexpr uint32_t kFlagUpdatingAll = 0x2;
    // Applies the dictionary a SWF source read again (called from its re-import).
    static bool ApplyReimportedDictionary(VQCAssetBase& library, VQCAssetSource* source,
                                          VQRenderDictionary* dictionary);
    // Analyses the design element's symbol again in the actor renderer.
    static bool RefreshDesignElement(VQCAssetBase& library, VQCAsset* designElement, const VQString& symbolName);
    // Removes the source and what only it provides; refused (with a message naming
    // them) while other sources depend on it.
    static bool RemoveSource(VQCAssetBase& library, VQCAssetSource* source);
    // Lowers the asset's use count; at 0 it leaves the tree, the name maps and the
    // dictionary's names (its definition stays until its source's go).
    static bool ReleaseAsset(VQCAssetBase& library, VQCAsset* asset);
};

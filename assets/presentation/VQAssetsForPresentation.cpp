/*
 * Connects the asset tree to the interface through which the presentation reaches assets. One part
 * turns an archive's context object into a theme and registers that function as the resolver. The
 * rest answers the presentation's lookups from the asset's own names and children, and its
 * questions about timelines and loops from the type code.
 */
#include "assets/presentation/VQAssetsForPresentation.h"

#include "assets/core/VQCAsset.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/object/VQClassRegistry.h"
#include "presentation/studio/VQPresentationAsset.h"

VQPresentationAsset* VQThemeOfArchiveContext(VQArchive& archive) {
    // The static cast is unchecked, so whoever sets the context has to store a VQObject pointer.
    // The dynamic cast then tells assets from other objects.
    auto* asset = VQDynamicCast<VQCAsset>(static_cast<VQObject*>(archive.GetSWFContext()));
    return asset ? asset->GetTheme() : nullptr;
}

void VQInstallPresentationAssetResolver() { VQSetPresentationAssetResolver(&VQThemeOfArchiveContext); }

// ---- VQCAsset as the presentation's asset ----

bool VQCAsset::IsAssetKind(int32_t classId) const {
    // A class id that is not registered answers false.
    const VQRuntimeClass* record = VQClassRegistry::Get()->FindById(classId);
    return record && IsKindOf(record);
}

VQString VQCAsset::GetUniqueAssetName() const { return m_symbolName.IsEmpty() ? m_name : m_symbolName; }

VQPresentationAsset* VQCAsset::FindActionElement(const VQString& actionName) {
    if (!m_children || actionName.IsEmpty()) return nullptr;
    for (VQUndoObject* element : *m_children) {
        auto* folder = static_cast<VQCAsset*>(element);
        // Only direct children of this folder type are searched, so an ordinary child with the
        // action's name is not returned. A folder without a match lets the search go on to the
        // next.
        if (folder->GetType() != VQAssetType::kSequenceActionsFolder) continue;
        if (VQCAsset* action = folder->FindChildByName(actionName)) return action;
    }
    return nullptr;
}

int32_t VQCAsset::GetTimelineCount() const {
    return m_type == VQAssetType::kSequenceAction || m_type == VQAssetType::kSound ? 1 : 0;
}

VQPresentationAsset* VQCAsset::FindAssetByName(const VQString& name) {
    if (name.IsEmpty()) return nullptr;
    // The asset's name wins over the symbol name when the same text would match two different
    // assets.
    if (VQCAsset* found = FindByName(name)) return found;
    return FindBySymbolName(name);
}

void VQCAsset::BindActionData(VQActionDataList& list, const VQString& actionName) { AddActionData(&list, actionName); }

VQPresentationAsset* VQCAsset::GetThemeAsset() { return GetTheme(); }

VQPresentationAsset* VQCAsset::GetThemeLibrary() {
    return IsKindOf(VQ_RUNTIME_CLASS(VQCAssetTheme)) ? this : nullptr;
}

uint8_t VQCAsset::GetSequenceLoopCount() const { return m_type == VQAssetType::kSequenceAction ? 1 : 0; }

void VQCAsset::BuildPropertyVariables(VQPresentationAsset* element, VQRenderActionObject& variables, uint32_t) {
    VQCAssetDesignElement::BuildPropertyVariables(dynamic_cast<VQCAsset*>(element), &variables, nullptr);
}

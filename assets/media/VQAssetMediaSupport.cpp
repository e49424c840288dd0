/*
 * Small stateless helpers for the media assets. Wrapper symbols take three steps: make the name,
 * get an id for it, then bind the name to the sprite built under that id.
 */
#include "assets/media/VQAssetMediaSupport.h"

#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQCAsset.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/text/VQTime.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQString VQFormatMediaDuration(int64_t seconds) {
    // The hours of the short form count within a day, so a whole day needs the day form.
    constexpr int64_t kDay = 24 * 60 * 60;
    // 86399 seconds still take the short form; 90000 seconds, one day and one hour, take the day
    // form, as the short one would show just the hour.
    return VQTimeSpan(seconds).Format(seconds < kDay ? u"%H:%M:%S" : u"%D:%H:%M:%S");
}

VQString VQMakeWrapperName(const VQString& linkageName, const VQString& ownerName) {
    VQString name;
    name.Format(u"__%s__%s__", linkageName.c_str(), ownerName.c_str());
    return name;
}

int32_t VQWrapperSpriteId(VQRenderDictionary* dictionary, const VQString& wrapperName) {
    // A definition of another kind under this name is not reused; the wrapper then gets a free id.
    if (VQRenderDefinition* existing = dictionary->FindByName(wrapperName))
        if (VQDynamicCast<VQRenderSpriteDef>(existing)) return existing->GetId();
    return dictionary->FindFreeIdHigh();
}

void VQBindWrapper(VQRenderDictionary* dictionary, VQRenderSpriteDef* wrapper, const VQString& wrapperName) {
    if (!wrapper) return;
    dictionary->SetExportName(wrapperName, wrapper->GetId());
}

VQAssetRenderer* VQThumbnailRendererOf(const VQCAsset* asset) {
    VQCAssetTheme* theme = asset->GetTheme();
    return theme ? theme->GetPreviewRenderer() : nullptr;
}

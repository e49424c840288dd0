/*
 * Keeps the three column widths as numbers under one settings key, with the header's names and
 * defaults matched by index. Load and Save both go through KeyOf, so they meet at the same place.
 */
#include "designer/assets/VQThemeAssetColumnWidths.h"

#include "platform/settings/VQSettingsStore.h"

namespace {

// Wider than any screen is a damaged value, not a width.
constexpr uint32_t kWidestColumn = 10000;

}  // namespace

VQString VQThemeAssetColumnWidths::KeyOf(const VQString& profileKey) {
    VQString key = profileKey;
    key += u"\\Theme Asset Toolbar";
    return key;
}

std::array<int32_t, 3> VQThemeAssetColumnWidths::Load(const VQSettingsStore& store, const VQString& profileKey) {
    std::array<int32_t, 3> widths = kDefaults;
    const VQString key = KeyOf(profileKey);
    for (size_t i = 0; i < widths.size(); ++i) {
        const uint32_t width = store.GetNumber(key, VQString(kNames[i]), uint32_t(kDefaults[i]));
        // A stored 0 or 10001 is passed over and the column keeps its default, such as 200 for the
        // first.
        if (width >= 1 && width <= kWidestColumn) widths[i] = int32_t(width);
    }
    return widths;
}

void VQThemeAssetColumnWidths::Save(VQSettingsStore& store, const VQString& profileKey,
                                    const std::array<int32_t, 3>& widths) {
    const VQString key = KeyOf(profileKey);
    // A width below 1 is not written, so an earlier stored value stays.
    for (size_t i = 0; i < widths.size(); ++i)
        if (widths[i] >= 1) store.SetNumber(key, VQString(kNames[i]), uint32_t(widths[i]));
}

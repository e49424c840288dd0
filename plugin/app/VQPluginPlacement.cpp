/*
 * Stores the editor frame's rectangle as four unsigned numbers, reads it back and cuts it to the
 * work area. A caller reads first and passes the result to Fit, and either step may yield no
 * place.
 */
#include "plugin/app/VQPluginPlacement.h"

#include "platform/settings/VQSettingsStore.h"

namespace {

// As a signed number this is -2147483648, so ordinary negative coordinates remain usable: -1920 is
// stored as 4294965376 and casts back.
constexpr uint32_t kMissing = 0x80000000u;

}  // namespace

std::optional<VQRect> VQPluginPlacement::Read(const VQSettingsStore& store, const VQString& key) {
    const uint32_t left = store.GetNumber(key, kLeft, kMissing), top = store.GetNumber(key, kTop, kMissing);
    const uint32_t right = store.GetNumber(key, kRight, kMissing), bottom = store.GetNumber(key, kBottom, kMissing);
    // One absent edge discards the whole place.
    if (left == kMissing || top == kMissing || right == kMissing || bottom == kMissing) return std::nullopt;
    return VQRect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
}

void VQPluginPlacement::Write(VQSettingsStore& store, const VQString& key, const VQRect& place) {
    store.SetNumber(key, kLeft, uint32_t(place.left));
    store.SetNumber(key, kTop, uint32_t(place.top));
    store.SetNumber(key, kRight, uint32_t(place.right));
    store.SetNumber(key, kBottom, uint32_t(place.bottom));
}

std::optional<VQRect> VQPluginPlacement::Fit(const VQRect& stored, const VQRect& workArea) {
    if (stored.right <= stored.left || stored.bottom <= stored.top) return std::nullopt;
    VQRect fitted;
    // The place is clipped, not moved: 100 to 900 in a work area of 0 to 800 becomes 100 to 800.
    if (!fitted.SetIntersection(stored, workArea)) return std::nullopt;
    if (fitted.right <= fitted.left || fitted.bottom <= fitted.top) return std::nullopt;
    return fitted;
}

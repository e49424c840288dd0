#pragma once
// The widths of the asset list's three columns, kept in the profile section "Theme Asset
// Toolbar": read when the list is made, written when it goes, so the next start shows
// the columns as the author left them.

#include <array>
#include <cstdint>

#include "foundation/text/VQString.h"

class VQSettingsStore;

struct VQThemeAssetColumnWidths {
    static constexpr std::array<const char16_t*, 3> kNames = {u"Display Name Width", u"Unique Name Width",
                                                              u"Type Name Width"};
    static constexpr std::array<int32_t, 3> kDefaults = {200, 200, 100};

    // The section's key under the program's profile key.
    static VQString KeyOf(const VQString& profileKey);
    // The stored widths, each its default when unset or not a usable width.
    static std::array<int32_t, 3> Load(const VQSettingsStore& store, const VQString& profileKey);
    static void Save(VQSettingsStore& store, const VQString& profileKey, const std::array<int32_t, 3>& widths);
};

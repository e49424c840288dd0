#pragma once
// The Designer's own texts by string id: the labels of its panes, tabs and columns, the
// undo descriptions of its settings view and asset list and the list's refusals ("%s"
// filled by the caller).

#include <cstdint>

#include "foundation/text/VQString.h"

namespace VQDesignerText {
constexpr uint32_t kOutput = 157;
constexpr uint32_t kMovieTrace = 401;
constexpr uint32_t kErrorsAndWarnings = 404;
constexpr uint32_t kThemeAssets = 420;
constexpr uint32_t kDisplayAssetName = 421;
constexpr uint32_t kTypeColumn = 422;
constexpr uint32_t kUniqueAssetName = 424;
constexpr uint32_t kSamplePresentation = 513;
constexpr uint32_t kThemeAssetTab = 515;
constexpr uint32_t kNewAssetFolder = 644;
constexpr uint32_t kChangeName = 12028;
constexpr uint32_t kChangeCategory = 12029;
constexpr uint32_t kChangeUniqueId = 12041;
constexpr uint32_t kAutoIncrementBuild = 12053;
constexpr uint32_t kAddAssetFolder = 12320;
constexpr uint32_t kDeleteAssetFolder = 12321;
// The asset list's refusals: a category's name its sibling has ("%s" the name); a move
// onto a category that holds an asset of a moved one's name ("%s" the category, the name).
constexpr uint32_t kCategoryNameTaken = 22031;
constexpr uint32_t kCategoryHoldsName = 22032;
}  // namespace VQDesignerText

// Adds the Designer's texts to the resource search list (once): the asset model names
// the categories the list adds with them.
void VQRegisterDesignerStrings();
// The text of id: the Designer's own, else the asset model's (the theme's undo texts).
VQString VQDesignerString(uint32_t id);

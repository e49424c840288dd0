#pragma once
// The texts of the panes (palettes, gallery, scene strip, act list), by string id.

#include <cstdint>

#include "foundation/text/VQString.h"

struct VQResourceModule;

namespace VQPaneText {
constexpr uint32_t kNoPreviews = 410;
constexpr uint32_t kUnnamed = 411;
constexpr uint32_t kNoPresentation = 412;
constexpr uint32_t kNoActs = 413;
constexpr uint32_t kNewAssetFolder = 644;
constexpr uint32_t kActors = 750;
constexpr uint32_t kThemeMedia = 751;
constexpr uint32_t kPresentationMedia = 752;
constexpr uint32_t kChangeName = 12028;
constexpr uint32_t kChangeCategory = 12029;
constexpr uint32_t kChangePauseTime = 12313;
constexpr uint32_t kTogglePrintScene = 12314;
constexpr uint32_t kAddAssetFolder = 12320;
constexpr uint32_t kDeleteAssetFolder = 12321;
constexpr uint32_t kDeleteAct = 12372;
constexpr uint32_t kEmptyActName = 20006;
constexpr uint32_t kWarning = 22003;
constexpr uint32_t kDropOnPresentationMedia = 22010;
constexpr uint32_t kActInUse = 22030;
// The project's own: a folder renamed to a sibling's name.
constexpr uint32_t kCategoryNameTaken = 22031;
}  // namespace VQPaneText

// The panes' string table (registered by VQRegisterPaneStrings so that asset folders
// made with a string id find their names).
const VQResourceModule& VQPaneStrings();
void VQRegisterPaneStrings();
VQString VQPaneString(uint32_t id);

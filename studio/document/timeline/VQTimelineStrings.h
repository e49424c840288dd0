#pragma once
// The timeline's texts by string id: undo descriptions, information texts and the tips.

#include <cstdint>

#include "foundation/text/VQString.h"

namespace VQTimelineText {
constexpr uint32_t kChangeActionAnimation = 12249;
constexpr uint32_t kChangeActorDepth = 12250;
constexpr uint32_t kDeleteAction = 12251;
constexpr uint32_t kToggleVisibility = 12430;
constexpr uint32_t kToggleLock = 12431;
constexpr uint32_t kToggleMasterLayout = 12432;
constexpr uint32_t kSceneNumber = 15000;
constexpr uint32_t kTimeInfo = 15001;
constexpr uint32_t kCurrentTime = 15002;
constexpr uint32_t kNoPresentation = 412;
// The context menu's items.
constexpr const char16_t* kMenuDeleteAction = u"Delete Sequence Action";
constexpr const char16_t* kMenuDeleteActor = u"Delete Selected Actor\tCtrl+Del";
constexpr uint32_t kFirstTipTitle = 27600;  // title and description of tip kind k: 27600 + 2 (k - 1), + 1
constexpr const char16_t* kUndefinedPoint = u"**Undefined Point**";
}  // namespace VQTimelineText

VQString VQTimelineString(uint32_t id);
// The default caption of an action kind (string 800 + kind).
VQString VQTimelineKindCaption(uint32_t id);

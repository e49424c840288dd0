#pragma once
// The act map's texts by string id: undo descriptions ("%s" filled by the caller), the
// notice of a refused branch and the names of new acts.

#include <cstdint>

#include "foundation/text/VQString.h"

namespace VQActMapText {
constexpr uint32_t kAddAct = 12400;
constexpr uint32_t kAddNextAct = 12401;
constexpr uint32_t kMoveAct = 12403;
constexpr uint32_t kDeleteAct = 12404;
constexpr uint32_t kCopyOwnAct = 12405;
constexpr uint32_t kCloneOwnAct = 12406;
constexpr uint32_t kCopyAct = 12407;
constexpr uint32_t kCloneAct = 12408;
constexpr uint32_t kChangeScene = 12224;
constexpr uint32_t kErrorCaption = 20009;
constexpr uint32_t kNoticeAutoPlayBranch = 20040;
constexpr uint32_t kNoticeBitAutoPlayBranch = 0x10;
constexpr const char16_t* kNewActName = u"New Act";
constexpr const char16_t* kNewSectionName = u"New Section";
}  // namespace VQActMapText

VQString VQActMapString(uint32_t id);
// The string with its "%s" (each in turn) filled by the arguments.
VQString VQActMapStringWith(uint32_t id, const VQString& first, const VQString& second = VQString());

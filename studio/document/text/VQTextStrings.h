#pragma once
// The texts of in-place text editing, the stage clipboard and the custom action
// properties, by string id ("%s" and "%d" are filled by the caller).

#include <cstdint>

#include "foundation/text/VQString.h"

namespace VQTextText {
constexpr uint32_t kPasteActor = 12205;
constexpr uint32_t kExchangeContent = 12210;
constexpr uint32_t kReplaceContent = 12211;
constexpr uint32_t kCreateAction = 12213;
constexpr uint32_t kChangeProperty = 12360;
constexpr uint32_t kChangeCustomProperty = 12361;
constexpr uint32_t kThemeMismatch = 22002;
constexpr uint32_t kWarningCaption = 22003;
constexpr uint32_t kNoticeActorLocked = 22060;
constexpr uint32_t kNoticeMaximumPointSize = 22061;
constexpr uint32_t kNoticeBitActorLocked = 0x200;
constexpr uint32_t kNoticeBitMaximumPointSize = 0x400;
}  // namespace VQTextText

// The text of the string, or empty for an id these tools do not use.
VQString VQTextString(uint32_t id);
// The string with its first "%s" filled by the text.
VQString VQTextStringWith(uint32_t id, const VQString& text);
// The string with its "%d" filled by the number.
VQString VQTextStringWithNumber(uint32_t id, int32_t number);

#pragma once
// The texts of the document's messages, by string id. "%1" stands for a file title, "%s"
// (string 20003) too.

#include <cstdint>

#include "foundation/text/VQString.h"

// The text of the string, or empty for an id the document does not use.
VQString VQDocumentString(uint32_t id);
// The string with every "%1" replaced by the argument.
VQString VQDocumentStringWith(uint32_t id, const VQString& argument);

// The auto-save notices and their bits of the "Warning Flags" word.
namespace VQDocumentText {
constexpr uint32_t kNoticeAutoSaveUnsaved = 22071;
constexpr uint32_t kNoticeAutoSaveReadOnly = 22074;
constexpr uint32_t kNoticeBitAutoSaveUnsaved = 0x2000;
constexpr uint32_t kNoticeBitAutoSaveReadOnly = 0x4000;
}  // namespace VQDocumentText

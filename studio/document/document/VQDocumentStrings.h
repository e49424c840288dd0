#pragma once
// The texts of the document's messages, by string id. "%1" stands for a file title, "%s"
// (string 20003) too.

#include <cstdint>

#include "foundation/text/VQString.h"

// The text of the string, or empty for an id the document does not use.
VQString VQDocumentString(uint32_t id);
// The string with every "%1" replaced by the argument.
VQString VQDocumentStringWith(uint32_t id, const VQString& argument);

class VQFileException;
// The string that says what the file error is, by the cause it reports (the cause its
// system error names when it is the generic one): 61729 a missing file or folder, 61730
// a full disk, 61731 (reading) or 61732 (saving) a file that may not be read or written
// or that another program holds; 0 for the other causes.
uint32_t VQFileErrorStringId(const VQFileException& error, bool saving);

// The auto-save notices and their bits of the "Warning Flags" word.
namespace VQDocumentText {
constexpr uint32_t kNoticeAutoSaveUnsaved = 22071;
constexpr uint32_t kNoticeAutoSaveReadOnly = 22074;
constexpr uint32_t kNoticeBitAutoSaveUnsaved = 0x2000;
constexpr uint32_t kNoticeBitAutoSaveReadOnly = 0x4000;
}  // namespace VQDocumentText

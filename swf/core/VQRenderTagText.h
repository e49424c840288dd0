#pragma once
// Reading and writing the NUL-terminated texts of SWF records (UTF-8; Windows-1252 in
// movies of version 5 and older). A text never runs
// past its tag: one without a NUL byte inside the tag ends at the tag's end.

#include <cstdint>
#include <string>

#include "foundation/text/VQString.h"

class VQArchive;

// The raw bytes of a text (without its NUL), bounded by the innermost tag.
std::string VQReadTagCString(VQArchive& archive);
// The same, converted from Windows-1252 in a movie of version 5 or older, else from UTF-8.
VQString VQReadTagText(VQArchive& archive);
// The text as UTF-8 and its NUL.
void VQWriteTagText(VQArchive& archive, const VQString& text);
// Bytes of a record that claims a length: the length when the innermost tag holds that
// many more bytes, else -1 (the record runs past its tag).
int64_t VQCheckedTagLength(VQArchive& archive, uint64_t length);

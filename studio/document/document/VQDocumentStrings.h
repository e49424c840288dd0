#pragma once
// The texts of the document's messages, by string id. "%1" stands for a file title, "%s"
// (string 20003) too.

#include <cstdint>

#include "foundation/text/VQString.h"

// The text of the string, or empty for an id the document does not use.
VQString VQDocumentString(uint32_t id);
// The string with every "%1" replaced by the argument.
VQString VQDocumentStringWith(uint32_t id, const VQString& argument);

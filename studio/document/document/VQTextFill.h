#pragma once
// Fills the "%s" of a text format in turn with the arguments, never reading what was put
// in as a format again (a name may hold "%s" itself); a third and later "%s" take the
// second argument.

#include "foundation/text/VQString.h"

VQString VQFillInTurn(const VQString& format, const VQString& first, const VQString& second = VQString());

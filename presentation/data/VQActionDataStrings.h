#pragma once
// The texts that name the undo steps of action-data edits ("Change Sound Volume", ...),
// as a resource module. A program that edits presentations adds it to its resource
// search list (VQAddResourceModule) at start-up.

#include "foundation/text/VQStringTable.h"

const VQResourceModule& VQActionDataStrings();

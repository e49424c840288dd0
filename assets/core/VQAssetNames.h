#pragma once
// Unique names of a library, in the one form every part of it uses: the name itself
// when it is free, else the name with a three-digit counter ("logo.png-000").

#include <functional>

#include "foundation/text/VQString.h"

// The first of "stem-000" to "stem-999" that taken refuses; empty when all are taken.
VQString VQNumberedAssetName(const VQString& stem, const std::function<bool(const VQString&)>& taken);
// The name when it is not empty and not taken, else VQNumberedAssetName of it.
VQString VQMakeUniqueAssetName(const VQString& name, const std::function<bool(const VQString&)>& taken);

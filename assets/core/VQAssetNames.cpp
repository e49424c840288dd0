/*
 * Finds a free name by asking the caller's test, first about the plain name and then about
 * numbered candidates in ascending order.
 */
#include "assets/core/VQAssetNames.h"

namespace {
constexpr int kMaxCounter = 1000;
}  // namespace

VQString VQNumberedAssetName(const VQString& stem, const std::function<bool(const VQString&)>& taken) {
    for (int counter = 0; counter < kMaxCounter; ++counter) {
        VQString candidate = VQString::Formatted(u"%s-%.3d", stem.c_str(), counter);
        if (!taken(candidate)) return candidate;
    }
    return VQString();
}

VQString VQMakeUniqueAssetName(const VQString& name, const std::function<bool(const VQString&)>& taken) {
    if (!name.IsEmpty() && !taken(name)) return name;
    // An empty name comes here too and starts at "-000".
    return VQNumberedAssetName(name, taken);
}

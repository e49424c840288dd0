#include "script/builtins/VQActionLeafNatives.h"

#include <cstdint>
#include <cstdlib>

namespace {
// An open-addressed set of function addresses; a few dozen leaves fill it a quarter.
constexpr size_t kSlots = 256;
VQActionNative g_slots[kSlots];
size_t g_used = 0;

size_t SlotOf(VQActionNative native) {
    uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(native));
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 56) & (kSlots - 1);
}
}  // namespace

bool VQActionLeafNatives::Declare(std::initializer_list<VQActionNative> natives) {
    for (VQActionNative native : natives) {
        if (!native || IsLeaf(native)) continue;
        // The table stays at most half full, so that a miss ends at an empty slot soon.
        if (++g_used > kSlots / 2) std::abort();
        size_t slot = SlotOf(native);
        while (g_slots[slot]) slot = (slot + 1) & (kSlots - 1);
        g_slots[slot] = native;
    }
    return true;
}

bool VQActionLeafNatives::IsLeaf(VQActionNative native) {
    for (size_t slot = SlotOf(native);; slot = (slot + 1) & (kSlots - 1)) {
        if (g_slots[slot] == native) return native != nullptr;
        if (!g_slots[slot]) return false;
    }
}

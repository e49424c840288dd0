#include "foundation/memory/VQPrefetch.h"

#include <cstdlib>
#include <cstring>

#if VQ_PREFETCH
namespace {
bool ReadSwitch() {
    const char* value = std::getenv("VQ_PREFETCH");
    return !value || std::strcmp(value, "0") != 0;
}
}  // namespace

// Read once: a prefetch tests a plain flag.
const bool VQPrefetch::g_on = ReadSwitch();
#endif

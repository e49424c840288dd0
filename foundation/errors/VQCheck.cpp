#include "foundation/errors/VQCheck.h"

#include <cstdio>
#include <cstdlib>

void VQCheckFailed(const char* condition, const char* file, int line) noexcept {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

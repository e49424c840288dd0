#include "script/value/VQActionSmallBlocks.h"

#include <cstdlib>
#include <new>

namespace VQActionSmallBlocks {
thread_local constinit FreeLists t_lists{};

void* AllocateFromMalloc(std::size_t size) {
    void* block = std::malloc(size);
    if (!block) throw std::bad_alloc();
    return block;
}

void FreeToMalloc(void* block) noexcept { std::free(block); }
}  // namespace VQActionSmallBlocks

// Sizes 0 to 16 share the first class; a block of the largest pooled size has the last.
static_assert(VQActionSmallBlocks::ClassOf(0) == 0 && VQActionSmallBlocks::ClassOf(16) == 0);
static_assert(VQActionSmallBlocks::ClassOf(17) == 1);
static_assert(VQActionSmallBlocks::ClassOf(VQActionSmallBlocks::kMaxPooledSize) == VQActionSmallBlocks::kClasses - 1);

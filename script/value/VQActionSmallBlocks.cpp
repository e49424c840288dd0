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

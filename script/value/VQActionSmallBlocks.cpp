#include "script/value/VQActionSmallBlocks.h"

#include <cstdlib>
#include <new>

namespace {
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = VQActionSmallBlocks::kMaxPooledSize / kGranule;
// Blocks kept per size class at most; the rest go back to malloc.
constexpr unsigned kMaxFreePerClass = 4096;

struct FreeBlock {
    FreeBlock* next;
};

// Plain data so that a thread reaches its lists without an initialisation check. A
// thread that ends leaves its few kept blocks behind.
struct FreeLists {
    FreeBlock* head[kClasses];
    unsigned count[kClasses];
};
thread_local FreeLists t_lists{};

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

// Under AddressSanitizer every block goes to malloc, so that a use after free is found.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif
}  // namespace

void* VQActionSmallBlocks::Allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (kPooled && size <= kMaxPooledSize) {
        std::size_t c = ClassOf(size);
        FreeLists& lists = t_lists;
        if (FreeBlock* block = lists.head[c]) {
            lists.head[c] = block->next;
            --lists.count[c];
            return block;
        }
        size = (c + 1) * kGranule;
    }
    void* block = std::malloc(size);
    if (!block) throw std::bad_alloc();
    return block;
}

void VQActionSmallBlocks::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (kPooled && size <= kMaxPooledSize) {
        std::size_t c = ClassOf(size);
        FreeLists& lists = t_lists;
        if (lists.count[c] < kMaxFreePerClass) {
            auto* freed = static_cast<FreeBlock*>(block);
            freed->next = lists.head[c];
            lists.head[c] = freed;
            ++lists.count[c];
            return;
        }
    }
    std::free(block);
}

#pragma once
// VQActionSmallBlocks: the memory of the small blocks the engine makes and drops by the
// thousand in a loop (heap objects, member records, member lists). A freed block goes on
// a free list of its size class and serves the next block of that class, so that a loop
// that makes objects does not go to malloc for each one. Each thread has its own lists,
// bounded in length; larger blocks go to malloc directly.

#include <cstddef>

namespace VQActionSmallBlocks {
// Blocks up to this size come from the free lists.
constexpr std::size_t kMaxPooledSize = 256;
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = kMaxPooledSize / kGranule;
// Blocks kept per size class at most; the rest go back to malloc.
constexpr unsigned kMaxFreePerClass = 4096;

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

struct FreeBlock {
    FreeBlock* next;
};
// Plain data (constant-initialised, so a thread reaches its lists without an
// initialisation check). A thread that ends leaves its few kept blocks behind.
struct FreeLists {
    FreeBlock* head[kClasses];
    unsigned count[kClasses];
};
extern thread_local constinit FreeLists t_lists;

constexpr std::size_t ClassOf(std::size_t size) { return ((size == 0 ? 1 : size) + kGranule - 1) / kGranule - 1; }

// The slow ends: an empty list (or a block too large) and a full list.
void* AllocateFromMalloc(std::size_t size);
void FreeToMalloc(void* block) noexcept;

// Never null: throws std::bad_alloc when memory runs out. Inline, so that a block of a
// size known where it is made finds its list without arithmetic.
inline void* Allocate(std::size_t size) {
    if (kPooled && size <= kMaxPooledSize) {
        std::size_t c = ClassOf(size);
        FreeLists& lists = t_lists;
        if (FreeBlock* block = lists.head[c]) {
            lists.head[c] = block->next;
            --lists.count[c];
            return block;
        }
        return AllocateFromMalloc((c + 1) * kGranule);
    }
    return AllocateFromMalloc(size == 0 ? 1 : size);
}

// size must be the size the block was allocated with.
inline void Free(void* block, std::size_t size) noexcept {
    if (!block) return;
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
    FreeToMalloc(block);
}
}  // namespace VQActionSmallBlocks

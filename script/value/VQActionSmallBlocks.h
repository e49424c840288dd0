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

// Never null: throws std::bad_alloc when memory runs out.
void* Allocate(std::size_t size);
// size must be the size the block was allocated with.
void Free(void* block, std::size_t size) noexcept;
}  // namespace VQActionSmallBlocks

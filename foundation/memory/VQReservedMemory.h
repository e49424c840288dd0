#pragma once
// VQReservedMemory: a large zero-filled range reserved at once from the system, whose
// pages cost memory only once they are touched. A container that must never move its
// elements (the operand stack) reserves its whole capacity here and grows into it.
//
// The range comes straight from the kernel rather than from the heap: a heap block of
// tens of megabytes is zeroed or poisoned as a whole on every allocation and release by
// some allocators (the address sanitizer's among them), which costs far more than the
// few pages most users touch.

#include <cstddef>

class VQReservedMemory {
public:
    VQReservedMemory() = default;
    // Throws std::bad_alloc when the system refuses the range.
    explicit VQReservedMemory(size_t bytes);
    ~VQReservedMemory();
    VQReservedMemory(VQReservedMemory&& other) noexcept;
    VQReservedMemory& operator=(VQReservedMemory&& other) noexcept;
    VQReservedMemory(const VQReservedMemory&) = delete;
    VQReservedMemory& operator=(const VQReservedMemory&) = delete;

    void* GetData() const { return m_data; }
    size_t GetSize() const { return m_size; }

    // Gives the range back; the object is empty afterwards.
    void Release();

private:
    void* m_data = nullptr;
    size_t m_size = 0;
};

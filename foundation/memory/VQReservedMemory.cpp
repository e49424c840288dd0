#include "foundation/memory/VQReservedMemory.h"

#include <sys/mman.h>

#include <new>
#include <utility>

VQReservedMemory::VQReservedMemory(size_t bytes) {
    if (bytes == 0) return;
    // MAP_NORESERVE: the range is address space only until pages are written.
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data == MAP_FAILED) throw std::bad_alloc();
    m_data = data;
    m_size = bytes;
}

VQReservedMemory::~VQReservedMemory() { Release(); }

VQReservedMemory::VQReservedMemory(VQReservedMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

VQReservedMemory& VQReservedMemory::operator=(VQReservedMemory&& other) noexcept {
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void VQReservedMemory::Release() {
    if (m_data) munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

/*
 * Keeps a file in one heap or attached buffer, tracked by a position, a length and an allocated
 * size. The length stays within the allocation, while the position may lie beyond both after a
 * Seek. Writes go through GrowFile for room and ZeroGap for skipped bytes before they move the
 * position and length. GetBufferPtr gives callers the buffer itself: bufferWrite hands out room,
 * and bufferCommit then records how much of it was filled.
 */
#include "foundation/io/VQMemoryFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

VQ_IMPLEMENT_ABSTRACT_CLASS(VQMemoryFile, VQFile)

VQMemoryFile::VQMemoryFile(uint32_t growStep, uint32_t flags) : m_growStep(growStep) { m_flags = flags; }

VQMemoryFile::VQMemoryFile(void* buffer, uint32_t size, bool ownsBuffer, uint32_t growStep, uint32_t flags) {
    Attach(buffer, size, growStep, flags);
    // Attach clears the ownership flag, so it is set after that call.
    m_ownsBuffer = ownsBuffer;
}

VQMemoryFile::~VQMemoryFile() {
    if (m_buffer && m_ownsBuffer) Free(m_buffer);
}

void VQMemoryFile::Attach(void* buffer, uint32_t size, uint32_t growStep, uint32_t flags) {
    m_flags = flags;
    m_buffer = static_cast<uint8_t*>(buffer);
    m_allocated = size;
    // With a grow step the buffer counts as empty room to write into, not as contents.
    m_length = growStep == 0 ? size : 0;
    m_growStep = growStep;
    m_position = 0;
    m_ownsBuffer = false;
}

void* VQMemoryFile::Detach() {
    void* buffer = m_buffer;
    m_buffer = nullptr;
    m_position = m_allocated = m_length = 0;
    return buffer;
}

// Size 0 still asks for one byte, since malloc(0) may return null and GrowFile takes null as out
// of memory.
uint8_t* VQMemoryFile::Alloc(uint32_t size) { return static_cast<uint8_t*>(std::malloc(size ? size : 1)); }
uint8_t* VQMemoryFile::Realloc(uint8_t* block, uint32_t size) {
    return static_cast<uint8_t*>(std::realloc(block, size ? size : 1));
}
void VQMemoryFile::Free(uint8_t* block) { std::free(block); }

void VQMemoryFile::GrowFile(uint32_t size) {
    if (size <= m_allocated) return;
    if (m_growStep == 0) VQThrowMemoryException();
    // Rounds up to whole steps in 64 bits, so the sum cannot wrap: from 1024 allocated with step
    // 1024, a size of 2500 needs 2 steps and gives 3072.
    uint64_t steps = (uint64_t(size) - m_allocated + m_growStep - 1) / m_growStep;
    uint64_t newSize = m_allocated + steps * m_growStep;
    if (newSize > 0xFFFFFFFFull) VQThrowMemoryException();
    // The result goes to a local first; when realloc fails, the old block remains valid and
    // m_buffer still holds it.
    uint8_t* block = m_buffer ? Realloc(m_buffer, uint32_t(newSize)) : Alloc(uint32_t(newSize));
    if (!block) VQThrowMemoryException();
    m_buffer = block;
    m_allocated = uint32_t(newSize);
}

void VQMemoryFile::SetLength(int64_t length) {
    if (length < 0 || length > 0xFFFFFFFFll) VQThrowMemoryException();
    GrowFile(uint32_t(length));
    // Must come after the growth, which provides the bytes, and before m_length changes, which
    // marks where the gap starts.
    ZeroGap(uint32_t(length));
    m_length = uint32_t(length);
    if (m_position > m_length) m_position = m_length;
}

// Bytes between the length and a point beyond it were never written (fresh heap, or
// bytes cut off by a shorter length): the file shows them as zeros.
void VQMemoryFile::ZeroGap(uint32_t to) {
    if (to > m_length) std::memset(m_buffer + m_length, 0, to - m_length);
}

uint32_t VQMemoryFile::Read(void* buffer, uint32_t count) {
    if (count == 0 || m_position >= m_length) return 0;
    uint32_t n = std::min(count, m_length - m_position);
    std::memcpy(buffer, m_buffer + m_position, n);
    m_position += n;
    return n;
}

void VQMemoryFile::Write(const void* buffer, uint32_t count) {
    if (count == 0) return;
    uint64_t end = uint64_t(m_position) + count;
    if (end > 0xFFFFFFFFull) VQThrowMemoryException();
    if (end > m_allocated) GrowFile(uint32_t(end));
    // With length 4 and position 10, bytes 4 to 9 are zeroed before the data lands at 10. Nothing
    // happens when the position is within the length.
    ZeroGap(m_position);
    std::memmove(m_buffer + m_position, buffer, count);
    m_position = uint32_t(end);
    if (m_position > m_length) m_length = m_position;
}

// A target past the end is accepted and allocates nothing; the next write fills the gap. An
// unknown origin returns -1, while a target below 0 or above 32 bits throws.
int64_t VQMemoryFile::Seek(int64_t offset, int origin) {
    int64_t base;
    switch (origin) {
    case begin: base = 0; break;
    case current: base = m_position; break;
    case end: base = m_length; break;
    default: return -1;
    }
    int64_t target = base + offset;
    if (target < 0) VQThrowFileException(VQFileException::badSeek, 0, VQString());
    if (target > 0xFFFFFFFFll) VQThrowFileException(VQFileException::badSeek, 0, VQString());
    m_position = uint32_t(target);
    return target;
}

void VQMemoryFile::Close() {
    if (m_buffer && m_ownsBuffer) Free(m_buffer);
    m_buffer = nullptr;
    // The grow step drops to 0 too, so a later write of any bytes throws until Attach supplies a
    // buffer.
    m_growStep = m_position = m_allocated = m_length = 0;
}

uint32_t VQMemoryFile::GetBufferPtr(int command, uint32_t count, void** start, void** endOut) {
    switch (command) {
    case bufferCheck:
        return 1;
    case bufferCommit: {
        uint64_t end = uint64_t(m_position) + count;
        if (end > m_allocated) end = m_allocated;
        // Zeroes only up to the old position, leaving the bytes the caller has just filled. The
        // position is capped because a Seek may have put it beyond the allocation.
        ZeroGap(std::min(m_position, m_allocated));
        m_position = uint32_t(end);
        if (m_position > m_length) m_length = m_position;
        return 0;
    }
    // Position and length stay as they are until bufferCommit. The pointers handed out hold only
    // until the buffer next grows, as realloc may move it.
    case bufferWrite: {
        uint64_t end = uint64_t(m_position) + count;
        if (end > 0xFFFFFFFFull) VQThrowMemoryException();
        if (end > m_allocated) GrowFile(uint32_t(end));
        uint32_t stop = uint32_t(std::min<uint64_t>(m_allocated, end));
        if (start) *start = m_buffer + m_position;
        if (endOut) *endOut = m_buffer + stop;
        return stop - m_position;
    }
    case bufferRead: {
        // A position beyond the length yields an empty range and is drawn back to the length. With
        // length 10, position 8 and count 5, the caller gets 2 bytes and the position becomes 10.
        uint32_t from = std::min(m_position, m_length);
        uint32_t stop = uint32_t(std::min<uint64_t>(m_length, uint64_t(from) + count));
        if (start) *start = m_buffer + from;
        if (endOut) *endOut = m_buffer + stop;
        m_position = stop;
        return stop - from;
    }
    default:
        return 0;
    }
}

/*
 * Keeps a container's bytes in one of two buffers: an owned heap block that WriteAt enlarges, or a
 * caller's image that can be read but not written. ReadAt and WriteAt give the base class access
 * to them; m_length is the part in use and m_allocated the capacity. Both open calls drop whatever
 * was open before. To get a blob, call FinishImage, then DetachImage, and Close last, because
 * Close frees the buffer.
 */
#include "plugin/blob/VQMemoryStorage.h"

#include <cstdlib>
#include <cstring>

#include "plugin/blob/VQActorBlob.h"

VQ_IMPLEMENT_ABSTRACT_CLASS(VQMemoryStorage, VQStorage)

VQMemoryStorage::~VQMemoryStorage() {
    VQStorage::Abort();
    Release();
}

bool VQMemoryStorage::OpenNew(uint32_t growStep, uint32_t openFlags) {
    // Must come first: it ends in Release, which resets the grow step, the ownership and the open
    // state set below.
    Abort();
    m_growStep = growStep;
    m_flags = openFlags;
    m_ownsBuffer = true;
    SetPath(VQString());
    m_open = true;
    SetReadOnly(false);
    CreateNew();
    return true;
}

bool VQMemoryStorage::OpenImage(const uint8_t* buffer, uint32_t size, uint32_t growStep, uint32_t openFlags,
                                VQFileException* out) {
    Abort();
    m_growStep = growStep;
    m_flags = openFlags;
    m_ownsBuffer = false;
    m_foreign = buffer;
    m_allocated = size;
    // A non-zero grow step means an image that is still to be written: it starts empty.
    m_length = growStep == 0 ? size : 0;
    SetPath(VQString());
    m_open = true;
    SetReadOnly(true);
    if (!LoadExisting(out)) {
        Abort();
        return false;
    }
    return true;
}

void VQMemoryStorage::FinishImage() {
    if (m_open && !IsReadOnly()) CloseContents(true);
    // Once read-only, a second call skips the save, and Close passes false so the finished image
    // is not saved again.
    SetReadOnly(true);
}

void VQMemoryStorage::Close() {
    if (!m_open) return;
    try {
        CloseContents(!IsReadOnly());
    } catch (...) {
        Abort();
        throw;
    }
    Abort();
}

void VQMemoryStorage::Abort() {
    VQStorage::Abort();
    Release();
}

void VQMemoryStorage::Release() {
    if (m_ownsBuffer) std::free(m_buffer);
    m_buffer = nullptr;
    m_foreign = nullptr;
    m_allocated = m_length = 0;
    m_growStep = 0;
    m_ownsBuffer = true;
    m_open = false;
}

uint32_t VQMemoryStorage::ReadAt(uint64_t offset, void* buffer, uint32_t count) {
    if (count == 0 || offset >= m_length) return 0;
    const uint32_t n = uint32_t(std::min<uint64_t>(count, m_length - offset));
    std::memcpy(buffer, (m_foreign ? m_foreign : m_buffer) + offset, n);
    return n;
}

void VQMemoryStorage::WriteAt(uint64_t offset, const void* buffer, uint32_t count) {
    if (count == 0) return;
    if (m_foreign) VQThrowFileException(VQFileException::accessDenied, 5, GetPath());
    if (offset + count > m_allocated) GrowFile(offset + count);
    std::memcpy(m_buffer + offset, buffer, count);
    if (offset + count > m_length) m_length = uint32_t(offset + count);
}

void VQMemoryStorage::GrowFile(uint64_t length) {
    if (length <= m_allocated) return;
    if (m_growStep == 0 || length > VQActorBlob::kMaxImageSize) VQThrowMemoryException();
    // Rounds the shortfall up to whole steps: with nothing allocated, a step of 65536 and a length
    // of 70000, this gives 2 steps, or 131072 bytes.
    const uint64_t steps = (length - m_allocated + m_growStep - 1) / m_growStep;
    const uint64_t allocated = m_allocated + steps * m_growStep;
    // The result goes into a local first, because a failed realloc leaves the old block valid and
    // m_buffer must still point to it for Release.
    auto* grown = static_cast<uint8_t*>(std::realloc(m_buffer, size_t(allocated)));
    if (!grown) VQThrowMemoryException();
    m_buffer = grown;
    m_allocated = uint32_t(allocated);
}

std::vector<uint8_t> VQMemoryStorage::DetachImage() const {
    return VQActorBlob::FromImage(m_foreign ? m_foreign : m_buffer, m_length);
}

bool VQMemoryStorage::AttachImage(const uint8_t* blob, size_t size, std::vector<uint8_t>& image) {
    return VQActorBlob::ToImage(blob, size, image);
}

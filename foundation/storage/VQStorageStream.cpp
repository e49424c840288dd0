#include "foundation/storage/VQStorageStream.h"

#include <algorithm>
#include <cstring>

#include "foundation/collections/VQArray.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStorageContents.h"
#include "foundation/storage/VQStreamFile.h"

using namespace VQStorageFormat;

VQStorageStream::~VQStorageStream() {
    if (m_attachedFile) m_attachedFile->Detach();
}

void VQStorageStream::Throw(int32_t cause) const { VQThrowFileException(cause, 0, m_name); }

uint32_t VQStorageStream::PayloadSize() const { return m_storage->GetBlockSize() - kBlockHeaderSize; }

uint32_t VQStorageStream::Create(VQStorage* storage, uint32_t streamId, uint32_t flags) {
    m_storage = storage;
    uint16_t blockSize = 0;
    uint32_t first = storage->AllocateBlock(blockSize);
    if (first == 0) VQThrowFileException(VQFileException::diskFull, 0, storage->GetPath());
    VQStorageBlockHeader header;
    header.streamLength = 0;
    header.streamId = streamId;
    header.blockSize = blockSize;
    header.payloadSize = blockSize - kBlockHeaderSize;
    header.block = first;
    m_blocks.assign(1, header);
    // Written whole: a reused block's old payload must not show through.
    m_buffer.assign(blockSize, 0);
    header.Encode(m_buffer.data());
    storage->WriteBlock(m_buffer.data(), first);
    m_dirty = false;
    m_streamId = streamId;
    m_flags = flags;
    m_position = m_length = m_offset = 0;
    m_current = 0;
    m_open = true;
    return first;
}

bool VQStorageStream::Load(VQStorage* storage, uint32_t firstBlock, const VQString& name, VQFileException* out) {
    m_storage = storage;
    m_name = name;
    m_blocks.clear();
    const uint32_t blockCount = storage->GetBlockCount();
    const uint32_t blockSize = storage->GetBlockSize();
    auto fail = [&](int32_t cause) {
        m_blocks.clear();
        if (out) *out = VQFileException(cause, 0, name);
        return false;
    };
    if (firstBlock == 0 || firstBlock >= blockCount) return fail(15);

    // A bounded walk: each block at most once, never more blocks than the file holds.
    std::vector<bool> visited(blockCount, false);
    uint8_t bytes[kBlockHeaderSize];
    for (uint32_t block = firstBlock;;) {
        if (visited[block]) return fail(15);
        visited[block] = true;
        storage->ReadBlockPart(bytes, kBlockHeaderSize, block);
        VQStorageBlockHeader header = VQStorageBlockHeader::Decode(bytes);
        if (!header.IsValid(blockSize, block)) return fail(15);
        if (m_blocks.empty()) {
            m_streamId = header.streamId;
            m_length = header.streamLength;
        } else if (header.streamId != m_streamId) {
            return fail(17);
        }
        m_blocks.push_back(header);
        if (header.next == 0) break;
        if (header.next >= blockCount) return fail(15);
        block = header.next;
    }
    // The chain must hold every byte the stream claims.
    if (uint64_t(m_blocks.size()) * (blockSize - kBlockHeaderSize) < m_length) return fail(15);
    m_open = false;
    m_current = -1;
    return true;
}

bool VQStorageStream::Open(VQStorage* storage, uint32_t flags, VQFileException* out) {
    if (m_open) {
        if (out) *out = VQFileException(18, 0, m_name);
        return false;
    }
    if (m_blocks.empty()) {
        if (out) *out = VQFileException(15, 0, m_name);
        return false;
    }
    if ((flags & 0x6) && storage->IsReadOnly()) {
        if (out) *out = VQFileException(VQFileException::accessDenied, 5, storage->GetPath());
        return false;
    }
    m_storage = storage;
    m_buffer.assign(storage->GetBlockSize(), 0);
    try {
        storage->ReadBlock(m_buffer.data(), m_blocks.front().block);
    } catch (const VQFileException& e) {
        if (out) *out = e;
        m_buffer.clear();
        return false;
    }
    m_flags = flags;
    m_streamId = m_blocks.front().streamId;
    m_length = m_blocks.front().streamLength;
    m_position = m_offset = 0;
    m_current = 0;
    m_dirty = false;
    m_open = true;
    if ((flags & 0x1000) && !(flags & 0x2000)) {
        try {
            Truncate();
        } catch (const VQFileException& e) {
            if (out) *out = e;
            m_open = false;
            return false;
        }
    }
    return true;
}

void VQStorageStream::WriteHeaderOf(const VQStorageBlockHeader& header) {
    uint8_t bytes[kBlockHeaderSize];
    header.Encode(bytes);
    m_storage->WriteBlockPart(bytes, kBlockHeaderSize, header.block);
}

// The table is the authority on links: the buffer's header is refreshed from it.
void VQStorageStream::WriteBuffer() {
    const VQStorageBlockHeader& header = m_blocks[size_t(m_current)];
    header.Encode(m_buffer.data());
    m_storage->WriteBlock(m_buffer.data(), header.block);
    m_dirty = false;
}

void VQStorageStream::Close() {
    if (!m_open) return;
    // Closed whatever happens; a failed write is still reported.
    struct CloseGuard {
        VQStorageStream* stream;
        ~CloseGuard() {
            stream->m_open = false;
            stream->m_dirty = false;
            stream->m_current = -1;
            stream->m_buffer.clear();
            stream->m_buffer.shrink_to_fit();
        }
    } guard{this};
    if (m_dirty && m_current >= 0) WriteBuffer();
    if (IsWritable()) {
        m_blocks.front().streamLength = m_length;
        WriteHeaderOf(m_blocks.front());
    }
}

void VQStorageStream::Flush() {
    if (!m_open) Throw(22);
    if (m_dirty && m_current >= 0) WriteBuffer();
    m_storage->Flush();
}

int64_t VQStorageStream::Seek(int64_t offset, int origin) {
    if (!m_open) Throw(22);
    int64_t target = origin == 1 ? int64_t(m_position) + offset : origin == 2 ? int64_t(m_length) + offset : offset;
    if (target < 0) target = 0;
    if (target > int64_t(0xFFFFFFFF)) VQThrowFileException(VQFileException::badSeek, 0, m_name);
    const uint32_t payload = PayloadSize();
    SeekBlock(int(uint32_t(target) / payload));
    m_position = uint32_t(target);
    m_offset = m_position % payload;
    return target;
}

void VQStorageStream::SeekBlock(int index) {
    if (index == m_current) return;
    if (m_dirty && m_current >= 0) WriteBuffer();
    if (index < int(m_blocks.size())) {
        m_storage->ReadBlock(m_buffer.data(), m_blocks[size_t(index)].block);
        m_current = index;
        return;
    }
    if (!IsWritable()) {
        // Past the chain of a stream that cannot grow: nothing is current; reads stop
        // at the length, which the chain covers.
        m_current = -1;
        return;
    }
    while (int(m_blocks.size()) <= index) ExtendChain();
}

void VQStorageStream::ExtendChain() {
    uint16_t blockSize = 0;
    uint32_t block = m_storage->AllocateBlock(blockSize);
    if (block == 0) VQThrowFileException(VQFileException::diskFull, 0, m_storage->GetPath());
    VQStorageBlockHeader& last = m_blocks.back();
    last.next = block;
    WriteHeaderOf(last);
    VQStorageBlockHeader header = last;
    header.streamLength = kNoLength;
    header.previous = last.block;
    header.block = block;
    header.next = 0;
    // Written whole with a zero payload: a block taken from the free list still holds
    // a deleted stream's bytes, and a block skipped by a seek may never be written.
    std::fill(m_buffer.begin(), m_buffer.end(), uint8_t(0));
    header.Encode(m_buffer.data());
    m_storage->WriteBlock(m_buffer.data(), block);
    m_blocks.push_back(header);
    m_current = int(m_blocks.size()) - 1;
    m_dirty = false;
}

uint32_t VQStorageStream::Read(void* buffer, uint32_t count) {
    if (!m_open) Throw(22);
    if (!IsReadable()) Throw(19);
    if (m_position > m_length) Throw(23);
    count = std::min(count, m_length - m_position);
    auto* dest = static_cast<uint8_t*>(buffer);
    const uint32_t payload = PayloadSize();
    uint32_t done = 0;
    while (done < count) {
        SeekBlock(int(m_position / payload));
        if (m_current < 0) Throw(15);  // cannot happen with a checked chain
        uint32_t chunk = std::min(count - done, payload - m_offset);
        std::memcpy(dest + done, m_buffer.data() + kBlockHeaderSize + m_offset, chunk);
        done += chunk;
        Seek(chunk, 1);
    }
    return done;
}

void VQStorageStream::Write(const void* buffer, uint32_t count) {
    if (!m_open) Throw(22);
    if (!IsWritable()) Throw(20);
    if (uint64_t(m_position) + count > 0xFFFFFFFFull) VQThrowFileException(VQFileException::diskFull, 0, m_name);
    auto* src = static_cast<const uint8_t*>(buffer);
    const uint32_t payload = PayloadSize();
    uint32_t done = 0;
    while (done < count) {
        SeekBlock(int(m_position / payload));
        uint32_t chunk = std::min(count - done, payload - m_offset);
        std::memcpy(m_buffer.data() + kBlockHeaderSize + m_offset, src + done, chunk);
        m_dirty = true;
        m_length = std::max(m_length, m_position + chunk);
        done += chunk;
        // Moving on makes the next block current, so a write that ends on a block
        // boundary adds the following block to the chain.
        Seek(chunk, 1);
    }
}

void VQStorageStream::Truncate() {
    FreeBlocks(m_storage->GetFreeBlockList(), false);
    m_blocks.front().next = 0;
    WriteHeaderOf(m_blocks.front());
    if (m_current != 0) {
        // The current block was freed: the first one becomes current again.
        m_current = -1;
        m_dirty = false;
        SeekBlock(0);
    }
    // The old contents go too, so a write past the new end never shows them.
    std::fill(m_buffer.begin() + kBlockHeaderSize, m_buffer.end(), uint8_t(0));
    m_dirty = true;
    m_storage->GetContents().Flush();
    m_position = m_length = m_offset = 0;
}

void VQStorageStream::FreeBlocks(VQDWORDArray& freeList, bool all) {
    size_t keep = all ? 0 : 1;
    while (m_blocks.size() > keep) {
        freeList.Add(m_blocks.back().block);
        m_blocks.pop_back();
    }
}

#pragma once
// One named stream of a storage: the chain of its blocks, a buffer holding the
// current block, and the stream's position and length. The stream's byte at position
// p lies in block p / payload of the chain, at payload offset p % payload.

#include <cstdint>
#include <vector>

#include "foundation/errors/VQException.h"
#include "foundation/storage/VQStorageFormat.h"
#include "foundation/text/VQString.h"

class VQStorage;
class VQStreamFile;
class VQDWORDArray;

class VQStorageStream {
public:
    VQStorageStream() = default;
    // A stream file still attached is detached, so it never reaches a freed stream.
    ~VQStorageStream();
    VQStorageStream(const VQStorageStream&) = delete;
    VQStorageStream& operator=(const VQStorageStream&) = delete;

    // Allocates the first block, writes its header and opens the stream (position and
    // length 0). Returns the first block.
    uint32_t Create(VQStorage* storage, uint32_t streamId, uint32_t flags);
    // Reads the chain from its first block. Every header must be valid (cause 15) and
    // carry the first block's stream id (cause 17); the chain may not revisit a block
    // or leave the file (15) and must hold the recorded length (15). On failure the
    // table is emptied and out receives the cause with the stream's name.
    bool Load(VQStorage* storage, uint32_t firstBlock, const VQString& name, VQFileException* out);
    // Cause 18 when already open; a stream with write flags on a read-only storage is
    // refused (cause 5). Create (0x1000) without keep (0x2000) truncates.
    bool Open(VQStorage* storage, uint32_t flags, VQFileException* out);
    // Writes a dirty buffer and, for a stream opened for writing, the length into
    // the first block's header.
    void Close();
    void Flush();
    int64_t Seek(int64_t offset, int origin);
    uint32_t Read(void* buffer, uint32_t count);
    void Write(const void* buffer, uint32_t count);
    // Makes block index of the chain current; a stream open for writing extends its
    // chain to reach it.
    void SeekBlock(int index);
    // Frees every block but the first and clears its payload; the stream becomes empty.
    void Truncate();
    // Pushes the blocks on the free list from the last to the first (all) or to the
    // second, and drops them from the table.
    void FreeBlocks(VQDWORDArray& freeList, bool all);

    bool IsOpen() const { return m_open; }
    bool IsWritable() const { return (m_flags & 0x6) != 0; }
    bool IsReadable() const { return (m_flags & 0x5) != 0; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetStreamId() const { return m_streamId; }
    uint32_t GetPosition() const { return m_position; }
    uint32_t GetLength() const { return m_length; }
    const VQString& GetName() const { return m_name; }
    void SetName(const VQString& name) { m_name = name; }
    uint32_t GetFirstBlock() const { return m_blocks.empty() ? 0 : m_blocks.front().block; }
    // The chain, in order.
    const std::vector<VQStorageBlockHeader>& GetBlocks() const { return m_blocks; }

private:
    friend class VQStreamFile;

    void WriteBuffer();
    void WriteHeaderOf(const VQStorageBlockHeader& header);
    void ExtendChain();
    uint32_t PayloadSize() const;
    [[noreturn]] void Throw(int32_t cause) const;

    std::vector<VQStorageBlockHeader> m_blocks;
    std::vector<uint8_t> m_buffer;  // the current block, header and payload
    bool m_dirty = false;
    uint32_t m_offset = 0;  // within the current block's payload
    int m_current = -1;     // index of the current block in the table
    bool m_open = false;
    uint32_t m_flags = 0;
    VQStorage* m_storage = nullptr;
    uint32_t m_streamId = 0;
    uint32_t m_position = 0;
    uint32_t m_length = 0;
    VQString m_name;
    VQStreamFile* m_attachedFile = nullptr;
};

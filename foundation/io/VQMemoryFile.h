#pragma once
// A file held in memory: a growable buffer (grow step > 0) or a fixed buffer with
// contents (grow step 0) that cannot grow. Bytes that lengthening the file skips over
// (a write past the end, SetLength) read as zeros.

#include "foundation/io/VQFile.h"

class VQMemoryFile : public VQFile {
    VQ_DECLARE_CLASS(VQMemoryFile)
public:
    explicit VQMemoryFile(uint32_t growStep = 1024, uint32_t flags = 0);
    VQMemoryFile(void* buffer, uint32_t size, bool ownsBuffer, uint32_t growStep = 0, uint32_t flags = 0);
    ~VQMemoryFile() override;

    // Uses a buffer it does not own. With grow step 0 the file holds size bytes.
    void Attach(void* buffer, uint32_t size, uint32_t growStep = 0, uint32_t flags = 0);
    // Forgets the buffer without freeing it and returns it.
    void* Detach();

    int64_t GetPosition() const override { return m_position; }
    int64_t GetLength() const override { return m_length; }
    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    void Abort() override { Close(); }
    void Flush() override {}
    void Close() override;
    uint32_t GetBufferPtr(int command, uint32_t count, void** start, void** end) override;
    bool IsOpen() const override { return false; }
    void SetLength(int64_t length) override;

    const uint8_t* GetData() const { return m_buffer; }
    uint32_t GetAllocatedSize() const { return m_allocated; }

protected:
    virtual uint8_t* Alloc(uint32_t size);
    virtual uint8_t* Realloc(uint8_t* block, uint32_t size);
    virtual void Free(uint8_t* block);
    // Grows the allocation to at least size bytes, in multiples of the grow step.
    virtual void GrowFile(uint32_t size);

private:
    // Zeroes the bytes from the length up to to (inside the allocation).
    void ZeroGap(uint32_t to);

    uint32_t m_growStep = 0;
    uint32_t m_position = 0;
    uint32_t m_allocated = 0;
    uint32_t m_length = 0;
    uint8_t* m_buffer = nullptr;
    bool m_ownsBuffer = true;
};

// Opens untrusted bytes as a storage and reads every stream. The first byte picks
// the mode: bit 0 opens the storage writable, and then a stream is added, one is
// rewritten and one removed; what this system saved over an accepted file must open
// again, hold what was written, and keep nothing in its free blocks.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStorageContents.h"
#include "foundation/storage/VQStorageStream.h"
#include "foundation/storage/VQStreamFile.h"

namespace {

// The blocks in a vector, through the storage's byte-store hooks.
class VectorStorage : public VQStorage {
public:
    bool OpenBytes(std::vector<uint8_t> bytes, bool writable, VQFileException* out) {
        m_bytes = std::move(bytes);
        m_open = true;
        SetReadOnly(true);
        if (!LoadExisting(out)) return false;
        SetReadOnly(!writable);
        return true;
    }
    void Save() { CloseContents(!IsReadOnly()); }
    bool IsOpen() const override { return m_open; }
    std::vector<uint8_t> m_bytes;

protected:
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count) override {
        if (offset >= m_bytes.size()) return 0;
        uint32_t n = uint32_t(std::min<uint64_t>(count, m_bytes.size() - offset));
        std::memcpy(buffer, m_bytes.data() + offset, n);
        return n;
    }
    void WriteAt(uint64_t offset, const void* buffer, uint32_t count) override {
        // Keep a runaway writer from eating the machine.
        if (offset + count > (64u << 20)) VQThrowFileException(VQFileException::diskFull, 112);
        if (offset + count > m_bytes.size()) m_bytes.resize(offset + count);
        std::memcpy(m_bytes.data() + offset, buffer, count);
    }
    uint64_t GetStoreLength() const override { return m_bytes.size(); }
    void FlushStore() override {}

private:
    bool m_open = false;
};

std::vector<uint8_t> ReadWhole(VQStorage& storage, const VQString& name, bool& ok) {
    VQStreamFile file;
    ok = file.Open(&storage, name, VQStorage::kStreamRead);
    if (!ok) return {};
    std::vector<uint8_t> bytes(size_t(file.GetLength()));
    // A checked chain holds its whole length.
    if (file.Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) __builtin_trap();
    return bytes;
}

void Write(VQStorage& storage, const VQString& name, const std::vector<uint8_t>& bytes) {
    VQStreamFile file;
    VQFileException error;
    if (!file.Open(&storage, name, VQStorage::kStreamWrite, &error))
        VQThrowFileException(error.m_cause, error.m_osError, error.m_fileName);
    file.Write(bytes.data(), uint32_t(bytes.size()));
    file.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool writable = data[0] & 1;
    VectorStorage storage;
    VQFileException error;
    if (!storage.OpenBytes(std::vector<uint8_t>(data + 1, data + size), writable, &error)) return 0;

    std::vector<VQString> names;
    for (int i = 1; i < storage.GetContents().GetEntryCount(); ++i)
        names.push_back(storage.GetContents().GetEntry(i)->GetName());
    bool ok = false;
    for (const VQString& name : names) ReadWhole(storage, name, ok);
    if (!writable) return 0;

    const std::vector<uint8_t> added(5000 + size % 4096, 0xA5);
    try {
        Write(storage, VQString(u"Added by the fuzzer"), added);
        if (!names.empty() && !names.front().IsEmpty()) Write(storage, names.front(), std::vector<uint8_t>(size % 9000, 0x3C));
        if (names.size() > 1 && !names.back().IsEmpty()) storage.RemoveStream(names.back());
        storage.Save();
    } catch (const VQException&) {
        return 0;
    }
    VectorStorage again;
    if (!again.OpenBytes(storage.m_bytes, false, &error)) __builtin_trap();
    if (ReadWhole(again, VQString(u"Added by the fuzzer"), ok) != added || !ok) __builtin_trap();
    // Nothing of a deleted stream stays: every free block of the saved file is zero.
    const uint32_t blockSize = again.GetBlockSize();
    for (uint32_t block : again.GetFreeBlockList()) {
        auto first = again.m_bytes.begin() + int64_t(block) * blockSize;
        if (std::any_of(first, first + blockSize, [](uint8_t b) { return b != 0; })) __builtin_trap();
    }
    return 0;
}

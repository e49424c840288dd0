#pragma once
// The directory of a storage, kept in its stream "Contents" (stream id 0): the
// entries naming each stream's first block, and the list of free blocks.
//
// Stored form (little-endian): u32 version 1, u32 entry count, the 148-byte entries,
// then the free-block list (a VQDWORDArray). An entry:
//     0 u32 magic "ECQV"   4 u32 version 0x00010001   8 u16 entry size 148
//    10 name: 64 UTF-16 code units, at most 63 characters, NUL-terminated
//   138 2 bytes padding  140 u32 first block  144 u32 link (written 0, ignored)
// The first entry is always the directory itself.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/collections/VQArray.h"
#include "foundation/errors/VQException.h"
#include "foundation/object/VQObject.h"
#include "foundation/storage/VQStorageFormat.h"
#include "foundation/text/VQString.h"

class VQStorage;
class VQStorageStream;

struct VQStorageEntry {
    uint32_t magic = VQStorageFormat::kEntryMagic;
    uint32_t version = VQStorageFormat::kVersion;
    uint16_t size = VQStorageFormat::kEntrySize;
    char16_t name[64] = {};
    uint8_t padding[2] = {};
    uint32_t firstBlock = 0;
    // The stream object of this entry, owned by it; never stored.
    VQStorageStream* stream = nullptr;

    VQString GetName() const;
    // Takes at most 63 characters.
    void SetName(const VQString& text);
    void Encode(uint8_t* out) const;
    void Decode(const uint8_t* in);
};

class VQStorageContents : public VQObject {
    VQ_DECLARE_CLASS(VQStorageContents)
public:
    explicit VQStorageContents(VQStorage* storage = nullptr);
    ~VQStorageContents() override;
    VQStorageContents(const VQStorageContents&) = delete;
    VQStorageContents& operator=(const VQStorageContents&) = delete;

    VQStorage* GetStorage() const { return m_storage; }
    void SetStorage(VQStorage* storage) { m_storage = storage; }

    // A new entry with an empty name and no stream, at the tail.
    VQStorageEntry* AddEntry();
    // The first entry whose name equals the text exactly.
    VQStorageEntry* FindEntry(const VQString& name) const;
    void RemoveEntry(VQStorageEntry* entry);
    int GetEntryCount() const { return int(m_entries.size()); }
    VQStorageEntry* GetEntry(int index) const { return m_entries[size_t(index)].get(); }
    // Closes and deletes every entry's stream object.
    void CloseAllStreams();
    // That, then forgets the entries and the free list.
    void RemoveAll();
    // Forgets everything without writing a byte (open streams are dropped unsaved).
    void Discard();

    // Read or write the directory through the directory stream.
    void Load(VQStorageStream* stream);
    void Save(VQStorageStream* stream);
    // Saves through the first entry's stream when the storage is writable.
    void Flush();
    void Serialize(VQArchive& archive) override;

    // A new stream for a new (or reused empty-named) entry; the directory is saved.
    VQStorageStream* CreateStream(const VQString& name, uint32_t streamId, uint32_t flags, VQFileException* out);
    // Causes: 14 no storage, 15 no such stream, 18 the stream is open. The blocks go
    // to the free list from the last to the first, so the first is reused first.
    bool DeleteStream(const VQString& name, VQFileException* out);
    // The last number of the free list, removed from it; 0 when it is empty.
    uint32_t PopFreeBlock();
    VQDWORDArray& GetFreeBlockList() { return m_freeBlocks; }

private:
    VQStorage* m_storage;
    VQDWORDArray m_freeBlocks;
    std::vector<std::unique_ptr<VQStorageEntry>> m_entries;
    bool m_saving = false;
    uint32_t m_freeListTakes = 0;  // blocks taken from the free list, to spot a save that took one
    // The directory stream may hold old bytes up to here beyond what was last saved
    // (all of it in a file just read).
    uint32_t m_tailDirtyTo = UINT32_MAX;
};

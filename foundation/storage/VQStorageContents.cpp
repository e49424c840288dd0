#include "foundation/storage/VQStorageContents.h"

#include <algorithm>
#include <cstring>

#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStorageStream.h"
#include "foundation/storage/VQStreamFile.h"

using namespace VQStorageFormat;

VQ_IMPLEMENT_CLASS(VQStorageContents, VQObject, 2007, 0x1)

// ---- entries ----

VQString VQStorageEntry::GetName() const {
    int length = 0;
    while (length < 64 && name[length]) ++length;
    return VQString(name, length);
}

void VQStorageEntry::SetName(const VQString& text) {
    std::fill(std::begin(name), std::end(name), char16_t(0));
    int length = std::min(text.GetLength(), kMaxNameLength);
    std::copy(text.c_str(), text.c_str() + length, name);
}

void VQStorageEntry::Encode(uint8_t* out) const {
    std::memset(out, 0, kEntrySize);
    Put32(out + 0, magic);
    Put32(out + 4, version);
    Put16(out + 8, size);
    for (int i = 0; i < 64; ++i) Put16(out + 10 + 2 * i, name[i]);
    out[138] = padding[0];
    out[139] = padding[1];
    Put32(out + 140, firstBlock);
    Put32(out + 144, 0);  // the link to an open stream means nothing in the file
}

void VQStorageEntry::Decode(const uint8_t* in) {
    magic = Get32(in + 0);
    version = Get32(in + 4);
    size = Get16(in + 8);
    for (int i = 0; i < 64; ++i) name[i] = char16_t(Get16(in + 10 + 2 * i));
    padding[0] = in[138];
    padding[1] = in[139];
    firstBlock = Get32(in + 140);
    stream = nullptr;
}

// ---- the directory ----

VQStorageContents::VQStorageContents(VQStorage* storage) : m_storage(storage) {}

VQStorageContents::~VQStorageContents() { RemoveAll(); }

VQStorageEntry* VQStorageContents::AddEntry() {
    m_entries.push_back(std::make_unique<VQStorageEntry>());
    return m_entries.back().get();
}

VQStorageEntry* VQStorageContents::FindEntry(const VQString& name) const {
    for (const auto& entry : m_entries)
        if (entry->GetName() == name) return entry.get();
    return nullptr;
}

void VQStorageContents::RemoveEntry(VQStorageEntry* entry) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.get() == entry; });
    if (it == m_entries.end()) return;
    delete (*it)->stream;
    m_entries.erase(it);
}

void VQStorageContents::CloseAllStreams() {
    for (const auto& entry : m_entries) {
        if (!entry->stream) continue;
        try {
            entry->stream->Close();
        } catch (...) {
            // Forgetting the streams must finish; Close() of the storage reports
            // write failures before it gets here.
        }
        delete entry->stream;
        entry->stream = nullptr;
    }
}

void VQStorageContents::RemoveAll() {
    CloseAllStreams();
    m_entries.clear();
    m_freeBlocks.RemoveAll();
    m_tailDirtyTo = UINT32_MAX;
}

void VQStorageContents::Discard() {
    for (const auto& entry : m_entries) {
        delete entry->stream;
        entry->stream = nullptr;
    }
    m_entries.clear();
    m_freeBlocks.RemoveAll();
    m_tailDirtyTo = UINT32_MAX;
}

void VQStorageContents::Load(VQStorageStream* stream) {
    m_tailDirtyTo = UINT32_MAX;
    VQStreamFile file;
    VQFileException error;
    if (!file.Attach(m_storage, stream, 0x1, &error))
        VQThrowFileException(error.m_cause, error.m_osError, error.m_fileName);
    VQArchive archive(&file, VQArchive::load);
    Serialize(archive);
    archive.Close();
    file.Close();
}

void VQStorageContents::Save(VQStorageStream* stream) {
    if (m_saving) return;
    m_saving = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_saving};
    // Growing the directory stream can take a block from the free list after the
    // list was written; the directory is then written again, so the file never names
    // a block both free and used. The second pass is no longer, so it takes none.
    for (int pass = 0; pass < 4; ++pass) {
        uint32_t takes = m_freeListTakes;
        VQStreamFile file;
        VQFileException error;
        if (!file.Attach(m_storage, stream, 0x4, &error))
            VQThrowFileException(error.m_cause, error.m_osError, error.m_fileName);
        VQArchive archive(&file, VQArchive::store);
        Serialize(archive);
        archive.Close();
        // The stream never shrinks; what an earlier, longer directory left behind it
        // (the names of deleted streams) is cleared, once.
        uint32_t end = uint32_t(file.GetPosition());
        uint32_t dirtyTo = std::min(m_tailDirtyTo, uint32_t(file.GetLength()));
        if (end < dirtyTo) {
            std::vector<uint8_t> zero(dirtyTo - end, 0);
            file.Write(zero.data(), uint32_t(zero.size()));
        }
        m_tailDirtyTo = end;
        file.Close();
        if (takes == m_freeListTakes) return;
    }
}

void VQStorageContents::Flush() {
    if (!m_storage || m_storage->IsReadOnly() || m_entries.empty()) return;
    VQStorageStream* directory = m_entries.front()->stream;
    if (directory && !directory->IsOpen()) Save(directory);
}

void VQStorageContents::Serialize(VQArchive& ar) {
    uint8_t bytes[kEntrySize];
    if (ar.IsStoring()) {
        ar.WriteU32(1);
        ar.WriteU32(uint32_t(m_entries.size()));
        for (const auto& entry : m_entries) {
            entry->Encode(bytes);
            ar.Write(bytes, kEntrySize);
        }
        m_freeBlocks.Serialize(ar);
        return;
    }
    uint32_t version = ar.ReadU32();
    if (version != 1) {
        VQString detail;
        detail.Format(u"storage directory version %u", version);
        VQThrowArchiveException(VQArchiveException::badSchema, detail);
    }
    uint32_t count = ar.ReadU32();
    // Entries are read one at a time, so a bogus count costs no more than the data.
    for (uint32_t i = 0; i < count; ++i) {
        if (ar.Read(bytes, kEntrySize) != kEntrySize) {
            VQString detail;
            detail.Format(u"storage directory ends inside entry %u of %u", i, count);
            VQThrowArchiveException(VQArchiveException::endOfFile, detail);
        }
        AddEntry()->Decode(bytes);
    }
    m_freeBlocks.Serialize(ar);
}

// ---- streams ----

VQStorageStream* VQStorageContents::CreateStream(const VQString& name, uint32_t streamId, uint32_t flags,
                                                 VQFileException* out) {
    if (!m_storage || !(flags & 0x1000) || name.GetLength() > kMaxNameLength) return nullptr;
    // An entry without a name is taken over with its blocks; never the first, which is
    // the directory itself whatever its stored name.
    for (size_t i = 1; i < m_entries.size(); ++i) {
        VQStorageEntry* entry = m_entries[i].get();
        if (!entry->GetName().IsEmpty()) continue;
        entry->SetName(name);
        bool created = false;
        if (!entry->stream) {
            entry->stream = new VQStorageStream;
            created = true;
            if (!entry->stream->Load(m_storage, entry->firstBlock, name, out)) {
                delete entry->stream;
                entry->stream = nullptr;
                entry->SetName(VQString());
                return nullptr;
            }
        }
        entry->stream->SetName(name);
        if (!entry->stream->Open(m_storage, flags, out)) {
            if (created) {
                delete entry->stream;
                entry->stream = nullptr;
            }
            entry->SetName(VQString());
            return nullptr;
        }
        Flush();
        return entry->stream;
    }
    auto stream = std::make_unique<VQStorageStream>();
    stream->SetName(name);
    uint32_t first = stream->Create(m_storage, streamId, flags);
    VQStorageEntry* entry = AddEntry();
    entry->SetName(name);
    entry->firstBlock = first;
    entry->stream = stream.release();
    Flush();
    return entry->stream;
}

bool VQStorageContents::DeleteStream(const VQString& name, VQFileException* out) {
    if (!m_storage) {
        if (out) *out = VQFileException(14, 0, VQString());
        return false;
    }
    if (name.GetLength() > kMaxNameLength) return false;
    VQStorageEntry* entry = FindEntry(name);
    if (!entry || !entry->stream) {
        if (out) *out = VQFileException(15, 0, name);
        return false;
    }
    if (entry->stream->IsOpen()) {
        if (out) *out = VQFileException(18, 0, name);
        return false;
    }
    entry->stream->FreeBlocks(m_freeBlocks, true);
    RemoveEntry(entry);
    Flush();
    return true;
}

uint32_t VQStorageContents::PopFreeBlock() {
    if (!m_storage || m_freeBlocks.IsEmpty()) return 0;
    uint32_t block = m_freeBlocks[m_freeBlocks.GetSize() - 1];
    m_freeBlocks.RemoveAt(m_freeBlocks.GetSize() - 1);
    ++m_freeListTakes;
    Flush();
    return block;
}

/*
 * Converts a take-away record to its stored form and back in two layers. Write serializes the
 * inner record into a memory file, passes it through VQStoredBytes and puts the marker and sizes
 * in front; Read undoes these steps in reverse and assigns the caller's record last. Both turn
 * archive exceptions and failed allocations into Result values, while WriteInner and ReadInner let
 * them through. The record shares its dictionary by reference count, which the destructor, the
 * moves and SetDictionary keep balanced.
 */
#include "players/takeaway/VQTakeAwayRecord.h"

#include <new>
#include <utility>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/uniqueid/VQUniqueIDList.h"
#include "players/launcher/VQStoredBytes.h"
#include "swf/core/VQRenderDictionary.h"

VQTakeAwayRecord::~VQTakeAwayRecord() {
    if (m_dictionary) m_dictionary->Release();
}

// The default member values are already in place, so the assignment finds a null dictionary and
// has nothing to release.
VQTakeAwayRecord::VQTakeAwayRecord(VQTakeAwayRecord&& other) noexcept { *this = std::move(other); }

VQTakeAwayRecord& VQTakeAwayRecord::operator=(VQTakeAwayRecord&& other) noexcept {
    if (this == &other) return *this;
    presentationId = other.presentationId;
    flags = other.flags;
    movieBounds = other.movieBounds;
    backgroundColor = other.backgroundColor;
    frameRate = other.frameRate;
    playbackChain = std::move(other.playbackChain);
    snapshotChain = std::move(other.snapshotChain);
    // Moving a chain empties its body but only copies its class id, so the source would still look
    // like a playback point; the reset makes it null and the source incomplete.
    other.playbackChain = {};
    other.snapshotChain = {};
    if (m_dictionary) m_dictionary->Release();
    // The reference changes hands without AddRef or Release, and the null left in the source keeps
    // its destructor from dropping it a second time.
    m_dictionary = std::exchange(other.m_dictionary, nullptr);
    return *this;
}

void VQTakeAwayRecord::SetDictionary(VQRenderDictionary* dictionary) {
    if (dictionary == m_dictionary) return;
    if (dictionary) {
        dictionary->SetRefCounted();
        dictionary->AddRef();
    }
    if (m_dictionary) m_dictionary->Release();
    m_dictionary = dictionary;
}

namespace VQTakeAwayImage {

namespace {

constexpr char16_t kTakeAwayMagic[] = u"vqce";

void TakeAwayWriteObjectRecord(VQArchive& archive, const VQTakeAwayObjectRecord& record) {
    archive.BeginWriteTag(record.classId, record.IsNull());
    if (!record.IsNull() && !record.body.empty()) archive.Write(record.body.data(), uint32_t(record.body.size()));
    archive.EndWriteTag();
}

// One object record: the null record or a playback point's; anything else is refused.
VQTakeAwayObjectRecord TakeAwayReadObjectRecord(VQArchive& archive) {
    VQTakeAwayObjectRecord record;
    const int64_t start = archive.GetPosition();
    record.classId = archive.BeginReadTag();
    const uint32_t length = archive.GetTagLength();
    // The tag is popped once its length is known, because the body is taken as plain bytes and not
    // parsed at this layer.
    archive.PopTag();
    // Class -1 with length 0 passes and class -1 with length 5 does not, while class 1107 passes
    // with any length, even 0.
    const bool known = (record.classId == -1 && length == 0) || record.classId == VQTakeAwayRecord::kPlaybackPointClassId;
    if (!known) {
        VQString detail;
        detail.Format(u"take-away chain record of class %d, length %u at byte %lld", record.classId, length,
                      (long long)start);
        VQThrowArchiveException(VQArchiveException::badClass, detail);
    }
    // ReadBytes grows with what it reads, so a bogus length cannot allocate beyond the data.
    if (length > 0) record.body = archive.ReadBytes(length);
    return record;
}

// An archive reading bytes the caller keeps alive.
struct TakeAwayLoadingArchive {
    TakeAwayLoadingArchive(const uint8_t* data, size_t size)
        : file(const_cast<uint8_t*>(data), uint32_t(size), false, 0), archive(&file, VQArchive::load) {}
    // The file is declared first because the archive is built on it and must be destroyed before
    // it.
    VQMemoryFile file;
    VQArchive archive;
};

}  // namespace

// Needs a complete record, since the dictionary is used without a null check; Write refuses
// incomplete records before calling this.
void WriteInner(VQArchive& archive, const VQTakeAwayRecord& record) {
    archive.WriteString(VQString(kTakeAwayMagic));
    const_cast<VQUniqueID&>(record.presentationId).Serialize(archive);
    archive.WriteS32(record.flags);
    archive << record.movieBounds;
    archive.WriteU32(record.backgroundColor);
    archive.WriteS32(record.frameRate);
    VQRenderDictionary* dictionary = record.GetDictionary();
    {
        VQArchiveContextScope context(archive, static_cast<VQObject*>(dictionary));
        dictionary->Serialize(archive);
    }
    TakeAwayWriteObjectRecord(archive, record.playbackChain);
    TakeAwayWriteObjectRecord(archive, record.snapshotChain);
}

bool ReadInner(VQArchive& archive, VQTakeAwayRecord& record) {
    // A wrong marker returns false, while damage further on arrives as an exception with the
    // record partly filled, so Read passes a local record.
    if (!(archive.ReadString() == kTakeAwayMagic)) return false;
    record.presentationId.Serialize(archive);
    record.flags = archive.ReadS32();
    archive >> record.movieBounds;
    record.backgroundColor = archive.ReadU32();
    record.frameRate = archive.ReadS32();
    auto* dictionary = new VQRenderDictionary;
    // The record takes its reference before the dictionary is read, so if Serialize throws, the
    // record's destructor releases it.
    record.SetDictionary(dictionary);
    dictionary->Serialize(archive);
    record.playbackChain = TakeAwayReadObjectRecord(archive);
    record.snapshotChain = TakeAwayReadObjectRecord(archive);
    return true;
}

Result Write(const VQTakeAwayRecord& record, std::vector<uint8_t>& out, Trailer trailer) {
    out.clear();
    if (!record.IsComplete()) return Result::incomplete;
    try {
        VQMemoryFile inner(0x10000);
        {
            VQArchive archive(&inner, VQArchive::store | VQArchive::noFlushOnDelete);
            WriteInner(archive, record);
            if (trailer == Trailer::kEmptyIdList) VQUniqueIDList().Serialize(archive);
            // Close flushes into the memory file, so it must come before the length is taken. With
            // noFlushOnDelete the destructor does not flush when an exception unwinds past it.
            archive.Close();
        }
        const uint64_t rawSize = uint64_t(inner.GetLength());
        // The same cap of 268,435,456 bytes that Read applies, so no image is written that Read
        // would refuse for its raw size; it also lets the size fit its 32-bit field.
        if (rawSize > kMaxRawSize) return Result::writeFailed;
        std::vector<uint8_t> stored = VQStoredBytes::Store(inner.GetData(), size_t(rawSize));

        VQMemoryFile outer(0x10000);
        {
            VQArchive archive(&outer, VQArchive::store | VQArchive::noFlushOnDelete);
            archive.WriteString(VQString(kTakeAwayMagic));
            archive.WriteU32(kVersion);
            archive.WriteU32(uint32_t(rawSize));
            archive.WriteU32(uint32_t(stored.size()));
            archive.Write(stored.data(), uint32_t(stored.size()));
            archive.Close();
        }
        out.assign(outer.GetData(), outer.GetData() + outer.GetLength());
        return Result::ok;
    } catch (const VQException&) {
    } catch (const std::bad_alloc&) {
    }
    // Both handlers fall through to here, so a failed write leaves the output empty and not partly
    // filled.
    out.clear();
    return Result::writeFailed;
}

Result Read(const uint8_t* data, size_t size, VQTakeAwayRecord& record) {
    // The memory file takes a 32-bit length, and a larger size would be truncated by the cast.
    if (size > 0xFFFFFFFFu) return Result::badSizes;
    std::vector<uint8_t> raw;
    try {
        TakeAwayLoadingArchive outer(data, size);
        if (!(outer.archive.ReadString() == kTakeAwayMagic)) return Result::badMagic;
        outer.archive.ReadU32();  // any version is read the same way
        const uint32_t rawSize = outer.archive.ReadU32();
        const uint32_t storedSize = outer.archive.ReadU32();
        const int64_t at = outer.archive.GetPosition();
        // The position is checked first so that the subtraction cannot wrap. With 100 bytes and a
        // header ending at 24, a stored size of 76 passes and 77 is cut short. Bytes after the
        // stored ones are ignored.
        if (at < 0 || uint64_t(at) > size || storedSize > size - size_t(at)) return Result::cutShort;
        if (!VQStoredBytes::SizesAcceptable(storedSize, rawSize, kMaxRawSize)) return Result::badSizes;
        if (!VQStoredBytes::Load(data + at, storedSize, rawSize, kMaxRawSize, raw)) return Result::badData;
    } catch (const VQArchiveException& e) {
        // Only running out of bytes counts as cut short; another archive error in the header is
        // reported as a bad marker.
        return e.m_cause == VQArchiveException::endOfFile ? Result::cutShort : Result::badMagic;
    } catch (const VQException&) {
        return Result::badMagic;
    } catch (const std::bad_alloc&) {
        return Result::badSizes;
    }

    VQTakeAwayRecord read;
    try {
        TakeAwayLoadingArchive inner(raw.data(), raw.size());
        if (!ReadInner(inner.archive, read)) return Result::badInner;
    } catch (const VQException&) {
        return Result::badInner;
    } catch (const std::bad_alloc&) {
        return Result::badInner;
    }
    // A record fresh from a file follows no presenter yet, so these two bits go and the others
    // stay: flags 0x0E become 0x08.
    read.flags &= ~(VQTakeAwayRecord::kFlagLive | VQTakeAwayRecord::kFlagFollowing);
    record = std::move(read);
    return Result::ok;
}

const char* Describe(Result result) {
    switch (result) {
        case Result::ok: return "ok";
        case Result::incomplete: return "the take-away holds no presentation to write";
        case Result::badMagic: return "not a take-away record";
        case Result::cutShort: return "the take-away record is cut short";
        case Result::badSizes: return "the take-away record's sizes do not fit its bytes";
        case Result::badData: return "the take-away record's data is damaged";
        case Result::badInner: return "the take-away record's contents are damaged";
        case Result::writeFailed: return "the take-away record could not be written";
    }
    // Each enumerator returns above, so only a value outside the enumeration gets here.
    return "?";
}

}  // namespace VQTakeAwayImage

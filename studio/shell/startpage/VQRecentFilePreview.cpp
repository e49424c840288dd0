/*
 * Lifts the preview stream out of a document and hands it to the viewer file reader in the form
 * that reader takes. The sizes in the stream's header are checked first; then a viewer file is put
 * together in memory, its magic and three numbers followed by the stored bytes, and the reader's
 * verdict becomes the status. The caller's object is passed on only in that last step, so earlier
 * failures leave it alone.
 */
#include "studio/shell/startpage/VQRecentFilePreview.h"

#include <cstring>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStreamFile.h"
#include "players/launcher/VQStoredBytes.h"

namespace {

constexpr uint8_t kViewerMagic[12] = {0xFF, 0xFE, 0xFF, 0x04, 'v', 0, 'q', 0, 'c', 0, 'v', 0};
constexpr uint32_t kStreamHeaderSize = 12;

void PutU32(uint8_t* p, uint32_t value) {
    // Lowest byte first on any machine: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

}  // namespace

VQRecentFilePreview::Status VQRecentFilePreview::Read(const std::string& path, VQViewerFile& out) {
    VQStorage storage;
    if (!storage.Open(VQString::FromUtf8(path), VQStorage::kOpenRead)) return Status::unreadable;
    std::vector<uint8_t> file;
    try {
        VQArchive archive(&storage, VQArchive::load, false, 4096);
        if (!storage.StreamExists(VQString(kStreamName))) return Status::none;
        VQStreamFile* stream = archive.OpenStream(VQString(kStreamName), VQStorage::kStreamRead);
        if (!stream) return Status::unreadable;
        const int64_t length = stream->GetLength();
        if (length < int64_t(kStreamHeaderSize)) return Status::badSizes;
        const uint32_t version = archive.ReadU32();
        const uint32_t rawSize = archive.ReadU32();
        const uint32_t storedSize = archive.ReadU32();
        // A document for which no image could be built says so with two zero sizes.
        if (rawSize == 0 && storedSize == 0) return Status::none;
        // The length is at least 12 here, so the subtraction cannot wrap: a stream of 100 bytes
        // allows a stored size up to 88.
        if (uint64_t(storedSize) > uint64_t(length) - kStreamHeaderSize ||
            !VQStoredBytes::SizesAcceptable(storedSize, rawSize, kMaxRawSize))
            return Status::badSizes;
        // The stored bytes behind a viewer file's header, so the viewer file's reader
        // checks and reads the payload.
        file.resize(VQViewerFile::kHeaderSize + storedSize);
        // The magic fills bytes 0 to 11, so the numbers go to 12, 16 and 20.
        std::memcpy(file.data(), kViewerMagic, sizeof kViewerMagic);
        PutU32(file.data() + 12, version);
        PutU32(file.data() + 16, rawSize);
        PutU32(file.data() + 20, storedSize);
        const std::vector<uint8_t> stored = archive.ReadBytes(storedSize);
        // Fewer bytes than asked for would make the copy below read past the end of the vector.
        if (stored.size() != storedSize) return Status::badSizes;
        if (storedSize) std::memcpy(file.data() + VQViewerFile::kHeaderSize, stored.data(), storedSize);
        archive.CloseStream();
    } catch (const std::exception&) {
        return Status::unreadable;
    }
    storage.Abort();
    switch (out.Read(file.data(), file.size(), path)) {
        case VQViewerFile::Status::ok: return Status::ok;
        case VQViewerFile::Status::badSizes: return Status::badSizes;
        case VQViewerFile::Status::badImage: return Status::badImage;
        default: return Status::badContent;
    }
}

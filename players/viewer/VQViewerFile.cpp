/*
 * Turns a viewer file into a reference-counted dictionary and presentation. ReadFile checks the
 * header on disk, loads only the stored bytes it announces and passes them to Read. Read has
 * Unpack repeat those checks and produce the raw payload, then decodes it into a local object that
 * is moved into this one only on success. A refused read leaves the earlier content in place and
 * puts a sentence from Describe in m_error.
 */
#include "players/viewer/VQViewerFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQFileAccess.h"
#include "foundation/io/VQMemoryFile.h"
#include "players/launcher/VQStoredBytes.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPlaybackLimits.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

const uint8_t kViewerMagic[12] = {0xFF, 0xFE, 0xFF, 0x04, 'v', 0, 'q', 0, 'c', 0, 'v', 0};

// All count bytes at offset; false when the file ends before or a read fails.
bool ViewerReadAt(int fd, uint8_t* buffer, size_t count, uint64_t offset) {
    size_t done = 0;
    while (done < count) {
        // pread may return fewer bytes than asked, so each pass continues at buffer + done and
        // offset + done; the descriptor's own position is not used.
        const ssize_t n = ::pread(fd, buffer + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the file, which can come early if the file shrank after its length
        // was taken.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Built byte by byte, so host byte order and alignment don't matter: 00 01 00 00 gives 256. Each
// byte is widened before its shift, since a promoted int could not hold 0x80 << 24.
uint32_t ViewerGetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Each loaded object is counted and holds one reference while it is here.
template <typename T>
T* ViewerNewCounted() {
    T* object = new T;
    object->SetRefCounted();
    object->AddRef();
    return object;
}

// Nulls the caller's own pointer through the reference, so a second Clear releases nothing twice.
template <typename T>
void ViewerRelease(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

}  // namespace

VQViewerFile::~VQViewerFile() { Clear(); }

// The members take their null and zero defaults first, so the Clear inside the assignment finds
// nothing to release.
VQViewerFile::VQViewerFile(VQViewerFile&& other) noexcept { *this = std::move(other); }

VQViewerFile& VQViewerFile::operator=(VQViewerFile&& other) noexcept {
    if (this != &other) {
        // After Clear both pointers here are null, so the swaps leave other owning nothing and no
        // reference count changes.
        Clear();
        std::swap(m_dictionary, other.m_dictionary);
        std::swap(m_presentation, other.m_presentation);
        m_backgroundColor = other.m_backgroundColor;
        m_frameRate = other.m_frameRate;
        m_version = other.m_version;
        m_error = std::move(other.m_error);
    }
    return *this;
}

void VQViewerFile::Clear() {
    ViewerRelease(m_presentation);
    ViewerRelease(m_dictionary);
    m_backgroundColor = 0;
    m_frameRate = 0;
    m_version = 0;
}

// Bytes after the stored ones are allowed: a 100-byte file has 76 after its header, so a stored
// size of 70 passes this first test and 80 fails. Callers must know the file holds a whole header
// before subtracting kHeaderSize, or the unsigned difference wraps.
bool VQViewerFile::SizesAcceptable(uint64_t storedSize, uint64_t rawSize, uint64_t bytesAfterHeader) {
    return storedSize <= bytesAfterHeader && VQStoredBytes::SizesAcceptable(storedSize, rawSize, kMaxRawSize);
}

VQViewerFile::Status VQViewerFile::Unpack(const uint8_t* data, size_t size, std::vector<uint8_t>& payload) {
    payload.clear();
    // The size test comes first: it keeps memcmp inside the data and the subtraction below from
    // wrapping.
    if (size < kHeaderSize || std::memcmp(data, kViewerMagic, sizeof kViewerMagic) != 0) return Status::notViewerFile;
    const uint32_t rawSize = ViewerGetU32(data + 16);
    const uint32_t storedSize = ViewerGetU32(data + 20);
    if (!SizesAcceptable(storedSize, rawSize, size - kHeaderSize)) return Status::badSizes;
    if (!VQStoredBytes::Load(data + kHeaderSize, storedSize, rawSize, kMaxRawSize, payload)) return Status::badImage;
    return Status::ok;
}

VQViewerFile::Status VQViewerFile::Read(const uint8_t* data, size_t size, const std::string& displayName) {
    std::vector<uint8_t> payload;
    Status status = Unpack(data, size, payload);
    // Owns whatever gets built, so if a record throws halfway its destructor drops the references
    // already taken.
    VQViewerFile loaded;
    std::string detail;
    if (status == Status::ok) {
        // Unpack has already established that the 24 header bytes are there.
        loaded.m_version = ViewerGetU32(data + 12);
        try {
            VQMemoryFile file(payload.empty() ? nullptr : payload.data(), uint32_t(payload.size()), false, 0);
            VQArchive archive(&file, VQArchive::load);
            // The calls from here follow the payload's order; moving one would make the later ones
            // read the wrong bytes.
            loaded.m_dictionary = ViewerNewCounted<VQRenderDictionary>();
            archive.SetSWFContext(static_cast<VQObject*>(loaded.m_dictionary));
            loaded.m_dictionary->Serialize(archive);
            archive.SetSWFContext(nullptr);
            loaded.m_backgroundColor = archive.ReadU32();
            loaded.m_frameRate = archive.ReadS32();
            loaded.m_presentation = ViewerNewCounted<VQPresentation>();
            // The presentation is read with the finished dictionary as context, so the dictionary
            // has to be loaded before it.
            archive.SetSWFContext(static_cast<VQObject*>(loaded.m_dictionary));
            loaded.m_presentation->SerializePlayback(archive, true, nullptr);
            archive.SetSWFContext(nullptr);
        } catch (const VQPlaybackLimitException& error) {
            status = Status::tooLarge;
            detail = error.m_detail.ToUtf8();
        } catch (const VQException& error) {
            status = Status::badContent;
            detail = error.what();
        } catch (const std::bad_alloc&) {
            // No detail is set, so the message carries no bracketed part.
            status = Status::badContent;
        }
    }
    if (status != Status::ok) {
        m_error = Describe(status, displayName, detail);
        return status;
    }
    *this = std::move(loaded);
    m_error.clear();
    return Status::ok;
}

VQViewerFile::Status VQViewerFile::ReadFile(const std::string& path) {
    const int fd = VQOpenRegularFile(path, O_RDONLY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        // Reached both when the open failed and when only fstat did; just the second has a
        // descriptor to close.
        if (fd >= 0) ::close(fd);
        m_error = Describe(Status::unreadable, path);
        return Status::unreadable;
    }
    const uint64_t length = uint64_t(info.st_size);
    // Only the header is read first, so that a file whose sizes are refused is never
    // loaded whole.
    uint8_t header[kHeaderSize];
    // A header that cannot be read is reported like one that is too short, not as unreadable.
    if (length < kHeaderSize || !ViewerReadAt(fd, header, kHeaderSize, 0)) {
        ::close(fd);
        m_error = Describe(Status::notViewerFile, path);
        return Status::notViewerFile;
    }
    if (std::memcmp(header, kViewerMagic, sizeof kViewerMagic) != 0) {
        ::close(fd);
        m_error = Describe(Status::notViewerFile, path);
        return Status::notViewerFile;
    }
    const uint32_t storedSize = ViewerGetU32(header + 20);
    if (!SizesAcceptable(storedSize, ViewerGetU32(header + 16), length - kHeaderSize)) {
        ::close(fd);
        m_error = Describe(Status::badSizes, path);
        return Status::badSizes;
    }
    // The size check bounds this by the file's own length, whatever the header claims.
    std::vector<uint8_t> bytes(kHeaderSize + size_t(storedSize));
    std::memcpy(bytes.data(), header, kHeaderSize);
    const bool read = ViewerReadAt(fd, bytes.data() + kHeaderSize, storedSize, kHeaderSize);
    ::close(fd);
    if (!read) {
        m_error = Describe(Status::unreadable, path);
        return Status::unreadable;
    }
    // Read checks the same header again, now with exactly storedSize bytes behind it.
    return Read(bytes.data(), bytes.size(), path);
}

std::string VQViewerFile::Describe(Status status, const std::string& displayName, const std::string& detail) {
    const std::string name = "\"" + displayName + "\"";
    // Only badContent and tooLarge use this; a detail of "x" ends their sentence with " (x)." and
    // an empty one with just the full stop.
    const std::string where = detail.empty() ? std::string() : " (" + detail + ")";
    switch (status) {
    case Status::ok:
        return std::string();
    case Status::unreadable:
        return "The file " + name + " could not be read.";
    case Status::notViewerFile:
        return "The file " + name + " is not a Corvantide Viewer file.";
    case Status::badSizes:
    case Status::badImage:
        return "The file " + name + " is damaged: its stored presentation is incomplete or corrupt.";
    case Status::badContent:
        return "The file " + name + " is damaged or was made by a newer program: its presentation cannot be read" +
               where + ".";
    case Status::tooLarge:
        return "The file " + name + " holds a larger presentation than this player plays" + where + ".";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return std::string();
}

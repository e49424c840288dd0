/*
 * Keeps named blocks of bytes behind the end of a file image and finds, reads and rewrites them.
 * The layout is image, resource data, directory, then a footer of fixed size, so Parse starts at
 * the file's end and works back to the directory. Opening from a path or from memory fills the
 * same state, and ReadAt hides which of the two is in use. Compose writes a whole new layout to a
 * sink from the open source and a list of changes, and Update runs it from one file into a
 * replacement file.
 */
#include "platform/resources/VQAppendedResources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/io/VQFileAccess.h"
#include "foundation/text/VQString.h"
#include "platform/files/VQReplacementFile.h"

namespace {

// The stored numbers are little-endian and put together byte by byte, so neither the host's byte
// order nor alignment matters: bytes 34 12 give 0x1234.
uint16_t AppendedLoad16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t AppendedLoad32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t AppendedLoad64(const uint8_t* p) { return uint64_t(AppendedLoad32(p)) | (uint64_t(AppendedLoad32(p + 4)) << 32); }

// Counterpart of the load functions: the lowest byte goes first.
void AppendedStore16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void AppendedStore32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void AppendedStore64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The same rule is applied to names read from a directory and to names in changes, so Compose does
// not write a name that Parse would refuse. Bytes from 0x80 up pass, which allows UTF-8.
bool AcceptAppendedName(std::string_view name) {
    if (name.empty() || name.size() > VQAppendedResources::kMaxNameBytes) return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Ignores case for ASCII letters only, whatever the locale; other bytes must be equal. "Icon" and
// "ICON" are therefore the same resource.
bool SameAppendedName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

VQAppendedResources::~VQAppendedResources() { Close(); }

// Bytes given to OpenBytes are only forgotten, not freed, since they belong to the caller.
// Pointers obtained from Find are invalid afterwards.
void VQAppendedResources::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_bytes = nullptr;
    m_fileSize = 0;
    m_imageSize = 0;
    m_status = Status::closed;
    m_resources.clear();
}

VQAppendedResources::Status VQAppendedResources::OpenFile(const std::string& path) {
    Close();
    m_fd = VQOpenRegularFile(path, O_RDONLY);
    struct stat st {};
    // The descriptor may be open although fstat failed, so it is closed here before the state is
    // reported as unreadable.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        return m_status = Status::unreadable;
    }
    m_fileSize = uint64_t(st.st_size);
    return m_status = Parse();
}

// The data is not copied and must stay valid until Close or the next open. Null data counts as an
// empty file.
VQAppendedResources::Status VQAppendedResources::OpenBytes(const uint8_t* data, size_t size) {
    Close();
    m_bytes = data;
    m_fileSize = data ? size : 0;
    return m_status = Parse();
}

// Reads exactly count bytes or fails. The range is tested by subtraction because offset + count
// could wrap: in a file of 100 bytes, 20 bytes at offset 90 fail as 20 > 10. pread takes its own
// offset, so no file position is shared between calls.
bool VQAppendedResources::ReadAt(uint64_t offset, void* buffer, size_t count) const {
    if (offset > m_fileSize || count > m_fileSize - offset) return false;
    if (count == 0) return true;
    if (m_bytes) {
        std::memcpy(buffer, m_bytes + offset, count);
        return true;
    }
    if (m_fd < 0) return false;
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        ssize_t n = ::pread(m_fd, p, count, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended earlier than its recorded size, for instance because it was
        // cut short after opening.
        if (n <= 0) return false;
        p += n;
        offset += uint64_t(n);
        count -= size_t(n);
    }
    return true;
}

VQAppendedResources::Status VQAppendedResources::Parse() {
    m_resources.clear();
    // Until a valid footer is found the whole file counts as image, so Compose can append to a
    // file that has no resources yet.
    m_imageSize = m_fileSize;
    if (m_fileSize < kFooterSize) return Status::none;
    uint8_t footer[kFooterSize];
    if (!ReadAt(m_fileSize - kFooterSize, footer, kFooterSize)) return Status::unreadable;
    if (std::memcmp(footer, kMagic, 8) != 0) return Status::none;

    const uint32_t version = AppendedLoad32(footer + 8);
    const uint32_t count = AppendedLoad32(footer + 12);
    const uint64_t imageSize = AppendedLoad64(footer + 16);
    const uint64_t dirOffset = AppendedLoad64(footer + 24);
    const uint64_t dirSize = AppendedLoad64(footer + 32);
    // The checks below test dirOffset against footerAt before subtracting, so the difference
    // cannot wrap. With the footer at 960 and the directory at 900, dirSize must be 60 and
    // imageSize at most 900.
    const uint64_t footerAt = m_fileSize - kFooterSize;
    // The directory ends where the footer starts, and the image ends before it.
    if (version != kVersion || count > kMaxResources || dirOffset > footerAt || dirSize != footerAt - dirOffset ||
        dirSize > kMaxDirectoryBytes || imageSize > dirOffset)
        return Status::damaged;

    // dirSize comes from the file, but by now it is bounded by kMaxDirectoryBytes and the file's
    // length, so it cannot ask for an arbitrary amount of memory.
    std::vector<uint8_t> dir(static_cast<size_t>(dirSize));
    if (!ReadAt(dirOffset, dir.data(), dir.size())) return Status::unreadable;
    size_t at = 0;
    std::vector<Resource> resources;
    resources.reserve(count);
    // Reads a 16-bit length and that many bytes, moving at along. An entry is type, name, 64-bit
    // offset and 64-bit size, so type "A" with name "BC" takes 3 + 4 + 16 = 23 bytes.
    auto readName = [&](std::string& out) {
        if (dir.size() - at < 2) return false;
        size_t length = AppendedLoad16(dir.data() + at);
        at += 2;
        if (length > dir.size() - at) return false;
        out.assign(reinterpret_cast<const char*>(dir.data() + at), length);
        at += length;
        return AcceptAppendedName(out);
    };
    for (uint32_t i = 0; i < count; ++i) {
        Resource r;
        if (!readName(r.type) || !readName(r.name) || dir.size() - at < 16) return Status::damaged;
        r.offset = AppendedLoad64(dir.data() + at);
        r.size = AppendedLoad64(dir.data() + at + 8);
        at += 16;
        // Between the image and the directory.
        if (r.offset < imageSize || r.offset > dirOffset || r.size > dirOffset - r.offset) return Status::damaged;
        // Find returns the first match, so a second resource of the same type and name could not
        // be reached; such a directory is refused.
        for (const Resource& other : resources)
            if (SameAppendedName(other.type, r.type) && SameAppendedName(other.name, r.name)) return Status::damaged;
        resources.push_back(std::move(r));
    }
    // The entries must fill the directory exactly; bytes left over mean that count and size
    // disagree.
    if (at != dir.size()) return Status::damaged;
    // The members are set only after all checks, so a damaged file leaves no half-read list
    // behind.
    m_imageSize = imageSize;
    m_resources = std::move(resources);
    return Status::ok;
}

// The pointer goes into m_resources and holds until the object is closed or opened again.
const VQAppendedResources::Resource* VQAppendedResources::Find(const std::string& type, const std::string& name) const {
    for (const Resource& r : m_resources)
        if (SameAppendedName(r.type, type) && SameAppendedName(r.name, name)) return &r;
    return nullptr;
}

// The size is checked before memory is taken for it. out is filled only after a complete read and
// is empty on failure.
bool VQAppendedResources::Read(const Resource& resource, std::vector<uint8_t>& out, uint64_t maxBytes) const {
    out.clear();
    if (m_status != Status::ok || resource.size > maxBytes || resource.size > m_fileSize) return false;
    std::vector<uint8_t> bytes(size_t(resource.size));
    if (!ReadAt(resource.offset, bytes.data(), bytes.size())) return false;
    out = std::move(bytes);
    return true;
}

bool VQAppendedResources::Read(const std::string& type, const std::string& name, std::vector<uint8_t>& out,
                               uint64_t maxBytes) const {
    const Resource* r = Find(type, name);
    if (!r) {
        out.clear();
        return false;
    }
    return Read(*r, out, maxBytes);
}

VQAppendedResources::Change VQAppendedResources::Put(std::string type, std::string name, std::vector<uint8_t> bytes) {
    return Change{false, std::move(type), std::move(name), std::move(bytes)};
}

VQAppendedResources::Change VQAppendedResources::Remove(std::string type, std::string name) {
    return Change{true, std::move(type), std::move(name), {}};
}

// Applies the changes in order, then writes the new layout front to back. A false return may come
// after the sink has received data, so the caller must discard what it has collected.
bool VQAppendedResources::Compose(const std::vector<Change>& changes, const Sink& sink) const {
    if (m_status != Status::ok && m_status != Status::none) return false;
    // The resulting set: an existing resource (source index) or a change (change index).
    struct Planned {
        std::string type;
        std::string name;
        const Resource* existing = nullptr;
        const Change* change = nullptr;
        uint64_t size = 0;
    };
    std::vector<Planned> plan;
    // The plan points into m_resources and changes instead of copying the data; neither is altered
    // during the call.
    for (const Resource& r : m_resources) plan.push_back({r.type, r.name, &r, nullptr, r.size});
    for (const Change& c : changes) {
        if (!AcceptAppendedName(c.type) || !AcceptAppendedName(c.name)) return false;
        auto it = std::find_if(plan.begin(), plan.end(), [&](const Planned& p) {
            return SameAppendedName(p.type, c.type) && SameAppendedName(p.name, c.name);
        });
        // Removing a resource that does not exist is no error.
        if (c.remove) {
            if (it != plan.end()) plan.erase(it);
        } else if (it != plan.end()) {
            // A replacement keeps the place in the order and the spelling of the existing type and
            // name; only the bytes are new.
            it->existing = nullptr;
            it->change = &c;
            it->size = c.bytes.size();
        } else {
            plan.push_back({c.type, c.name, nullptr, &c, c.bytes.size()});
        }
    }
    if (plan.size() > kMaxResources) return false;

    // The image, copied in pieces.
    std::vector<uint8_t> chunk(1u << 16);
    auto copyRange = [&](uint64_t offset, uint64_t size) {
        while (size > 0) {
            size_t n = size_t(std::min<uint64_t>(size, chunk.size()));
            if (!ReadAt(offset, chunk.data(), n) || !sink(chunk.data(), n)) return false;
            offset += n;
            size -= n;
        }
        return true;
    };
    if (!copyRange(0, m_imageSize)) return false;
    // Position in the output, recorded as each resource's new offset. With an image of 1000 bytes
    // and resources of 30 and 50, the offsets are 1000 and 1030, and at ends at 1080, where the
    // directory begins.
    uint64_t at = m_imageSize;
    std::vector<uint8_t> dir;
    for (const Planned& p : plan) {
        if (p.existing) {
            if (!copyRange(p.existing->offset, p.existing->size)) return false;
        } else if (!p.change->bytes.empty() && !sink(p.change->bytes.data(), p.change->bytes.size())) {
            return false;
        }
        AppendedStore16(dir, uint16_t(p.type.size()));
        dir.insert(dir.end(), p.type.begin(), p.type.end());
        AppendedStore16(dir, uint16_t(p.name.size()));
        dir.insert(dir.end(), p.name.begin(), p.name.end());
        AppendedStore64(dir, at);
        AppendedStore64(dir, p.size);
        at += p.size;
    }
    if (dir.size() > kMaxDirectoryBytes) return false;
    // The fields must keep the order and widths that Parse reads: magic at 0, version at 8, count
    // at 12, image size at 16, directory offset at 24 and its size at 32.
    std::vector<uint8_t> footer(kMagic, kMagic + 8);
    AppendedStore32(footer, kVersion);
    AppendedStore32(footer, uint32_t(plan.size()));
    AppendedStore64(footer, m_imageSize);
    AppendedStore64(footer, at);
    AppendedStore64(footer, dir.size());
    return (dir.empty() || sink(dir.data(), dir.size())) && sink(footer.data(), footer.size());
}

bool VQAppendedResources::Update(const std::string& sourcePath, const std::string& targetPath,
                                 const std::vector<Change>& changes, VQFileException* error, VQReplacementMode mode) {
    VQAppendedResources source;
    Status status = source.OpenFile(sourcePath);
    // A file without resources is a valid source; it simply gets its first ones.
    if (status != Status::ok && status != Status::none) {
        if (error) {
            const bool damaged = status == Status::damaged;
            *error = VQFileException(damaged ? VQFileException::invalidFile : VQFileException::fileNotFound,
                                     damaged ? 13 : 2, VQString::FromUtf8(sourcePath));
        }
        return false;
    }
    struct stat st {};
    // Only the permission bits are kept, without the file type: 0100755 becomes 0755.
    const uint32_t newFileMode = ::fstat(source.m_fd, &st) == 0 ? uint32_t(st.st_mode & 07777) : 0666u;
    VQReplacementFile file;
    if (!file.Begin(targetPath, newFileMode, error, mode)) return false;
    VQFileException writeError;
    // Tells a failed write, which has its own error to pass on, from a source that could not be
    // read or a change that was refused.
    bool writeFailed = false;
    bool composed = source.Compose(changes, [&](const void* data, size_t size) {
        if (file.Write(data, size, &writeError)) return true;
        writeFailed = true;
        return false;
    });
    // A partly written result is abandoned here; Commit is reached only when the footer, the last
    // piece, has been written.
    if (!composed) {
        file.Abort();
        if (error) {
            *error = writeFailed ? writeError
                                 : VQFileException(VQFileException::invalidFile, 13, VQString::FromUtf8(sourcePath));
        }
        return false;
    }
    return file.Commit(error);
}

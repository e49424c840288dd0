#pragma once
// Resources added to an executable after it was built (a projector's own presentation,
// a take-away record, the packed player inside the launcher), appended after the
// executable's image:
//
//   [image bytes][resource bytes ...][directory][footer]
//
// Footer, the last 40 bytes, little-endian: magic "VQAPPEND", u32 version (1), u32
// resource count, u64 image size (where the appended part starts), u64 directory
// offset, u64 directory size. Directory: per resource u16 type length, the type's UTF-8
// bytes, u16 name length, the name's UTF-8 bytes, u64 offset, u64 size. Types and names
// compare ignoring ASCII case, as resource names do.
//
// The file is outside input: every offset, size, count and name length is checked
// against the file before it is used. Updating writes a new file beside the target
// with the new set and renames it over the target, keeping its permission bits.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/errors/VQException.h"
#include "platform/files/VQReplacementFile.h"

class VQAppendedResources {
public:
    enum class Status {
        closed,      // nothing opened
        none,        // a readable file without appended resources
        ok,          // the directory was read
        damaged,     // a footer whose values do not fit the file
        unreadable,  // the file could not be opened or read
    };
    struct Resource {
        std::string type;
        std::string name;
        uint64_t offset = 0;
        uint64_t size = 0;
    };

    static constexpr char kMagic[9] = "VQAPPEND";
    static constexpr uint32_t kVersion = 1;
    static constexpr size_t kFooterSize = 40;
    static constexpr uint32_t kMaxResources = 1024;
    static constexpr size_t kMaxNameBytes = 255;
    static constexpr uint64_t kMaxDirectoryBytes = 1u << 20;
    static constexpr uint64_t kDefaultMaxReadBytes = uint64_t(1) << 30;

    VQAppendedResources() = default;
    ~VQAppendedResources();
    VQAppendedResources(const VQAppendedResources&) = delete;
    VQAppendedResources& operator=(const VQAppendedResources&) = delete;

    // A file on disk (a Linux path); it stays open until Close, so a file renamed over
    // it meanwhile does not change what is read.
    Status OpenFile(const std::string& path);
    // The running program's own executable.
    Status OpenRunningExecutable() { return OpenFile("/proc/self/exe"); }
    // Bytes in memory, which the caller keeps alive while this is open.
    Status OpenBytes(const uint8_t* data, size_t size);
    void Close();

    Status GetStatus() const { return m_status; }
    // The length of the image before the appended part (the whole file when it has
    // none).
    uint64_t GetImageSize() const { return m_imageSize; }
    uint64_t GetFileSize() const { return m_fileSize; }
    const std::vector<Resource>& GetResources() const { return m_resources; }
    const Resource* Find(const std::string& type, const std::string& name) const;
    // Reads a resource's bytes; false when it is larger than maxBytes or the file
    // cannot give them all.
    bool Read(const Resource& resource, std::vector<uint8_t>& out, uint64_t maxBytes = kDefaultMaxReadBytes) const;
    bool Read(const std::string& type, const std::string& name, std::vector<uint8_t>& out,
              uint64_t maxBytes = kDefaultMaxReadBytes) const;

    // A change of the set: put (add or replace) or remove.
    struct Change {
        bool remove = false;
        std::string type;
        std::string name;
        std::vector<uint8_t> bytes;
    };
    static Change Put(std::string type, std::string name, std::vector<uint8_t> bytes);
    static Change Remove(std::string type, std::string name);

    // The bytes of a file made of this one's image, its resources with the changes
    // applied (kept ones in their order, new ones after them), a directory and a
    // footer, handed to sink piece by piece. False when a change names an unacceptable
    // type or name, the set would exceed the bounds, this container is not open (none
    // or ok), reading fails or sink refuses.
    using Sink = std::function<bool(const void* data, size_t size)>;
    bool Compose(const std::vector<Change>& changes, const Sink& sink) const;

    // Writes sourcePath's image and resources with the changes applied to targetPath
    // (they may be the same file: an update in place) through a new file beside the
    // target, flushed and renamed over it. The target keeps its permission bits; a new
    // target gets the source's (less the umask), and so does every target with
    // kNewFile (a program published over another file). A source whose appended part is
    // damaged is refused.
    static bool Update(const std::string& sourcePath, const std::string& targetPath, const std::vector<Change>& changes,
                       VQFileException* error = nullptr, VQReplacementMode mode = VQReplacementMode::kKeepTarget);

private:
    Status Parse();
    bool ReadAt(uint64_t offset, void* buffer, size_t count) const;

    int m_fd = -1;
    const uint8_t* m_bytes = nullptr;
    uint64_t m_fileSize = 0;
    uint64_t m_imageSize = 0;
    Status m_status = Status::closed;
    std::vector<Resource> m_resources;
};

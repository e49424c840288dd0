#include "foundation/storage/VQStorage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/collections/VQArray.h"
#include "foundation/io/VQFileAccess.h"
#include "foundation/storage/VQStorageContents.h"
#include "foundation/storage/VQStorageStream.h"
#include "foundation/text/VQPath.h"

using namespace VQStorageFormat;

VQ_IMPLEMENT_ABSTRACT_CLASS(VQStorage, VQFile)

namespace {

// Block sizes below this cannot come from this system; they would also make block
// indexes of a 4 GB stream overflow.
constexpr uint32_t kMinBlockSize = 256;
constexpr int32_t kSharingViolation = 32;  // the Windows error of a share-mode conflict

int32_t OsError(int err) { return VQFileException::ErrnoToOsError(err); }

// A failed read, write or flush of the store throws the cause the system's error names
// (a full disk, a read-only file system), so that the report can say so.
[[noreturn]] void ThrowStoreError(int err, int32_t fallback, const VQString& path) {
    const int32_t os = OsError(err);
    VQThrowFileException(VQFileException::CauseOfOsError(os, fallback), os, path);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Copies the whole of one file into another, in the kernel where it can.
bool CopyFile(int from, int to) {
    off_t in = 0;
    off_t out = 0;
    for (;;) {
        ssize_t n = ::copy_file_range(from, &in, to, &out, size_t(1) << 30, 0);
        if (n > 0) continue;
        if (n == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
        return false;
    }
    // Plain reads and writes from where the kernel stopped.
    char buffer[65536];
    for (;;) {
        ssize_t n = ::pread(from, buffer, sizeof buffer, in);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::pwrite(to, buffer + done, size_t(n - done), out);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
            out += w;
        }
        in += n;
    }
}

// The working files of a target are "." + its name + "~" + eight hex digits, in its folder.
constexpr size_t kWorkSuffixDigits = 8;

std::string WorkFilePrefix(const std::string& targetPath) {
    size_t slash = targetPath.rfind('/');
    std::string base = targetPath.substr(slash == std::string::npos ? 0 : slash + 1);
    return FolderOf(targetPath) + "/." + base + "~";
}

bool SameFile(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Removes the working files of the target that no process holds: a writer holds its
// working file locked until it renames it, so one that can be locked was left by a
// writer that died mid-save.
void RemoveStaleWorkFiles(const std::string& targetPath) {
    const std::string prefix = WorkFilePrefix(targetPath);
    const std::string folder = FolderOf(targetPath);
    const std::string namePrefix = prefix.substr(folder.size() + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() != namePrefix.size() + kWorkSuffixDigits || name.compare(0, namePrefix.size(), namePrefix) != 0)
            continue;
        if (!std::all_of(name.begin() + long(namePrefix.size()), name.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
            continue;
        std::string path = folder + "/" + name;
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

VQStorage::VQStorage() : m_contents(std::make_unique<VQStorageContents>(this)) {}

VQStorage::~VQStorage() { Abort(); }

bool VQStorage::IsOpen() const { return m_fd >= 0; }

void VQStorage::SetPath(const VQString& path) { m_path = path; }

bool VQStorage::Fail(VQFileException* out, int32_t cause, int32_t osError, const VQString& name) {
    if (out) *out = VQFileException(cause, osError, name);
    return false;
}

uint32_t VQStorage::GetNextStreamId() const { return m_header.size() >= kFileHeaderSize ? Get32(&m_header[16]) : 0; }

// ---- the byte store ----

uint32_t VQStorage::ReadAt(uint64_t offset, void* buffer, uint32_t count) {
    if (m_fd < 0) VQThrowFileException(21, 0, m_path);
    auto* dest = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(m_fd, dest + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowStoreError(errno, VQFileException::genericException, m_path);
        if (n == 0) break;
        done += uint32_t(n);
    }
    return done;
}

void VQStorage::WriteAt(uint64_t offset, const void* buffer, uint32_t count) {
    if (m_fd < 0) VQThrowFileException(21, 0, m_path);
    auto* src = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(m_fd, src + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ThrowStoreError(n < 0 ? errno : ENOSPC, VQFileException::genericException, m_path);
        done += uint32_t(n);
    }
}

uint64_t VQStorage::GetStoreLength() const {
    if (m_fd < 0) return 0;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) VQThrowFileException(VQFileException::invalidFile, OsError(errno), m_path);
    return uint64_t(st.st_size);
}

void VQStorage::FlushStore() {
    if (m_fd >= 0 && ::fsync(m_fd) != 0) ThrowStoreError(errno, VQFileException::diskFull, m_path);
}

// ---- the storage as a file ----

int64_t VQStorage::GetPosition() const {
    if (!IsOpen()) VQThrowFileException(VQFileException::invalidFile, 0, m_path);
    return int64_t(m_position);
}

int64_t VQStorage::GetLength() const { return int64_t(GetStoreLength()); }

uint32_t VQStorage::Read(void* buffer, uint32_t count) {
    if (!IsOpen()) VQThrowFileException(21, 0, m_path);
    uint32_t n = ReadAt(m_position, buffer, count);
    m_position += n;
    return n;
}

void VQStorage::Write(const void* buffer, uint32_t count) {
    if (!IsOpen()) VQThrowFileException(21, 0, m_path);
    if (m_readOnly) VQThrowFileException(VQFileException::accessDenied, 5, m_path);
    WriteAt(m_position, buffer, count);
    m_position += count;
}

int64_t VQStorage::Seek(int64_t offset, int origin) {
    if (!IsOpen()) VQThrowFileException(VQFileException::badSeek, 0, m_path);
    int64_t base = origin == current ? int64_t(m_position) : origin == end ? int64_t(GetStoreLength()) : 0;
    if ((origin < begin || origin > end) || base + offset < 0)
        VQThrowFileException(VQFileException::badSeek, 131, m_path);
    m_position = uint64_t(base + offset);
    return int64_t(m_position);
}

void VQStorage::Flush() {
    // Blocks go straight to the store; the store is made durable when it is committed.
}

// ---- blocks ----

uint32_t VQStorage::GetBlockCount() const {
    return uint32_t(std::min<uint64_t>(GetStoreLength() / m_blockSize, 0xFFFFFFFFu));
}

VQDWORDArray& VQStorage::GetFreeBlockList() { return m_contents->GetFreeBlockList(); }

void VQStorage::ReadBlock(void* buffer, uint32_t block) { ReadBlockPart(buffer, m_blockSize, block); }

void VQStorage::ReadBlockPart(void* buffer, uint32_t bytes, uint32_t block) {
    if (!IsOpen()) VQThrowFileException(21, 0, m_path);
    bytes = std::min(bytes, m_blockSize);
    if (ReadAt(uint64_t(block) * m_blockSize, buffer, bytes) != bytes)
        VQThrowFileException(VQFileException::endOfFile, 38, m_path);
}

void VQStorage::CheckWritable(uint32_t block, uint32_t bytes) const {
    if (!IsOpen()) VQThrowFileException(21, 0, m_path);
    if (m_readOnly) VQThrowFileException(VQFileException::accessDenied, 5, m_path);
    // Streams never write the header block or past the blocks the file holds.
    if (block == 0 || block >= GetBlockCount() || bytes > m_blockSize) VQThrowFileException(14, 0, m_path);
}

void VQStorage::WriteBlock(const void* buffer, uint32_t block) { WriteBlockPart(buffer, m_blockSize, block); }

void VQStorage::WriteBlockPart(const void* buffer, uint32_t bytes, uint32_t block) {
    CheckWritable(block, bytes);
    WriteAt(uint64_t(block) * m_blockSize, buffer, bytes);
}

uint32_t VQStorage::AllocateBlock(uint16_t& blockSize) {
    blockSize = uint16_t(m_blockSize);
    if (!IsOpen() || m_readOnly) return 0;
    if (uint32_t block = m_contents->PopFreeBlock()) return block;
    uint64_t length = GetStoreLength();
    if (length % m_blockSize != 0 || length / m_blockSize >= 0xFFFFFFFFu) return 0;
    uint32_t block = uint32_t(length / m_blockSize);
    std::vector<uint8_t> zero(m_blockSize, 0);
    WriteAt(uint64_t(block) * m_blockSize, zero.data(), m_blockSize);
    return block;
}

void VQStorage::WriteHeader() {
    if (m_readOnly) VQThrowFileException(VQFileException::accessDenied, 5, m_path);
    WriteAt(0, m_header.data(), uint32_t(m_header.size()));
}

// ---- streams ----

VQStorageStream* VQStorage::OpenStream(const VQString& name, uint32_t flags, VQFileException* out) {
    if (!IsOpen()) {
        Fail(out, 21, 0, m_path);
        return nullptr;
    }
    if (name.IsEmpty() || name.GetLength() > kMaxNameLength) return nullptr;
    if (VQStorageEntry* entry = m_contents->FindEntry(name)) {
        // The directory is written by the storage alone.
        if (entry == m_contents->GetEntry(0) && (flags & 0x6)) {
            Fail(out, 18, 0, name);
            return nullptr;
        }
        bool created = false;
        if (!entry->stream) {
            entry->stream = new VQStorageStream;
            created = true;
            if (!entry->stream->Load(this, entry->firstBlock, name, out)) {
                delete entry->stream;
                entry->stream = nullptr;
                return nullptr;
            }
        }
        if (!entry->stream->Open(this, flags, out)) {
            // Only a stream object made here goes; an open one belongs to its user.
            if (created) {
                delete entry->stream;
                entry->stream = nullptr;
            }
            return nullptr;
        }
        return entry->stream;
    }
    if (!(flags & 0x1000)) {
        Fail(out, 15, 0, name);
        return nullptr;
    }
    if (m_readOnly) {
        Fail(out, VQFileException::accessDenied, 5, m_path);
        return nullptr;
    }
    uint32_t id = GetNextStreamId();
    VQStorageStream* stream = nullptr;
    try {
        stream = m_contents->CreateStream(name, id, flags, out);
        if (stream && stream->GetStreamId() == id) {
            Put32(&m_header[16], id + 1);
            WriteHeader();
        }
    } catch (const VQFileException& e) {
        if (out) *out = e;
        return nullptr;
    }
    return stream;
}

bool VQStorage::StreamExists(const VQString& name) const {
    return IsOpen() && !name.IsEmpty() && name.GetLength() <= kMaxNameLength && m_contents->FindEntry(name);
}

bool VQStorage::RemoveStream(const VQString& name, VQFileException* out) {
    if (out) out->m_fileName = m_path;
    if (!IsOpen()) return Fail(out, 21, 0, m_path);
    if (name.IsEmpty() || name.GetLength() > kMaxNameLength) return false;
    VQStorageEntry* entry = m_contents->FindEntry(name);
    if (!entry) return Fail(out, 15, 0, name);
    if (m_readOnly) return Fail(out, VQFileException::accessDenied, 5, m_path);
    if (entry == m_contents->GetEntry(0)) return Fail(out, 18, 0, name);
    if (!entry->stream) {
        auto stream = std::make_unique<VQStorageStream>();
        if (!stream->Load(this, entry->firstBlock, name, out)) return false;
        entry->stream = stream.release();
    }
    try {
        return m_contents->DeleteStream(name, out);
    } catch (const VQFileException& e) {
        if (out) *out = e;
        return false;
    }
}

// ---- laying out and reading the structure ----

void VQStorage::CreateNew() {
    m_blockSize = kDefaultBlockSize;
    m_header.assign(m_blockSize, 0);
    Put32(&m_header[0], kFileMagic);
    Put32(&m_header[4], kVersion);
    Put32(&m_header[8], kFileHeaderSize);
    Put16(&m_header[12], uint16_t(m_blockSize));
    Put32(&m_header[16], 1);  // next stream id
    Put32(&m_header[20], 1);  // the directory's first block
    m_contents->Discard();
    WriteHeader();

    VQStorageEntry* entry = m_contents->AddEntry();
    entry->SetName(VQString(u"Contents"));
    auto directory = std::make_unique<VQStorageStream>();
    directory->SetName(VQString(u"Contents"));
    entry->firstBlock = directory->Create(this, 0, 0x1014);
    directory->Close();
    entry->stream = directory.release();
    m_contents->Flush();
}

bool VQStorage::LoadExisting(VQFileException* out) {
    m_contents->Discard();
    auto notStorage = [&]() {
        m_contents->Discard();
        return Fail(out, 14, 0, m_path);
    };
    try {
        uint64_t length = GetStoreLength();
        uint8_t head[kFileHeaderSize];
        if (length < kFileHeaderSize || ReadAt(0, head, kFileHeaderSize) != kFileHeaderSize) return notStorage();
        if (Get32(head) != kFileMagic) return notStorage();
        uint32_t blockSize = Get16(head + 12);
        if (blockSize < kMinBlockSize || length < 2ull * blockSize) return notStorage();
        m_blockSize = blockSize;
        const uint32_t blockCount = GetBlockCount();
        const uint32_t directoryBlock = Get32(head + 20);
        if (directoryBlock == 0 || directoryBlock >= blockCount) return notStorage();
        uint8_t magic[4];
        ReadBlockPart(magic, 4, directoryBlock);
        if (Get32(magic) != kBlockMagic) return notStorage();
        m_header.assign(m_blockSize, 0);
        ReadBlock(m_header.data(), 0);

        auto directory = std::make_unique<VQStorageStream>();
        if (!directory->Load(this, directoryBlock, VQString(u"Contents"), out)) return false;
        try {
            m_contents->Load(directory.get());
        } catch (const VQArchiveException&) {
            return notStorage();
        }
        if (m_contents->GetEntryCount() == 0) {
            m_contents->Discard();
            return Fail(out, 16, 0, m_path);
        }
        VQStorageEntry* first = m_contents->GetEntry(0);
        if (first->firstBlock != directoryBlock) return notStorage();
        directory->SetName(first->GetName());
        first->stream = directory.release();

        // Every block belongs to at most one stream or to the free list.
        std::vector<uint8_t> owner(blockCount, 0);
        enum : uint8_t { unused, used, free };
        for (int i = 0; i < m_contents->GetEntryCount(); ++i) {
            VQStorageEntry* entry = m_contents->GetEntry(i);
            if (!entry->stream) {
                auto stream = std::make_unique<VQStorageStream>();
                if (!stream->Load(this, entry->firstBlock, entry->GetName(), out)) {
                    m_contents->Discard();
                    return false;
                }
                entry->stream = stream.release();
            }
            for (const VQStorageBlockHeader& header : entry->stream->GetBlocks()) {
                if (owner[header.block] != unused) {
                    VQString name = entry->GetName();
                    m_contents->Discard();
                    return Fail(out, 17, 0, name);
                }
                owner[header.block] = used;
            }
        }
        const VQDWORDArray& freeBlocks = m_contents->GetFreeBlockList();
        for (uint32_t block : freeBlocks) {
            if (block == 0 || block >= blockCount || owner[block] != unused) return notStorage();
            owner[block] = free;
        }
    } catch (const VQFileException& e) {
        m_contents->Discard();
        if (out) *out = e;
        return false;
    }
    return true;
}

void VQStorage::CloseContents(bool save) {
    if (!save) {
        m_contents->RemoveAll();
        return;
    }
    // The streams first, so their data and lengths are in before the directory.
    for (int i = 1; i < m_contents->GetEntryCount(); ++i)
        if (VQStorageStream* stream = m_contents->GetEntry(i)->stream) stream->Close();
    m_contents->Flush();
    // Deleted streams leave nothing in the saved file: the blocks they freed (and any
    // a file came with) are cleared.
    std::vector<uint8_t> zero(m_blockSize, 0);
    for (uint32_t block : m_contents->GetFreeBlockList()) WriteBlock(zero.data(), block);
    m_contents->RemoveAll();
}

// ---- the disk file ----

bool VQStorage::Open(const VQString& path, uint32_t flags, VQFileException* out) {
    Abort();
    m_path = path;
    m_flags = m_openFlags = flags;
    m_position = 0;
    if (!OpenDisk(path, flags, out)) {
        ReleaseDisk(true);
        m_contents->Discard();
        m_flags = m_openFlags = 0;
        m_readOnly = true;
        return false;
    }
    m_ownsFile = true;
    return true;
}

bool VQStorage::OpenDisk(const VQString& path, uint32_t flags, VQFileException* out) {
    std::string native = VQPathToNative(path);
    const bool wantsWrite = (flags & 0x6) != 0;
    // Readers share the file, whatever share mode they ask for; a writer holds it alone.
    const int lockKind = wantsWrite ? LOCK_EX : LOCK_SH;

    struct stat st {};
    bool exists = ::stat(native.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return Fail(out, VQFileException::accessDenied, 5, path);
    if (exists && !S_ISREG(st.st_mode)) {
        const int32_t os = OsError(kVQNotRegularFileErrno);
        return Fail(out, VQFileException::OsErrorToCause(os), os, path);
    }
    if (!exists && errno != ENOENT) return Fail(out, VQFileException::OsErrorToCause(OsError(errno)), OsError(errno), path);
    if (!exists && !wantsWrite) return Fail(out, VQFileException::fileNotFound, 2, path);

    // The rename at Close replaces the file a link points to, not the link; also when
    // the link names a file not made yet.
    m_targetPath = native;
    if (!exists && !VQResolveLinkTarget(native, m_targetPath)) {
        const int32_t os = OsError(errno);
        return Fail(out, VQFileException::OsErrorToCause(os), os, path);
    }
    if (exists) {
        if (char* real = ::realpath(native.c_str(), nullptr)) {
            m_targetPath = real;
            std::free(real);
        }
        // Lock the file that is at the path once locked: a writer that renamed a new
        // file over it meanwhile leaves the old one locked, so look again.
        for (int attempt = 0;; ++attempt) {
            m_lockFd = VQOpenRegularFile(m_targetPath, O_RDONLY);
            if (m_lockFd < 0) {
                int32_t os = OsError(errno);
                return Fail(out, VQFileException::OsErrorToCause(os), os, path);
            }
            if (::flock(m_lockFd, lockKind | LOCK_NB) != 0) {
                int err = errno;
                if (err == EWOULDBLOCK) return Fail(out, VQFileException::sharingViolation, kSharingViolation, path);
                return Fail(out, VQFileException::OsErrorToCause(OsError(err)), OsError(err), path);
            }
            struct stat locked {};
            struct stat now {};
            if (::fstat(m_lockFd, &locked) == 0 && ::stat(m_targetPath.c_str(), &now) == 0 &&
                locked.st_dev == now.st_dev && locked.st_ino == now.st_ino) {
                st = locked;
                break;
            }
            ::close(m_lockFd);
            m_lockFd = -1;
            if (attempt == 8) return Fail(out, VQFileException::sharingViolation, kSharingViolation, path);
        }
    }

    const bool keepExisting = exists && ((flags & 0x1) || (flags & 0x2000));
    bool writable = wantsWrite;
    if (exists && writable)
        writable = ::access(m_targetPath.c_str(), W_OK) == 0 && ::access(FolderOf(m_targetPath).c_str(), W_OK) == 0;

    if (keepExisting) {
        // Check the file where it is before anything is copied.
        m_fd = m_lockFd;
        m_readOnly = true;
        if (!LoadExisting(out)) {
            m_fd = -1;
            return false;
        }
        if (!writable) return true;
    } else if (exists && !writable) {
        // An existing file that may not be replaced.
        return Fail(out, VQFileException::accessDenied, 5, path);
    }

    // Writers work on a new file beside the target, locked while they live.
    RemoveStaleWorkFiles(m_targetPath);
    int work = -1;
    for (int attempt = 0; attempt < 16 && work < 0; ++attempt) {
        uint32_t salt = 0;
        if (::getrandom(&salt, sizeof salt, GRND_NONBLOCK) != sizeof salt) salt = uint32_t(::getpid()) * 2654435761u + uint32_t(attempt);
        char suffix[kWorkSuffixDigits + 1];
        std::snprintf(suffix, sizeof suffix, "%08x", salt);
        m_workPath = WorkFilePrefix(m_targetPath) + suffix;
        work = ::open(m_workPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (work < 0 && errno != EEXIST) break;
        if (work < 0) continue;
        // Another writer's clean-up may have taken the file between its creation and the
        // lock; then it is no longer at its name and another is made.
        if (::flock(work, LOCK_EX) != 0 || !SameFile(work, m_workPath)) {
            ::close(work);
            work = -1;
            errno = EEXIST;
        }
    }
    if (work < 0) {
        int32_t os = OsError(errno);
        m_workPath.clear();
        m_fd = -1;
        return Fail(out, VQFileException::OsErrorToCause(os), os, path);
    }
    if (exists) (void)::fchmod(work, st.st_mode & 07777);
    if (keepExisting && !CopyFile(m_lockFd, work)) {
        int32_t os = OsError(errno);
        ::close(work);
        m_fd = -1;
        return Fail(out, VQFileException::OsErrorToCause(os), os, path);
    }
    m_fd = work;
    m_readOnly = false;
    if (!keepExisting) {
        try {
            CreateNew();
        } catch (const VQFileException& e) {
            if (out) *out = e;
            return false;
        }
    }
    return true;
}

void VQStorage::CommitDisk() {
    FlushStore();
    int fd = m_fd;
    m_fd = -1;
    if (m_lockFd == fd) m_lockFd = -1;
    if (::close(fd) != 0) ThrowStoreError(errno, VQFileException::diskFull, m_path);
    if (::rename(m_workPath.c_str(), m_targetPath.c_str()) != 0)
        ThrowStoreError(errno, VQFileException::diskFull, m_path);
    m_workPath.clear();
    // The rename itself must survive a crash.
    int folder = ::open(FolderOf(m_targetPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
}

void VQStorage::ReleaseDisk(bool removeWorkFile) {
    if (m_fd >= 0 && m_fd != m_lockFd) ::close(m_fd);
    if (m_lockFd >= 0) ::close(m_lockFd);
    m_fd = m_lockFd = -1;
    if (removeWorkFile && !m_workPath.empty()) ::unlink(m_workPath.c_str());
    m_workPath.clear();
    m_targetPath.clear();
}

void VQStorage::Close() {
    if (!IsOpen()) return;
    try {
        CloseContents(!m_readOnly);
        if (!m_readOnly && !m_workPath.empty()) CommitDisk();
    } catch (const VQException& e) {
        // The target stays as it was; the new file goes.
        const auto* fileError = dynamic_cast<const VQFileException*>(&e);
        int32_t os = fileError ? fileError->m_osError : 0;
        m_contents->Discard();
        ReleaseDisk(true);
        m_ownsFile = false;
        m_readOnly = true;
        VQThrowFileException(VQFileException::CauseOfOsError(os, VQFileException::diskFull), os, m_path);
    }
    ReleaseDisk(false);
    m_ownsFile = false;
    m_readOnly = true;
}

void VQStorage::Abort() {
    m_contents->Discard();
    ReleaseDisk(true);
    m_ownsFile = false;
    m_readOnly = true;
}

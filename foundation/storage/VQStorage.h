#pragma once
// VQStorage: any number of named byte streams in one file of fixed-size blocks, so a
// document is written stream by stream. The directory of the streams is itself a
// stream, "Contents" (see VQStorageContents); VQStreamFile presents one stream as a
// VQFile for the archive.
//
// Saving never destroys the only copy. A storage opened for writing works on a new
// file beside the target (a copy of an existing one) and Close() flushes it and
// renames it over the target; a storage that is aborted, destroyed without Close()
// or killed leaves the target as it was. The block format is the same either way.
// A writer holds its working file locked; working files of the target that no process
// holds (left by a writer killed mid-save) are removed by the next writer.
// Advisory locks (flock) on the target stand in for the share modes: readers share the
// file (so two programs read one theme at once), a writer holds it alone. A reader
// while a writer holds the file, or a writer while a reader does, fails with cause 11
// (the file is in use), never as if the file were damaged.
//
// Every structure read from the file is checked when the storage opens: the header,
// the directory, every stream's chain (valid headers, no loops, inside the file, long
// enough for the stream's length) and the free list (inside the file, no block twice,
// no block also used by a stream). A storage open read-only refuses writes with an
// error (cause 5) instead of dropping them.
//
// The blocks live in a byte store reached through four virtual hooks (ReadAt,
// WriteAt, GetStoreLength, FlushStore); the disk file is one such store, and a
// storage kept in memory overrides them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/io/VQFile.h"
#include "foundation/storage/VQStorageFormat.h"

class VQStorageContents;
class VQStorageStream;
class VQDWORDArray;

class VQStorage : public VQFile {
    VQ_DECLARE_CLASS(VQStorage)
public:
    // Open flags of the documents and of their streams.
    static constexpr uint32_t kOpenRead = 0x82011;
    static constexpr uint32_t kOpenUpdate = 0x82014;
    static constexpr uint32_t kOpenCreate = 0x81012;
    static constexpr uint32_t kStreamRead = 0x80001;
    static constexpr uint32_t kStreamWrite = 0x81002;

    VQStorage();
    // Discards what was not committed with Close().
    ~VQStorage() override;

    // Opens or creates the storage file. Flags: 0x1 read, 0x2 write, 0x4 read-write,
    // 0x1000 create, 0x2000 keep an existing file, share 0x10 / 0x20 / 0x40. An
    // existing file opened without read and without keep is replaced by a new
    // storage (at Close). The share bits are kept but decide nothing: see above.
    // False with out filled on failure: the OS cause, 11 when the file is in use
    // (another holds it), 14 not a storage, 15/17 a damaged stream chain, 16 an empty directory.
    bool Open(const VQString& path, uint32_t flags, VQFileException* out = nullptr) override;
    // Saves the directory, closes every stream and, when writable, makes the new file
    // the target. A failure throws the cause the system's error names (13 for a full
    // disk, 5 for a read-only file system), else 13, with the path; the target then
    // stays as it was. Writes before Close throw the same causes.
    void Close() override;
    // Forgets everything without saving and without errors.
    void Abort() override;
    bool IsOpen() const override;
    bool IsReadOnly() const { return m_readOnly; }

    // Opens a stream (0x80001 read, 0x81002 create or rewrite); null with out filled
    // on failure. A missing stream is created when flags hold 0x1000.
    VQStorageStream* OpenStream(const VQString& name, uint32_t flags, VQFileException* out = nullptr);
    bool StreamExists(const VQString& name) const;
    // Causes: 21 not open, 5 read-only, 15 no such stream, 18 the stream is open.
    bool RemoveStream(const VQString& name, VQFileException* out = nullptr);

    // A free block, or a new zero block at the end of the file; 0 on failure.
    uint32_t AllocateBlock(uint16_t& blockSize);
    void ReadBlock(void* buffer, uint32_t block);
    void ReadBlockPart(void* buffer, uint32_t bytes, uint32_t block);
    // Block 0 (the header) and blocks past the end of the file are refused.
    void WriteBlock(const void* buffer, uint32_t block);
    void WriteBlockPart(const void* buffer, uint32_t bytes, uint32_t block);
    uint32_t GetBlockSize() const { return m_blockSize; }
    uint32_t GetBlockCount() const;
    VQDWORDArray& GetFreeBlockList();
    VQStorageContents& GetContents() { return *m_contents; }
    const VQString& GetPath() const { return m_path; }
    uint32_t GetNextStreamId() const;

    // The byte store as a file (position kept here).
    int64_t GetPosition() const override;
    int64_t GetLength() const override;
    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    void Flush() override;

protected:
    // The byte store. Reads return fewer bytes only at its end.
    virtual uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count);
    virtual void WriteAt(uint64_t offset, const void* buffer, uint32_t count);
    virtual uint64_t GetStoreLength() const;
    virtual void FlushStore();

    // For stores that are not the disk file: lays out a new storage in an empty store,
    // or checks and reads the one in the store (false with out filled).
    void CreateNew();
    bool LoadExisting(VQFileException* out);
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void SetPath(const VQString& path);
    // Closes the streams and forgets the directory; saves it first when asked.
    void CloseContents(bool save);

private:
    friend class VQStorageContents;
    friend class VQStorageStream;

    void WriteHeader();
    void CheckWritable(uint32_t block, uint32_t bytes) const;
    bool Fail(VQFileException* out, int32_t cause, int32_t osError, const VQString& name);
    bool OpenDisk(const VQString& path, uint32_t flags, VQFileException* out);
    void CommitDisk();
    void ReleaseDisk(bool removeWorkFile);

    bool m_readOnly = true;
    bool m_ownsFile = false;
    uint32_t m_openFlags = 0;
    uint32_t m_blockSize = VQStorageFormat::kDefaultBlockSize;
    std::vector<uint8_t> m_header;  // the image of block 0
    std::unique_ptr<VQStorageContents> m_contents;
    uint64_t m_position = 0;

    // The disk store: the file the blocks are read from and written to (the working
    // copy when writable), the target file held for its lock, and the two paths.
    int m_fd = -1;
    int m_lockFd = -1;
    std::string m_targetPath;
    std::string m_workPath;
};

#pragma once
// VQArchive: the one binary reader and writer of the system. It serves the SWF file
// format (SWF tag mode: record headers, bit fields, SWF strings, action records) and
// the system's own document encoding (objects tagged by class id) with the same
// primitives, buffered over a VQFile or over the named streams of a storage.
//
// Every reader here bounds what it reads: lengths and counts that run past the data
// raise the archive exception with cause 3 before anything large is allocated.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/errors/VQException.h"
#include "foundation/object/VQObject.h"
#include "foundation/text/VQString.h"

class VQFile;
class VQStorage;
class VQStreamFile;

class VQArchive {
public:
    enum Mode : uint32_t {
        load = 0x1,
        store = 0x0,
        noFlushOnDelete = 0x2,
        swfTagMode = 0x4,
        publishing = 0x40000000,
    };

    VQArchive(VQFile* file, uint32_t mode, bool bigEndian = false, int bufferSize = 4096);
    // A storage archive: no file until OpenStream.
    VQArchive(VQStorage* storage, uint32_t mode, bool bigEndian = false, int bufferSize = 4096);
    ~VQArchive();
    VQArchive(const VQArchive&) = delete;
    VQArchive& operator=(const VQArchive&) = delete;

    // Storage archives: opens the named stream (closing an open one); null on failure,
    // with error filled when the storage gave one (a full disk while creating it).
    VQStreamFile* OpenStream(const VQString& name, uint32_t flags, VQFileException* error = nullptr);
    void CloseStream();
    // Storage archives close their stream; file archives flush and detach the file.
    int64_t Close();

    bool IsLoading() const { return (m_mode & load) != 0; }
    bool IsStoring() const { return (m_mode & load) == 0; }
    bool IsSWFTagMode() const { return (m_mode & swfTagMode) != 0; }
    bool IsPublishing() const { return (m_mode & publishing) != 0; }
    uint32_t GetMode() const { return m_mode; }
    bool IsBigEndian() const { return m_bigEndian; }
    VQFile* GetFile() const { return m_file; }
    VQStorage* GetStorage() const { return m_storage; }

    VQObject* SetTagHandler(VQObject* handler);
    void SetFilePath(const VQString& path);
    const VQString& GetFilePath() const { return m_path; }
    // The stored-form folder of the file: up to and including its last '\'.
    const VQString& GetFolder() const { return m_folder; }

    // Alpha flag: colours carry an alpha byte (on at construction).
    void SetAlpha(bool alpha) { m_alpha = alpha; }
    bool GetAlpha() const { return m_alpha; }

    // SWF context, set and read by the SWF file code.
    void SetSWFVersion(uint16_t version) { m_swfVersion = version; }
    uint16_t GetSWFVersion() const { return m_swfVersion; }
    void SetSWFContext(void* context) { m_swfContext = context; }
    void* GetSWFContext() const { return m_swfContext; }
    void SetSWFWord(uint16_t word) { m_swfWord = word; }
    uint16_t GetSWFWord() const { return m_swfWord; }

    // The class schema word of the body ReadObject is reading, or -1.
    int32_t GetCurrentSchema() const { return m_currentSchema; }

    // Positions.
    int64_t GetPosition() const;
    int64_t Flush();
    int64_t Seek(int64_t offset, int origin);
    // Bytes of the innermost tag after the position; 0 without a tag.
    uint32_t GetTagBytesLeft() const;
    // Moves a loading archive to a logical position (within the buffer when it can).
    void SkipTo(int64_t position);

    // Raw bytes.
    uint32_t Read(void* buffer, uint32_t count);
    void Write(const void* buffer, uint32_t count);
    // Reads exactly count bytes (cause 3 when the data ends first); the buffer grows
    // with what was read, so a bogus count cannot allocate more than the data holds.
    std::vector<uint8_t> ReadBytes(uint32_t count);
    // The rest of the innermost tag.
    std::vector<uint8_t> ReadTagRemainder();

    // Typed values in the archive's byte order.
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU24();
    uint32_t ReadU32();
    int8_t ReadS8() { return int8_t(ReadU8()); }
    int16_t ReadS16() { return int16_t(ReadU16()); }
    int32_t ReadS32() { return int32_t(ReadU32()); }
    float ReadFloat();
    double ReadDouble();
    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU24(uint32_t value);
    void WriteU32(uint32_t value);
    void WriteS8(int8_t value) { WriteU8(uint8_t(value)); }
    void WriteS16(int16_t value) { WriteU16(uint16_t(value)); }
    void WriteS32(int32_t value) { WriteU32(uint32_t(value)); }
    void WriteFloat(float value);
    void WriteDouble(double value);
    int32_t ReadInt() { return ReadS32(); }
    void WriteInt(int32_t value) { WriteS32(value); }

    // Colour word R << 24 | G << 16 | B << 8 | A stored as R, G, B (, A).
    uint32_t ReadRGBA();
    void WriteRGBA(uint32_t color);

    // u16 n when n < 0xFFFF, else u16 0xFFFF and u32 n.
    uint32_t ReadCount();
    void WriteCount(uint32_t count);

    // 8-bit text with its NUL terminator (the SWF STRING), at most maxLength bytes.
    std::string ReadCString(uint32_t maxLength = 0x1000000);
    void WriteCString(const std::string& text);

    // Archive strings (see the stored layout in the .cpp).
    VQString ReadString();
    void WriteString(const VQString& text);

    // Bit fields, most significant bit first.
    void WriteBits(int32_t value, int bitCount);
    void WriteUBits(uint32_t value, int bitCount) { WriteBits(int32_t(value), bitCount); }
    uint32_t ReadUBits(int bitCount);
    int32_t ReadSBits(int bitCount);
    void ResetBits() { m_readBitsLeft = 0; }
    void FlushBits();

    // Tags and objects.
    void BeginWriteTag(int32_t id, bool shortHeader = false);
    void EndWriteTag();
    // Reads a tag header and pushes it; returns the id.
    int32_t BeginReadTag();
    // Moves to the end of the innermost tag read and pops it.
    void SkipToTagEnd();
    void PopTag();
    int32_t GetTagId() const;
    uint32_t GetTagLength() const;
    int GetTagDepth() const { return int(m_tags.size()); }

    void WriteObject(const VQObject* object);
    // A new object, or null for the null object and for unknown ids.
    VQObject* ReadObject();
    // A typed read: a stored object whose class is neither the expected class nor
    // derived from it raises the archive exception with cause 10, before anything is
    // created.
    VQObject* ReadObject(const VQRuntimeClass* expected);
    // Whether the body of the last object read went past the end of its tag (it was cut
    // back to the tag's end, and its fields may hold bytes of the records after it).
    bool LastObjectRanPastItsTag() const { return m_lastObjectRanPast; }
    template <typename T>
    T* ReadObjectOf() {
        return static_cast<T*>(ReadObject(&T::classRecord));
    }

    // SWF ACTIONRECORD: u8 code; codes 0x80 and above carry a u16 length.
    void BeginAction(uint8_t code);
    void EndAction();

    // Limits that keep a hostile file from exhausting the process.
    static constexpr int kMaxObjectDepth = 256;

private:
    // One open tag or action record.
    struct VQTagStackItem {
        int32_t id;
        int headerSize;
        uint32_t length;
        VQObject* object;
        int64_t start;
    };

    void Init(uint32_t mode, bool bigEndian, int bufferSize);
    void ResetBuffer();
    void FillBuffer(uint32_t needed);
    void EnsureRoom(uint32_t needed);
    void CompleteBitByte();
    void WriteBufferToFile();
    void PatchFile(int64_t at, const uint8_t* bytes, int count);
    int64_t FilePosition() const;
    bool ReadLength(uint32_t& length);
    [[noreturn]] void ThrowEnd() const;
    void AppendWhere(VQString& detail) const;
    void DeleteStreamFile();
    static VQString StoragePath(VQStorage* storage);

    uint16_t Decode16(const uint8_t* p) const;
    uint32_t Decode32(const uint8_t* p) const;
    void Encode16(uint8_t* p, uint16_t v) const;
    void Encode32(uint8_t* p, uint32_t v) const;

    int32_t m_currentSchema = -1;
    VQString m_path;
    VQString m_folder;
    bool m_bigEndian = false;
    uint32_t m_mode = 0;
    uint32_t m_bufferSize = 4096;
    std::vector<uint8_t> m_bufferStore;
    uint8_t* m_buffer = nullptr;
    uint8_t* m_cur = nullptr;
    uint8_t* m_end = nullptr;
    uint8_t m_readBitByte = 0;
    int m_readBitsLeft = 0;
    int m_writeBitCount = 0;
    VQFile* m_file = nullptr;
    VQStorage* m_storage = nullptr;
    VQStreamFile* m_stream = nullptr;
    VQString m_streamName;
    uint32_t m_streamFlags = 0;
    bool m_alpha = true;
    VQObject* m_tagHandler = nullptr;
    uint16_t m_swfWord = 0;
    uint16_t m_swfVersion = 0;
    void* m_swfContext = nullptr;
    std::vector<VQTagStackItem> m_tags;
    int m_objectDepth = 0;
    bool m_lastObjectRanPast = false;
};

VQArchive& operator<<(VQArchive& archive, const VQString& text);
VQArchive& operator>>(VQArchive& archive, VQString& text);

// Bits needed for an unsigned value (0 for 0) and for a signed value with its sign.
int VQCountBits(uint32_t value);
int VQCountSignedBits(int32_t value);

// Sets an archive's SWF context for a stretch of reading or writing and puts the previous
// one back when the stretch ends, an exception included.
class VQArchiveContextScope {
public:
    VQArchiveContextScope(VQArchive& archive, void* context) : m_archive(archive), m_saved(archive.GetSWFContext()) {
        archive.SetSWFContext(context);
    }
    ~VQArchiveContextScope() { m_archive.SetSWFContext(m_saved); }
    VQArchiveContextScope(const VQArchiveContextScope&) = delete;
    VQArchiveContextScope& operator=(const VQArchiveContextScope&) = delete;

private:
    VQArchive& m_archive;
    void* m_saved;
};

/*
 * Reads and writes binary data through one buffer over a file, from single bits up to nested
 * objects. When loading, the bytes from m_cur to m_end are fetched but not yet consumed; when
 * storing, those from m_buffer to m_cur wait to be written and m_end is the buffer's end. Typed
 * reads and writes first secure their bytes with FillBuffer or EnsureRoom. Tags live on a stack: a
 * writer leaves a placeholder length that is patched in the file once the body is complete, and a
 * reader uses the stored length to find the end. Bit fields share the buffer, so byte-sized calls
 * first drop or complete a partly used byte.
 */
#include "foundation/archive/VQArchive.h"

#include <algorithm>
#include <cstring>

#include "foundation/collections/VQList.h"
#include "foundation/io/VQFile.h"
#include "foundation/object/VQClassRegistry.h"
#include "foundation/text/VQCodePage.h"
#include "foundation/text/VQPath.h"

// Stored layouts (little-endian shown; big-endian archives reverse the integer, float
// and double values and the u16 and u32 fields of counts, string prefixes and headers):
//   count n           u16 n when n < 0xFFFF; else u16 0xFFFF, u32 n
//   string of L chars u8 0xFF, u16 0xFFFE, then u8 L (L <= 254) or u8 0xFF, u16 L
//                     (L <= 0xFFFD) or u8 0xFF, u16 0xFFFF, u32 L; then 2L bytes UTF-16LE
//   8-bit string      the same length prefix without the marker, then L ANSI bytes
//   SWF tag header    u16 id << 6 | length (short, length < 63) or u16 id << 6 | 0x3F, u32
//   document tag      u32 id, u32 length (null object: FF FF FF FF 00 00 00 00)
//   double            high 32-bit word, then low word (big-endian: 8 bytes MSB first)

namespace {
// The most a read of stored length grows its result by in one step: bytes in ReadBytes, characters
// in ReadString.
constexpr uint32_t kReadChunk = 64 * 1024;
}

VQArchive::VQArchive(VQFile* file, uint32_t mode, bool bigEndian, int bufferSize) : m_file(file) {
    Init(mode, bigEndian, bufferSize);
    if (file) SetFilePath(file->GetFilePath());
}

VQArchive::VQArchive(VQStorage* storage, uint32_t mode, bool bigEndian, int bufferSize) : m_storage(storage) {
    Init(mode, bigEndian, bufferSize);
    // Stored paths inside a document are relative to the document's folder.
    if (storage) SetFilePath(StoragePath(storage));
}

void VQArchive::Init(uint32_t mode, bool bigEndian, int bufferSize) {
    m_mode = mode;
    m_bigEndian = bigEndian;
    // The floor of 128 also covers zero and negative sizes. It keeps the buffer larger than the 4
    // bytes a typed value needs and keeps the modulo by m_bufferSize in Read and Write from
    // dividing by zero.
    m_bufferSize = uint32_t(bufferSize < 128 ? 128 : bufferSize);
    m_bufferStore.assign(m_bufferSize, 0);
    m_buffer = m_bufferStore.data();
    ResetBuffer();
}

void VQArchive::ResetBuffer() {
    m_cur = m_buffer;
    // A loading archive starts with nothing buffered, so the first typed read fetches from the
    // file. A storing one starts with the whole buffer free.
    m_end = IsLoading() ? m_buffer : m_buffer + m_bufferSize;
    m_buffer[0] = 0;
    m_readBitsLeft = 0;
    m_writeBitCount = 0;
}

VQArchive::~VQArchive() {
    // With noFlushOnDelete, bytes still in the buffer are dropped. After an explicit Close of a
    // plain file m_file is null, so nothing is flushed a second time.
    if (!(m_mode & noFlushOnDelete) && (m_file || m_stream)) {
        try {
            Close();
        } catch (...) {
            // Destructors never throw; callers that care call Close() themselves.
        }
    }
    // A stream the archive opened is its own, flushed or not.
    DeleteStreamFile();
}

int64_t VQArchive::Close() {
    if (m_storage) {
        CloseStream();
        return 0;
    }
    int64_t position = 0;
    if (m_file) {
        // Flush must come before the pointer is dropped, because it needs the file to write
        // pending bytes or to step back over unread ones.
        position = Flush();
        m_file = nullptr;
    }
    return position;
}

// Returns the handler it replaces so that a caller can put it back. ReadObject turns to the
// handler for an unknown tag that lies in no other tag.
VQObject* VQArchive::SetTagHandler(VQObject* handler) {
    VQObject* previous = m_tagHandler;
    m_tagHandler = handler;
    return previous;
}

void VQArchive::SetFilePath(const VQString& path) {
    m_path = path;
    m_path.Replace(u'/', u'\\');
    m_folder = VQPathFolder(m_path);
}

// The bytes 12 34 give 0x1234 in a big-endian archive and 0x3412 in a little-endian one.
uint16_t VQArchive::Decode16(const uint8_t* p) const {
    return m_bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}
uint32_t VQArchive::Decode32(const uint8_t* p) const {
    return m_bigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                       : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}
void VQArchive::Encode16(uint8_t* p, uint16_t v) const {
    if (m_bigEndian) {
        p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
    } else {
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
    }
}
void VQArchive::Encode32(uint8_t* p, uint32_t v) const {
    if (m_bigEndian) {
        p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
    } else {
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
    }
}

void VQArchive::ThrowEnd() const {
    VQString detail;
    detail.Format(u"end of data at byte %lld", (long long)GetPosition());
    AppendWhere(detail);
    VQThrowArchiveException(VQArchiveException::endOfFile, detail);
}

// " of <file>" (and the stream of a storage) for error details.
void VQArchive::AppendWhere(VQString& detail) const {
    if (!m_path.IsEmpty()) detail += u" of " + m_path;
    if (m_stream) detail += u", stream \"" + m_streamName + u"\"";
}

int64_t VQArchive::FilePosition() const {
    if (!m_file) VQThrowFileException(VQFileException::invalidFile, 6, m_path);
    return m_file->GetPosition();
}

// ---- positions ----

int64_t VQArchive::GetPosition() const {
    if (!m_file) return 0;
    // When loading, the file is ahead of the caller by the unread bytes: at 4096 with 96 unread
    // the position is 4000. When storing, it is behind by the buffered ones: at 4096 with 10
    // buffered the position is 4106. A byte only partly filled with bits is not counted yet.
    return IsLoading() ? FilePosition() - (m_end - m_cur) : FilePosition() + (m_cur - m_buffer);
}

int64_t VQArchive::Flush() {
    if (!m_file) return 0;
    if (IsLoading()) {
        // The file steps back over the bytes read ahead, so its own position agrees with the
        // archive's.
        if (m_end > m_cur) m_file->Seek(-(m_end - m_cur), 1);
        m_cur = m_end = m_buffer;
        m_readBitsLeft = 0;
        return FilePosition();
    }
    // The partial byte has to be counted in m_cur before the buffer is written, or its bits would
    // be lost.
    CompleteBitByte();
    WriteBufferToFile();
    m_buffer[0] = 0;
    return FilePosition();
}

int64_t VQArchive::Seek(int64_t offset, int origin) {
    // The result is the position before the move, not the new one. Flushing first also makes an
    // offset from the current position count from the archive's position and not from where the
    // file has read ahead to.
    int64_t position = Flush();
    if (!m_file) VQThrowFileException(VQFileException::invalidFile, 6, m_path);
    m_file->Seek(offset, origin);
    return position;
}

void VQArchive::SkipTo(int64_t position) {
    // A storing archive has pending bytes, which must reach the file at the old position before it
    // moves.
    if (IsStoring()) {
        Seek(position, 0);
        return;
    }
    m_readBitsLeft = 0;
    int64_t fileEnd = FilePosition();
    int64_t bufferStart = fileEnd - (m_end - m_buffer);
    if (position >= bufferStart && position <= fileEnd) {
        m_cur = m_buffer + (position - bufferStart);
    } else {
        m_file->Seek(position, 0);
        m_cur = m_end = m_buffer;
    }
}

uint32_t VQArchive::GetTagBytesLeft() const {
    if (m_tags.empty()) return 0;
    const VQTagStackItem& tag = m_tags.back();
    // A tag at 100 with an 8-byte header and a 20-byte body ends at 128, so 18 bytes are left at
    // position 110.
    int64_t end = tag.start + tag.headerSize + int64_t(tag.length);
    int64_t left = end - GetPosition();
    // A reader that has gone past the end gets 0; a negative difference would turn into a huge
    // unsigned count.
    return left > 0 ? uint32_t(std::min<int64_t>(left, 0xFFFFFFFFll)) : 0;
}

// ---- buffer management ----

void VQArchive::FillBuffer(uint32_t needed) {
    uint32_t have = uint32_t(m_end - m_cur);
    if (have >= needed) return;
    // Bytes already buffered can be read without a file; only a request beyond them fails.
    if (!m_file) ThrowEnd();
    // The unread bytes move to the front, so a value that straddles the buffer's end becomes
    // contiguous and the space behind it can be filled.
    if (m_cur != m_buffer) {
        std::memmove(m_buffer, m_cur, have);
        m_cur = m_buffer;
        m_end = m_buffer + have;
    }
    // One read may return less than asked, so this goes on until the request is met or nothing
    // more comes. The request must not exceed the buffer size: the room would run out and the call
    // would throw.
    while (uint32_t(m_end - m_cur) < needed) {
        uint32_t room = m_bufferSize - uint32_t(m_end - m_buffer);
        uint32_t got = room ? m_file->Read(m_end, room) : 0;
        if (got == 0) break;
        m_end += got;
    }
    if (uint32_t(m_end - m_cur) < needed) ThrowEnd();
}

void VQArchive::WriteBufferToFile() {
    // An empty buffer needs no file, so the test for one is made only when there are bytes to
    // write.
    if (m_cur > m_buffer) {
        if (!m_file) VQThrowFileException(VQFileException::invalidFile, 6, m_path);
        m_file->Write(m_buffer, uint32_t(m_cur - m_buffer));
    }
    m_cur = m_buffer;
}

void VQArchive::CompleteBitByte() {
    if (m_writeBitCount > 0) {
        // m_cur still points at the byte the bits go into. Stepping past it keeps them, with its
        // unused low bits zero.
        ++m_cur;
        m_writeBitCount = 0;
    }
}

void VQArchive::EnsureRoom(uint32_t needed) {
    // Completing the bit byte can use up a byte of the buffer, so it must come before the room is
    // measured.
    CompleteBitByte();
    if (uint32_t(m_end - m_cur) < needed) WriteBufferToFile();
}

// ---- raw bytes ----

uint32_t VQArchive::Read(void* out, uint32_t count) {
    m_readBitsLeft = 0;
    auto* dest = static_cast<uint8_t*>(out);
    if (count == 0) return 0;
    // Takes what is buffered, then whole multiples of the buffer size straight into the caller's
    // memory, then the rest through a refilled buffer. With a 4096-byte buffer holding 100 unread
    // bytes, a request for 10000 takes 100, 8192 and 1708. A short result is returned, not thrown,
    // so callers must compare the count.
    uint32_t done = std::min(count, uint32_t(m_end - m_cur));
    std::memcpy(dest, m_cur, done);
    m_cur += done;
    if (done == count || !m_file) return done;
    uint32_t left = count - done;
    uint32_t direct = left - left % m_bufferSize;
    if (direct) {
        uint32_t got = m_file->Read(dest + done, direct);
        done += got;
        if (got < direct) return done;
        left -= direct;
    }
    if (left) {
        m_cur = m_end = m_buffer;
        m_end += m_file->Read(m_buffer, m_bufferSize);
        uint32_t take = std::min(left, uint32_t(m_end - m_cur));
        std::memcpy(dest + done, m_cur, take);
        m_cur += take;
        done += take;
    }
    return done;
}

void VQArchive::Write(const void* in, uint32_t count) {
    CompleteBitByte();
    if (count == 0) return;
    auto* src = static_cast<const uint8_t*>(in);
    uint32_t fits = std::min(count, uint32_t(m_end - m_cur));
    std::memcpy(m_cur, src, fits);
    m_cur += fits;
    if (fits == count) return;
    // The buffered bytes come before the direct ones in the data, so they must be written first.
    WriteBufferToFile();
    uint32_t left = count - fits;
    uint32_t direct = left - left % m_bufferSize;
    if (direct) {
        if (!m_file) VQThrowFileException(VQFileException::invalidFile, 6, m_path);
        m_file->Write(src + fits, direct);
    }
    // What remains is less than one buffer, so it fits in the buffer just emptied.
    std::memcpy(m_cur, src + fits + direct, left - direct);
    m_cur += left - direct;
}

std::vector<uint8_t> VQArchive::ReadBytes(uint32_t count) {
    std::vector<uint8_t> bytes;
    // Grow with what arrives, so a bogus count costs no more than the data holds.
    while (bytes.size() < count) {
        size_t chunk = std::min<size_t>(kReadChunk, count - bytes.size());
        size_t old = bytes.size();
        bytes.resize(old + chunk);
        if (Read(bytes.data() + old, uint32_t(chunk)) != chunk) ThrowEnd();
    }
    return bytes;
}

std::vector<uint8_t> VQArchive::ReadTagRemainder() {
    m_readBitsLeft = 0;
    // Outside a tag the count is 0 and the result is empty. The tag stays on the stack, so the
    // caller still has to end it.
    return ReadBytes(GetTagBytesLeft());
}

// ---- typed values ----

uint8_t VQArchive::ReadU8() {
    m_readBitsLeft = 0;
    FillBuffer(1);
    return *m_cur++;
}

uint16_t VQArchive::ReadU16() {
    m_readBitsLeft = 0;
    FillBuffer(2);
    uint16_t v = Decode16(m_cur);
    m_cur += 2;
    return v;
}

uint32_t VQArchive::ReadU24() {
    m_readBitsLeft = 0;
    FillBuffer(3);
    uint32_t v = m_bigEndian ? (uint32_t(m_cur[0]) << 16 | uint32_t(m_cur[1]) << 8 | m_cur[2])
                             : (uint32_t(m_cur[2]) << 16 | uint32_t(m_cur[1]) << 8 | m_cur[0]);
    m_cur += 3;
    return v;
}

uint32_t VQArchive::ReadU32() {
    m_readBitsLeft = 0;
    FillBuffer(4);
    uint32_t v = Decode32(m_cur);
    m_cur += 4;
    return v;
}

float VQArchive::ReadFloat() {
    uint32_t bits = ReadU32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

double VQArchive::ReadDouble() {
    // The high word is read in a statement of its own because the order of two reads within one
    // expression is not fixed. In a little-endian archive 1.0 is stored as 00 00 F0 3F 00 00 00
    // 00.
    uint64_t hi = ReadU32();
    uint64_t bits = hi << 32 | ReadU32();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

void VQArchive::WriteU8(uint8_t value) {
    EnsureRoom(1);
    *m_cur++ = value;
}

void VQArchive::WriteU16(uint16_t value) {
    EnsureRoom(2);
    Encode16(m_cur, value);
    m_cur += 2;
}

void VQArchive::WriteU24(uint32_t value) {
    EnsureRoom(3);
    if (m_bigEndian) {
        m_cur[0] = uint8_t(value >> 16), m_cur[1] = uint8_t(value >> 8), m_cur[2] = uint8_t(value);
    } else {
        m_cur[0] = uint8_t(value), m_cur[1] = uint8_t(value >> 8), m_cur[2] = uint8_t(value >> 16);
    }
    m_cur += 3;
}

void VQArchive::WriteU32(uint32_t value) {
    EnsureRoom(4);
    Encode32(m_cur, value);
    m_cur += 4;
}

void VQArchive::WriteFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteU32(bits);
}

// Both orders put the high word first: little-endian archives store each word
// little-endian (the SWF DOUBLE layout), big-endian ones give 8 bytes MSB first.
void VQArchive::WriteDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    WriteU32(uint32_t(bits >> 32));
    WriteU32(uint32_t(bits));
}

uint32_t VQArchive::ReadRGBA() {
    m_readBitsLeft = 0;
    FillBuffer(m_alpha ? 4 : 3);
    // The bytes are red, green, blue in both byte orders, so Decode32 is not used. Without stored
    // alpha the colour becomes opaque: 10 20 30 gives 0x102030FF.
    uint32_t color = uint32_t(m_cur[0]) << 24 | uint32_t(m_cur[1]) << 16 | uint32_t(m_cur[2]) << 8;
    color |= m_alpha ? m_cur[3] : 0xFF;
    m_cur += m_alpha ? 4 : 3;
    return color;
}

void VQArchive::WriteRGBA(uint32_t color) {
    // Room for 4 bytes is asked for even if alpha is not stored; at worst the buffer is written
    // out a little early.
    EnsureRoom(4);
    *m_cur++ = uint8_t(color >> 24);
    *m_cur++ = uint8_t(color >> 16);
    *m_cur++ = uint8_t(color >> 8);
    if (m_alpha) *m_cur++ = uint8_t(color);
}

uint32_t VQArchive::ReadCount() {
    uint16_t n = ReadU16();
    return n != 0xFFFF ? n : ReadU32();
}

void VQArchive::WriteCount(uint32_t count) {
    // 0xFFFF itself announces the long form, so 65534 is the largest count stored in two bytes.
    if (count < 0xFFFF) {
        WriteU16(uint16_t(count));
    } else {
        WriteU16(0xFFFF);
        WriteU32(count);
    }
}

std::string VQArchive::ReadCString(uint32_t maxLength) {
    m_readBitsLeft = 0;
    std::string text;
    for (;;) {
        // This returns at once while a byte is buffered, so each round scans what is there and a
        // string longer than the buffer is put together in pieces. Data that ends before the zero
        // byte throws.
        FillBuffer(1);
        uint8_t* nul = static_cast<uint8_t*>(std::memchr(m_cur, 0, size_t(m_end - m_cur)));
        uint8_t* stop = nul ? nul : m_end;
        text.append(reinterpret_cast<char*>(m_cur), size_t(stop - m_cur));
        m_cur = nul ? nul + 1 : m_end;
        // Checking after each piece keeps text without a terminator from growing past maxLength by
        // more than one buffer. A length of exactly maxLength is accepted.
        if (text.size() > maxLength)
            VQThrowArchiveException(VQArchiveException::badFormat, u"string longer than its record");
        if (nul) return text;
    }
}

void VQArchive::WriteCString(const std::string& text) {
    // Only the text before the first embedded zero is written. A reader stops there, so anything
    // after it would be taken for the next value.
    Write(text.data(), uint32_t(std::strlen(text.c_str())));
    WriteU8(0);
}

// ---- strings ----

// A string's length prefix; false for the wide-text marker (u8 0xFF, u16 0xFFFE).
bool VQArchive::ReadLength(uint32_t& length) {
    uint8_t b = ReadU8();
    // In a little-endian archive 05 means 5 and FF 2C 01 means 300.
    if (b < 0xFF) {
        length = b;
        return true;
    }
    uint16_t w = ReadU16();
    if (w == 0xFFFE) return false;
    length = w < 0xFFFF ? w : ReadU32();
    return true;
}

VQString VQArchive::ReadString() {
    uint32_t length = 0;
    bool wide = !ReadLength(length);
    // The marker stands before the real length, so wide text needs a second call. A second marker
    // in a row has no meaning and is an error.
    if (wide && !ReadLength(length)) {
        VQString detail;
        detail.Format(u"string with two text markers at byte %lld", (long long)GetPosition());
        AppendWhere(detail);
        VQThrowArchiveException(VQArchiveException::badFormat, detail);
    }
    // More characters than a string can hold cannot be in the data either.
    if (length > 0x7FFFFFF0u / 2) ThrowEnd();
    std::u16string text;
    if (wide) {
        while (text.size() < length) {
            uint32_t chunk = std::min<uint32_t>(kReadChunk, uint32_t(length - text.size()));
            uint8_t bytes[2 * 4096];
            for (uint32_t done = 0; done < chunk;) {
                uint32_t n = std::min<uint32_t>(chunk - done, 4096);
                if (Read(bytes, n * 2) != n * 2) ThrowEnd();
                // The low byte comes first even in a big-endian archive, matching WriteString.
                for (uint32_t i = 0; i < n; ++i) text.push_back(char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
                done += n;
            }
        }
    } else {
        std::vector<uint8_t> bytes = ReadBytes(length);
        text = VQAnsiToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    return VQString(std::u16string_view(text));
}

void VQArchive::WriteString(const VQString& text) {
    uint32_t length = uint32_t(text.GetLength());
    // Text is always written wide, even when empty. In a little-endian archive "A" becomes FF FE
    // FF 01 41 00.
    WriteU8(0xFF);
    WriteU16(0xFFFE);
    if (length <= 254) {
        WriteU8(uint8_t(length));
    } else if (length <= 0xFFFD) {
        WriteU8(0xFF);
        WriteU16(uint16_t(length));
    } else {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(length);
    }
    // The characters are little-endian whatever the archive's byte order.
    const char16_t* chars = text.c_str();
    uint8_t bytes[2 * 1024];
    for (uint32_t done = 0; done < length;) {
        uint32_t n = std::min<uint32_t>(length - done, 1024);
        for (uint32_t i = 0; i < n; ++i) {
            bytes[2 * i] = uint8_t(chars[done + i]);
            bytes[2 * i + 1] = uint8_t(chars[done + i] >> 8);
        }
        Write(bytes, n * 2);
        done += n;
    }
}

VQArchive& operator<<(VQArchive& archive, const VQString& text) {
    archive.WriteString(text);
    return archive;
}

VQArchive& operator>>(VQArchive& archive, VQString& text) {
    text = archive.ReadString();
    return archive;
}

// ---- bit fields ----

void VQArchive::WriteBits(int32_t value, int bitCount) {
    if (bitCount <= 0) return;
    if (bitCount > 32) bitCount = 32;
    uint32_t bits = uint32_t(value);
    // The highest of the chosen bits goes first, and bits of the value above bitCount are dropped.
    // Writing 5 in 3 bits and then 1 in 2 bits gives 10101 and, once completed, the byte 0xA8.
    for (int i = bitCount - 1; i >= 0; --i) {
        // Only ones are set below, so a new byte has to be cleared before its first bit.
        if (m_writeBitCount == 0) {
            if (m_cur == m_end) WriteBufferToFile();
            *m_cur = 0;
        }
        if ((bits >> i) & 1) *m_cur |= uint8_t(0x80 >> m_writeBitCount);
        if (++m_writeBitCount == 8) {
            ++m_cur;
            m_writeBitCount = 0;
        }
    }
}

void VQArchive::FlushBits() { CompleteBitByte(); }

uint32_t VQArchive::ReadUBits(int bitCount) {
    if (bitCount <= 0) return 0;
    if (bitCount > 32) bitCount = 32;
    uint32_t value = 0;
    for (int i = 0; i < bitCount; ++i) {
        // The byte is copied to m_readBitByte and m_cur moves on at once, so setting
        // m_readBitsLeft to 0 is enough to drop the remaining bits and continue at the next whole
        // byte.
        if (m_readBitsLeft == 0) {
            FillBuffer(1);
            m_readBitByte = *m_cur++;
            m_readBitsLeft = 8;
        }
        --m_readBitsLeft;
        value = (value << 1) | ((m_readBitByte >> m_readBitsLeft) & 1);
    }
    return value;
}

int32_t VQArchive::ReadSBits(int bitCount) {
    if (bitCount <= 0) return 0;
    uint32_t value = ReadUBits(bitCount);
    // Copies the sign bit into the bits above it: 101 read as 3 bits is 5 and becomes -3. A width
    // of 32 is left out, since it needs no extension and a shift by 32 is undefined.
    if (bitCount < 32 && (value & (1u << (bitCount - 1)))) value |= ~0u << bitCount;
    return int32_t(value);
}

int VQCountBits(uint32_t value) {
    int n = 0;
    while (value) {
        ++n;
        value >>= 1;
    }
    return n;
}

int VQCountSignedBits(int32_t value) {
    if (value == 0) return 1;
    if (value == -1) return 2;
    // A positive value needs a zero sign bit above its top bit: 5 is 101 and takes 4 bits.
    if (value > 0) return std::min(VQCountBits(uint32_t(value)) + 1, 32);
    int n = 1;
    // The shift keeps the sign, so a negative value ends at -1. For -5 the steps are -3, -2, -1,
    // which gives 4 bits.
    while (value != -1) {
        value >>= 1;
        ++n;
    }
    return std::min(n, 32);
}

// ---- tags ----

void VQArchive::PatchFile(int64_t at, const uint8_t* bytes, int count) {
    // This writes past the buffer straight to the file, so the caller must have flushed. Writing
    // then goes on at the file's end, which means the tag being closed has to be the last data in
    // the file.
    m_file->Seek(at, 0);
    m_file->Write(bytes, uint32_t(count));
    m_file->Seek(0, 2);
}

void VQArchive::BeginWriteTag(int32_t id, bool shortHeader) {
    // The id shares 16 bits with a 6-bit length, which leaves it 10 bits and a maximum of 1023.
    if (IsSWFTagMode() && id > 1023) {
        VQString detail;
        detail.Format(u"tag id %d in a SWF stream", id);
        VQThrowArchiveException(VQArchiveException::badTagId, detail);
    }
    VQTagStackItem item{id, 8, 0, nullptr, 0};
    // With the buffer empty, the file position is the exact place of the header, which EndWriteTag
    // needs for its patch.
    Flush();
    item.start = FilePosition();
    if (IsSWFTagMode()) {
        if (shortHeader) {
            item.headerSize = 2;
            WriteU16(uint16_t(uint32_t(id) << 6));
        } else {
            item.headerSize = 6;
            WriteU16(uint16_t(uint32_t(id) << 6 | 0x3F));
            WriteU32(0xFFFFFFFFu);
        }
    } else {
        WriteU32(uint32_t(id));
        // The length is unknown until the body is written; EndWriteTag replaces this placeholder.
        WriteU32(0xFFFFFFFFu);
    }
    m_tags.push_back(item);
}

void VQArchive::EndWriteTag() {
    if (m_tags.empty()) return;
    VQTagStackItem item = m_tags.back();
    m_tags.pop_back();
    CompleteBitByte();
    int64_t end = Flush();
    int64_t length = end - item.start - item.headerSize;
    uint8_t bytes[4];
    if (item.headerSize == 2) {
        // A length field of 63 announces the long header, so a short one can describe at most 62
        // bytes.
        if (length >= 0x3F)
            VQThrowArchiveException(VQArchiveException::badFormat, u"short tag header with a body of 63 bytes or more");
        // Id 9 with a 3-byte body gives 9 * 64 + 3 = 579, or 0x0243.
        Encode16(bytes, uint16_t(uint32_t(item.id) << 6 | uint32_t(length)));
        PatchFile(item.start, bytes, 2);
    } else {
        if (length > 0xFFFFFFFFll) VQThrowArchiveException(VQArchiveException::badFormat, u"tag longer than 4 GB");
        Encode32(bytes, uint32_t(length));
        // Both long headers end with the 32-bit length, at offset 2 of the 6-byte one and offset 4
        // of the 8-byte one.
        PatchFile(item.start + item.headerSize - 4, bytes, 4);
    }
}

int32_t VQArchive::BeginReadTag() {
    VQTagStackItem item{-1, 8, 0, nullptr, 0};
    item.start = GetPosition();
    if (IsSWFTagMode()) {
        uint16_t code = ReadU16();
        // Splits the code the way EndWriteTag joins it: 0x0243 gives id 9 and length 3. The code
        // 0xFFFF is read as id -1, for which ReadObject creates nothing.
        item.id = code == 0xFFFF ? -1 : int32_t(code >> 6);
        item.headerSize = 2;
        item.length = code & 0x3F;
        if (item.length == 0x3F) {
            item.length = ReadU32();
            item.headerSize = 6;
        }
    } else {
        item.id = ReadS32();
        item.length = ReadU32();
    }
    m_tags.push_back(item);
    return item.id;
}

void VQArchive::SkipToTagEnd() {
    if (m_tags.empty()) return;
    VQTagStackItem item = m_tags.back();
    m_tags.pop_back();
    // The end is worked out from the header, not from where reading stopped. PopTag, in contrast,
    // forgets the tag and leaves the position alone.
    SkipTo(item.start + item.headerSize + int64_t(item.length));
}

void VQArchive::PopTag() {
    if (!m_tags.empty()) m_tags.pop_back();
}

int32_t VQArchive::GetTagId() const { return m_tags.empty() ? -1 : m_tags.back().id; }
uint32_t VQArchive::GetTagLength() const { return m_tags.empty() ? 0 : m_tags.back().length; }

// ---- objects ----

void VQArchive::WriteObject(const VQObject* object) {
    if (!object) {
        if (IsSWFTagMode())
            VQThrowArchiveException(VQArchiveException::badFormat, u"null object in a SWF stream");
        // A null object is id -1 with an empty body, whose length EndWriteTag patches to 0.
        BeginWriteTag(-1, true);
        EndWriteTag();
        return;
    }
    BeginWriteTag(object->GetClassID(), object->HasShortTagHeader());
    VQObject* mutableObject = const_cast<VQObject*>(object);
    m_tags.back().object = mutableObject;
    // Serialize must end each tag it begins, because EndWriteTag closes whichever tag is on top of
    // the stack.
    mutableObject->Serialize(*this);
    EndWriteTag();
}

VQObject* VQArchive::ReadObject() { return ReadObject(nullptr); }

// The class is checked against the expected one before anything is created, so a
// document cannot make the reader build (and run the reader of) a foreign class.
VQObject* VQArchive::ReadObject(const VQRuntimeClass* expected) {
    // Serialize can call back into this method for nested objects, so the limit turns endless
    // nesting in the data into an error before the call stack runs out.
    if (m_objectDepth >= kMaxObjectDepth) {
        VQString detail;
        detail.Format(u"objects nested more than %d deep at byte %lld", kMaxObjectDepth, (long long)GetPosition());
        AppendWhere(detail);
        VQThrowArchiveException(VQArchiveException::badFormat, detail);
    }
    // The stack's height on entry; it is cut back to this on success and on failure, whatever the
    // body left on it.
    size_t level = m_tags.size();
    int32_t savedSchema = m_currentSchema;
    VQObject* object = nullptr;
    ++m_objectDepth;
    try {
        int32_t id = BeginReadTag();
        // The end is kept here: a body or an unknown-tag handler may pop the item.
        const VQTagStackItem tag = m_tags.back();
        const int64_t tagEnd = tag.start + tag.headerSize + int64_t(tag.length);
        if (id != -1) {
            VQClassRegistry* registry = VQClassRegistry::Get();
            const VQRuntimeClass* record = registry ? registry->FindById(id) : nullptr;
            if (record) {
                if (expected && !record->IsDerivedFrom(expected)) {
                    VQString detail;
                    detail.Format(u"found a %hs (class id %d) where a %hs was expected, tag at byte %lld",
                                  record->className, id, expected->className, (long long)tag.start);
                    AppendWhere(detail);
                    VQThrowArchiveException(VQArchiveException::badClass, detail);
                }
                object = record->CreateObject();
                if (!object) VQThrowMemoryException();
                // Set before Serialize runs, so that an unknown tag met inside the body is offered
                // to this object.
                m_tags.back().object = object;
                // A nested call restores the schema it found, so this object's own is in force
                // again after each child.
                m_currentSchema = int32_t(record->schema);
                object->Serialize(*this);
                m_currentSchema = savedSchema;
            } else {
                // An unknown tag is offered to the object of the enclosing tag, or to the tag
                // handler when there is none. The result is null either way, so a caller cannot
                // tell an unknown class from a stored null.
                VQObject* receiver = level > 0 ? m_tags[level - 1].object : m_tagHandler;
                if (receiver) receiver->OnUnknownTag(*this, id, tag.length);
            }
        }
        // A body that read less is skipped, one that read more is cut back.
        if (m_tags.size() > level) m_tags.resize(level);
        // This has to be recorded before SkipTo moves the position to the tag's end.
        m_lastObjectRanPast = GetPosition() > tagEnd;
        SkipTo(tagEnd);
    } catch (...) {
        // A container read whole may already hold objects: they go with it.
        VQDeleteUnownedObject(object);
        // Schema, stack and depth are put back before rethrowing, so a caller that catches the
        // error finds them as they were. The read position is not restored.
        m_currentSchema = savedSchema;
        if (m_tags.size() > level) m_tags.resize(level);
        --m_objectDepth;
        throw;
    }
    --m_objectDepth;
    return object;
}

// ---- action records ----

void VQArchive::BeginAction(uint8_t code) {
    WriteU8(code);
    // Codes below 0x80 have no length and no body, and nothing is pushed for them. EndAction must
    // not be called after one, as it would pop the enclosing tag.
    if (code < 0x80) return;
    VQTagStackItem item{code, 2, 0, nullptr, 0};
    Flush();
    // The start is that of the length field, after the code byte, so EndAction takes off only the
    // field's 2 bytes: a field at 201 and an end at 208 give a length of 5.
    item.start = FilePosition();
    WriteU16(0xFFFF);
    m_tags.push_back(item);
}

void VQArchive::EndAction() {
    if (m_tags.empty()) return;
    VQTagStackItem item = m_tags.back();
    m_tags.pop_back();
    CompleteBitByte();
    int64_t end = Flush();
    int64_t length = end - item.start - 2;
    // The length field has 16 bits; a longer body cannot be described, so it throws before
    // anything is patched.
    if (length > 0xFFFF) VQThrowArchiveException(VQArchiveException::badFormat, u"action record longer than 65535");
    uint8_t bytes[2];
    Encode16(bytes, uint16_t(length));
    PatchFile(item.start, bytes, 2);
}

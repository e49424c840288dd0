#pragma once
// VQFile: the byte-stream interface under the archive. A file on disk here; memory
// files and the streams of a storage container present the same operations.
// Paths are stored (Windows-form) paths or Linux paths; they are converted at open.

#include <cstdint>
#include <cstdio>

#include "foundation/errors/VQException.h"
#include "foundation/object/VQObject.h"
#include "foundation/text/VQString.h"

class VQFile : public VQObject {
    VQ_DECLARE_CLASS(VQFile)
public:
    enum OpenFlags : uint32_t {
        modeRead = 0x1,
        modeWrite = 0x2,
        modeReadWrite = 0x4,
        shareExclusive = 0x10,
        shareDenyWrite = 0x20,
        shareDenyNone = 0x40,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinaryUtf8 = 0x20000,     // binary; formatted text is written as UTF-8
        typeBinaryUnicode = 0x80000,  // binary; formatted text is written as UTF-16LE
    };
    enum SeekOrigin { begin = 0, current = 1, end = 2 };
    // GetBufferPtr commands.
    enum BufferCommand { bufferRead = 0, bufferWrite = 1, bufferCommit = 2, bufferCheck = 3 };

    VQFile() = default;
    // Opens or throws the file exception that Open reported.
    VQFile(const VQString& path, uint32_t flags);
    ~VQFile() override;
    VQFile(const VQFile&) = delete;
    VQFile& operator=(const VQFile&) = delete;

    virtual int64_t GetPosition() const;
    virtual int64_t GetLength() const;
    // Modes: create or write: 'w' (truncate) when create is set without no-truncate,
    // else 'a' (keep the contents, start at the end; writes go where the position
    // is, so lengths can be patched); '+' when the write bit is clear or a read bit
    // (read, read-write) is set. Otherwise 'r', '+' with read-write. False (with error
    // filled) on failure.
    virtual bool Open(const VQString& path, uint32_t flags, VQFileException* error = nullptr);
    virtual uint32_t Read(void* buffer, uint32_t count);
    virtual void Write(const void* buffer, uint32_t count);
    virtual int64_t Seek(int64_t offset, int origin);
    virtual void Abort();
    virtual void Flush();
    virtual void Close();
    // Direct access to an in-memory buffer; 0 when the file has none.
    virtual uint32_t GetBufferPtr(int command, uint32_t count, void** start, void** end);
    virtual bool IsOpen() const { return m_stream != nullptr; }
    virtual bool IsBinaryUnicode() const { return (m_flags & typeBinaryUnicode) != 0; }
    virtual void WriteString(const char16_t* text);
    // One line of any length without its newline; false at the end of the file when
    // nothing was read.
    virtual bool ReadLine(VQString& line);
    // At most count - 1 characters up to and including a newline; null at the end.
    virtual char16_t* ReadString(char16_t* buffer, int count);
    // Truncates or extends the file.
    virtual void SetLength(int64_t length);

    // Formats, then writes UTF-16LE units (typeBinaryUnicode), UTF-8 bytes
    // (typeBinaryUtf8) or through WriteString.
    void WriteFormat(const char16_t* format, ...);

    const VQString& GetFilePath() const { return m_path; }
    void SetFilePath(const VQString& path) { m_path = path; }
    uint32_t GetOpenFlags() const { return m_flags; }
    // The OS file descriptor of an open disk file, -1 otherwise.
    int GetDescriptor() const;

protected:
    [[noreturn]] void ThrowErrno(int32_t cause, int err) const;
    // Reads one character in the file's text encoding; false at the end.
    bool ReadChar(char16_t& ch);

    uint32_t m_flags = 0;
    bool m_ownsStream = false;
    VQString m_path;
    FILE* m_stream = nullptr;
    int m_pendingUnit = -1;  // the low surrogate of a character read from UTF-8
};

#include "foundation/io/VQFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <string>

#include "foundation/io/VQFileAccess.h"
#include "foundation/text/VQCodePage.h"
#include "foundation/text/VQPath.h"

VQ_IMPLEMENT_ABSTRACT_CLASS(VQFile, VQObject)

VQFile::VQFile(const VQString& path, uint32_t flags) {
    VQFileException error;
    if (!Open(path, flags, &error)) VQThrowFileException(error.m_cause, error.m_osError, VQString());
}

VQFile::~VQFile() {
    if (m_stream && m_ownsStream) std::fclose(m_stream);
}

void VQFile::ThrowErrno(int32_t cause, int err) const {
    VQThrowFileException(cause, VQFileException::ErrnoToOsError(err), m_path);
}

int VQFile::GetDescriptor() const { return m_stream ? fileno(m_stream) : -1; }

bool VQFile::Open(const VQString& path, uint32_t flags, VQFileException* error) {
    if (m_stream && m_ownsStream) Abort();
    m_path = path;
    m_flags = flags;
    m_pendingUnit = -1;

    int oflags;
    bool toEnd = false;
    if (flags & (modeCreate | modeWrite)) {
        // Create without write means read and write, and so does write with a read bit.
        bool readToo = !(flags & modeWrite) || (flags & (modeRead | modeReadWrite));
        oflags = (readToo ? O_RDWR : O_WRONLY) | O_CREAT;
        if ((flags & modeCreate) && !(flags & modeNoTruncate)) oflags |= O_TRUNC;
        else toEnd = true;
    } else {
        oflags = (flags & modeReadWrite) ? O_RDWR : O_RDONLY;
    }
    // No O_APPEND: the archive seeks back to patch lengths in files it writes.
    std::string native = VQPathToNative(path);
    // Regular files only: a FIFO or a device at the name would block or never end.
    int fd = VQOpenRegularFile(native, oflags, 0666);
    if (fd < 0) {
        int err = errno;
        if (error) {
            error->m_osError = VQFileException::ErrnoToOsError(err);
            // A missing folder is a bad path, not a missing file.
            if (err == ENOENT) {
                size_t slash = native.rfind('/');
                std::string folder = slash == std::string::npos ? "." : native.substr(0, slash ? slash : 1);
                struct stat st {};
                if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) error->m_osError = 3;
            }
            error->m_cause = VQFileException::OsErrorToCause(error->m_osError);
            error->m_fileName = path;
        }
        return false;
    }
    const char* mode = (oflags & O_RDWR) ? "r+" : ((oflags & O_WRONLY) ? "w" : "r");
    FILE* stream = ::fdopen(fd, mode);
    if (!stream) {
        int err = errno;
        ::close(fd);
        if (error) {
            error->m_osError = VQFileException::ErrnoToOsError(err);
            error->m_cause = VQFileException::OsErrorToCause(error->m_osError);
            error->m_fileName = path;
        }
        return false;
    }
    if (toEnd) std::fseek(stream, 0, SEEK_END);
    m_stream = stream;
    m_ownsStream = true;
    return true;
}

uint32_t VQFile::Read(void* buffer, uint32_t count) {
    if (count == 0) return 0;
    if (!m_stream) VQThrowFileException(VQFileException::invalidFile, 6, m_path);
    m_pendingUnit = -1;
    size_t n = std::fread(buffer, 1, count, m_stream);
    if (n < count && std::ferror(m_stream)) {
        int err = errno;
        std::clearerr(m_stream);
        ThrowErrno(VQFileException::genericException, err);
    }
    return uint32_t(n);
}

void VQFile::Write(const void* buffer, uint32_t count) {
    if (count == 0) return;
    if (!m_stream) VQThrowFileException(VQFileException::invalidFile, 6, m_path);
    if (std::fwrite(buffer, 1, count, m_stream) != count) {
        int err = errno;
        std::clearerr(m_stream);
        ThrowErrno(VQFileException::genericException, err);
    }
}

int64_t VQFile::Seek(int64_t offset, int origin) {
    if (!m_stream) VQThrowFileException(VQFileException::invalidFile, 6, m_path);
    int whence = origin == begin ? SEEK_SET : origin == current ? SEEK_CUR : SEEK_END;
    if (origin < 0 || origin > 2 || fseeko(m_stream, off_t(offset), whence) != 0)
        ThrowErrno(VQFileException::badSeek, origin < 0 || origin > 2 ? EINVAL : errno);
    m_pendingUnit = -1;
    off_t pos = ftello(m_stream);
    if (pos < 0) ThrowErrno(VQFileException::invalidFile, errno);
    return int64_t(pos);
}

int64_t VQFile::GetPosition() const {
    if (!m_stream) VQThrowFileException(VQFileException::invalidFile, 6, m_path);
    off_t pos = ftello(m_stream);
    if (pos < 0) ThrowErrno(VQFileException::invalidFile, errno);
    return int64_t(pos);
}

int64_t VQFile::GetLength() const {
    int64_t position = GetPosition();
    if (fseeko(m_stream, 0, SEEK_END) != 0) ThrowErrno(VQFileException::badSeek, errno);
    off_t length = ftello(m_stream);
    if (length < 0) ThrowErrno(VQFileException::invalidFile, errno);
    if (fseeko(m_stream, off_t(position), SEEK_SET) != 0) ThrowErrno(VQFileException::badSeek, errno);
    return int64_t(length);
}

void VQFile::SetLength(int64_t length) {
    Flush();
    if (!m_stream || ::ftruncate(fileno(m_stream), off_t(length)) != 0)
        ThrowErrno(VQFileException::accessDenied, m_stream ? errno : EBADF);
}

void VQFile::Abort() {
    if (m_stream && m_ownsStream) std::fclose(m_stream);
    m_stream = nullptr;
    m_ownsStream = false;
}

void VQFile::Flush() {
    if (m_stream && std::fflush(m_stream) != 0) ThrowErrno(VQFileException::diskFull, errno);
}

void VQFile::Close() {
    int result = 0;
    int err = 0;
    if (m_stream) {
        if (m_ownsStream) {
            result = std::fclose(m_stream);
            err = errno;
        }
    }
    m_stream = nullptr;
    m_ownsStream = false;
    if (result != 0) ThrowErrno(VQFileException::diskFull, err);
}

uint32_t VQFile::GetBufferPtr(int, uint32_t, void**, void**) { return 0; }

void VQFile::WriteString(const char16_t* text) {
    if (!m_stream) VQThrowFileException(VQFileException::invalidFile, 6, m_path);
    std::string bytes;
    if (IsBinaryUnicode()) {
        for (int i = 0, n = VQStrLen(text); i < n; ++i) {
            bytes.push_back(char(text[i] & 0xFF));
            bytes.push_back(char(text[i] >> 8));
        }
    } else {
        bytes = VQUtf16ToUtf8(std::u16string_view(text ? text : u""));
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_stream) != bytes.size()) {
        int err = errno;
        std::clearerr(m_stream);
        ThrowErrno(VQFileException::diskFull, err);
    }
}

// Text is UTF-16LE in binary-unicode files. Otherwise each character is UTF-8 when
// the bytes form one (a character beyond U+FFFF gives a surrogate pair), else a
// Windows-1252 byte, so files written by either platform read back; text mode turns
// CR LF into LF.
bool VQFile::ReadChar(char16_t& ch) {
    auto next = [this]() -> int {
        int c = std::fgetc(m_stream);
        if (c == EOF && std::ferror(m_stream)) {
            int err = errno;
            std::clearerr(m_stream);
            ThrowErrno(VQFileException::genericException, err);
        }
        return c;
    };
    if (!m_stream) VQThrowFileException(VQFileException::invalidFile, 6, m_path);
    if (m_pendingUnit >= 0) {
        ch = char16_t(m_pendingUnit);
        m_pendingUnit = -1;
        return true;
    }
    if (IsBinaryUnicode()) {
        int lo = next();
        if (lo == EOF) return false;
        int hi = next();
        if (hi == EOF) return false;
        ch = char16_t(lo | (hi << 8));
        return true;
    }
    int b = next();
    if (b == EOF) return false;
    bool textMode = !(m_flags & typeBinaryUtf8);
    if (b == '\r' && textMode) {
        int c = next();
        if (c == '\n') {
            ch = u'\n';
            return true;
        }
        if (c != EOF) std::ungetc(c, m_stream);
        ch = u'\r';
        return true;
    }
    if (b < 0x80) {
        ch = char16_t(b);
        return true;
    }
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    if (extra > 0) {
        off_t afterLead = -1;  // known once a second continuation byte is due
        char32_t cp = (extra == 1) ? (b & 0x1F) : (extra == 2) ? (b & 0x0F) : (b & 0x07);
        bool complete = true;
        for (int i = 0; i < extra; ++i) {
            if (i == 1) afterLead = ftello(m_stream) - 1;
            int c = next();
            if (c != EOF && (c & 0xC0) == 0x80) {
                cp = (cp << 6) | (c & 0x3F);
                continue;
            }
            complete = false;
            // Not UTF-8: the lead byte is a Windows-1252 character and reading goes on
            // right after it. The common case, a high byte followed by an ordinary
            // one, goes back without a seek.
            if (i == 0) {
                if (c != EOF) std::ungetc(c, m_stream);
            } else if (afterLead >= 0) {
                fseeko(m_stream, afterLead, SEEK_SET);
            }
            break;
        }
        static const char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (complete && cp >= kMinimum[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            if (cp >= 0x10000) {
                cp -= 0x10000;
                ch = char16_t(0xD800 + (cp >> 10));
                m_pendingUnit = int(0xDC00 + (cp & 0x3FF));
            } else {
                ch = char16_t(cp);
            }
            return true;
        }
        if (complete) {
            // A whole sequence of a form that is not allowed (overlong, a surrogate,
            // beyond U+10FFFF): its bytes are read again as Windows-1252 characters.
            if (extra == 1) fseeko(m_stream, -1, SEEK_CUR);
            else if (afterLead >= 0) fseeko(m_stream, afterLead, SEEK_SET);
        }
    }
    ch = VQAnsiCharToUtf16(static_cast<unsigned char>(b));
    return true;
}

// False only when nothing at all was read, so a last line without a newline still
// comes back.
bool VQFile::ReadLine(VQString& line) {
    std::u16string text;
    char16_t ch;
    while (ReadChar(ch)) {
        if (ch == u'\n') {
            line = VQString(std::u16string_view(text));
            return true;
        }
        text.push_back(ch);
    }
    line = VQString(std::u16string_view(text));
    return !text.empty();
}

char16_t* VQFile::ReadString(char16_t* buffer, int count) {
    if (!buffer || count <= 0) return nullptr;
    int n = 0;
    char16_t ch;
    while (n < count - 1 && ReadChar(ch)) {
        buffer[n++] = ch;
        if (ch == u'\n') break;
    }
    buffer[n] = 0;
    return n == 0 ? nullptr : buffer;
}

void VQFile::WriteFormat(const char16_t* format, ...) {
    VQString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    if (m_flags & typeBinaryUnicode) {
        std::string bytes;
        for (char16_t c : text.View()) {
            bytes.push_back(char(c & 0xFF));
            bytes.push_back(char(c >> 8));
        }
        Write(bytes.data(), uint32_t(bytes.size()));
    } else if (m_flags & typeBinaryUtf8) {
        std::string bytes = text.ToUtf8();
        Write(bytes.data(), uint32_t(bytes.size()));
    } else {
        WriteString(text.c_str());
    }
}

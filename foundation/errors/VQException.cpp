#include "foundation/errors/VQException.h"

#include <cerrno>

VQ_IMPLEMENT_ABSTRACT_CLASS(VQException, VQObject)
VQ_IMPLEMENT_ABSTRACT_CLASS(VQFileException, VQException)
VQ_IMPLEMENT_ABSTRACT_CLASS(VQArchiveException, VQException)
VQ_IMPLEMENT_ABSTRACT_CLASS(VQMemoryException, VQException)
VQ_IMPLEMENT_ABSTRACT_CLASS(VQNotSupportedException, VQException)

bool VQException::GetErrorMessage(char16_t* buffer, int bufferSize, uint32_t* helpId) const {
    if (helpId) *helpId = 0;
    if (buffer && bufferSize > 0) buffer[0] = 0;
    return false;
}

const char* VQException::what() const noexcept { return "VQException"; }

bool VQFileException::GetErrorMessage(char16_t*, int, uint32_t* helpId) const {
    if (helpId) *helpId = static_cast<uint32_t>(m_cause);
    return true;
}

const char* VQFileException::what() const noexcept {
    try {
        m_what = "file error, cause " + std::to_string(m_cause) + ", OS error " + std::to_string(m_osError);
        if (!m_fileName.IsEmpty()) m_what += ": " + m_fileName.ToUtf8();
        return m_what.c_str();
    } catch (...) {
        return "file error";
    }
}

bool VQArchiveException::GetErrorMessage(char16_t*, int, uint32_t* helpId) const {
    if (helpId) *helpId = static_cast<uint32_t>(m_cause);
    return true;
}

const char* VQArchiveException::what() const noexcept {
    try {
        m_what = "archive error, cause " + std::to_string(m_cause);
        if (!m_detail.IsEmpty()) m_what += ": " + m_detail.ToUtf8();
        return m_what.c_str();
    } catch (...) {
        return "archive error";
    }
}

int32_t VQFileException::OsErrorToCause(int32_t e) {
    switch (e) {
    case 0: return 0;
    case 2: case 6: case 18: case 107: return 2;
    case 3: case 15: case 17: case 34: case 52: case 53: case 55: case 67: case 70: case 85:
    case 111: case 123: case 124: case 125: case 144: case 154: case 161: case 206: case 208:
    case 267: return 3;
    case 4: case 36: case 68: case 113: return 4;
    case 5: case 12: case 19: case 29: case 54: case 58: case 64: case 65: case 71: case 80:
    case 82: case 86: case 170: case 183: case 999: return 5;
    case 11: case 26: case 60: case 66: case 114: case 182: case 191: case 193: return 6;
    case 16: case 145: return 7;
    case 62: return 8;
    case 24: case 25: case 27: case 30: case 131: case 132: return 9;
    case 20: case 21: case 22: case 23: case 57: case 59: case 88: case 117: case 995: case 996:
    case 997: return 10;
    case 32: return 11;
    case 33: case 108: case 167: return 12;
    case 39: case 112: return 13;
    case 38: return 23;
    default: return 1;
    }
}

int32_t VQFileException::CauseOfOsError(int32_t windowsError, int32_t fallback) {
    const int32_t cause = OsErrorToCause(windowsError);
    return cause == none || cause == genericException ? fallback : cause;
}

int32_t VQFileException::GetReportedCause() const {
    return m_cause == genericException ? CauseOfOsError(m_osError, m_cause) : m_cause;
}

int32_t VQFileException::ErrnoToOsError(int err) {
    switch (err) {
    case 0: return 0;
    case ENOENT: return 2;        // file not found
    case ENOTDIR: return 3;       // path not found
    case ENAMETOOLONG: return 206;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EROFS: return 5;
    case EISDIR: return 5;
    case EEXIST: return 80;       // file exists
    case EBADF: return 6;         // invalid handle
    case ENOMEM: return 8;
    case ENOSPC: return 112;      // disk full
    case EDQUOT: return 112;
    case EFBIG: return 112;
    case EIO: return 23;          // CRC / hardware error
    case ESPIPE: case EINVAL: return 131;  // negative seek
    case EBUSY: case ETXTBSY: return 32;   // sharing violation
    case EWOULDBLOCK: return 33;  // lock violation
    case ENOTEMPTY: return 145;
    case ENXIO: return 21;        // device not ready
    case ENODEV: return 66;       // bad device type: not a regular file
    default: return -1;
    }
}

void VQThrowMemoryException() { throw VQMemoryException(); }
void VQThrowNotSupportedException() { throw VQNotSupportedException(); }
void VQThrowFileException(int32_t cause, int32_t osError, const VQString& fileName) {
    throw VQFileException(cause, osError, fileName);
}
void VQThrowArchiveException(int32_t cause, const VQString& detail) { throw VQArchiveException(cause, detail); }

#pragma once
// The exception family of the foundation library. Exceptions are thrown by value and
// caught by reference (const VQException&); each carries a numeric cause code that
// callers inspect.

#include <cstdint>
#include <exception>
#include <string>

#include "foundation/object/VQObject.h"
#include "foundation/text/VQString.h"

class VQException : public VQObject, public std::exception {
    VQ_DECLARE_CLASS(VQException)
public:
    VQException() = default;
    // Fills buffer (of bufferSize characters) with a message when there is one; the
    // help id receives the cause. The base class has no message.
    virtual bool GetErrorMessage(char16_t* buffer, int bufferSize, uint32_t* helpId = nullptr) const;
    const char* what() const noexcept override;

protected:
    mutable std::string m_what;
};

class VQFileException : public VQException {
    VQ_DECLARE_CLASS(VQFileException)
public:
    enum Cause : int32_t {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        // 14..22: storage container causes
        storageFirst = 14,
        storageLast = 22,
        endOfFile = 23,
    };

    VQFileException() = default;
    VQFileException(int32_t cause, int32_t osError, const VQString& fileName)
        : m_cause(cause), m_osError(osError), m_fileName(fileName) {}

    int32_t m_cause = none;
    int32_t m_osError = -1;
    VQString m_fileName;

    bool GetErrorMessage(char16_t* buffer, int bufferSize, uint32_t* helpId = nullptr) const override;
    const char* what() const noexcept override;

    // The cause for a Windows error code (unknown codes give 1).
    static int32_t OsErrorToCause(int32_t windowsError);
    // The cause the system's error names (a full disk, a read-only file system, a file
    // in use), or fallback when it names none in particular.
    static int32_t CauseOfOsError(int32_t windowsError, int32_t fallback);
    // The cause, or the one its system error names when the cause is the generic one:
    // what a report says of the failure.
    int32_t GetReportedCause() const;
    // The Windows error code that stands for a POSIX errno value.
    static int32_t ErrnoToOsError(int errnoValue);
};

class VQArchiveException : public VQException {
    VQ_DECLARE_CLASS(VQArchiveException)
public:
    enum Cause : int32_t {
        none = 0,
        endOfFile = 3,
        badSchema = 8,     // unknown version of a stored object
        badTagId = 9,      // tag id above 1023 in SWF tag mode
        badClass = 10,     // an object of another class than the reader expected
        badFormat = 11,    // a stored value outside what its record allows
    };
    VQArchiveException() = default;
    explicit VQArchiveException(int32_t cause, const VQString& detail = VQString())
        : m_cause(cause), m_detail(detail) {}

    int32_t m_cause = none;
    VQString m_detail;  // where and what, for reports

    bool GetErrorMessage(char16_t* buffer, int bufferSize, uint32_t* helpId = nullptr) const override;
    const char* what() const noexcept override;
};

class VQMemoryException : public VQException {
    VQ_DECLARE_CLASS(VQMemoryException)
public:
    const char* what() const noexcept override { return "out of memory"; }
};

class VQNotSupportedException : public VQException {
    VQ_DECLARE_CLASS(VQNotSupportedException)
public:
    const char* what() const noexcept override { return "not supported"; }
};

[[noreturn]] void VQThrowMemoryException();
[[noreturn]] void VQThrowNotSupportedException();
[[noreturn]] void VQThrowFileException(int32_t cause, int32_t osError = -1, const VQString& fileName = VQString());
[[noreturn]] void VQThrowArchiveException(int32_t cause, const VQString& detail = VQString());

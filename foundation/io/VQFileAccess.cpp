/*
 * Opens, reads and names files without being held up by a FIFO or device. VQOpenRegularFile checks
 * the name, opens it non-blocking, then checks the descriptor; VQReadRegularFile builds on it and
 * reads the contents under a size limit. Failures leave their cause in errno, which the two small
 * helpers carry past the close of the descriptor. VQResolveLinkTarget works on names alone and
 * opens nothing.
 */
#include "foundation/io/VQFileAccess.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As the kernel bounds the links one name may pass through.
constexpr int kMaxLinkHops = 40;

// err is taken by value before the close, which may itself change errno, and is put back
// afterwards.
int RefuseOpened(int fd, int err) {
    ::close(fd);
    errno = err;
    return -1;
}

bool FailReading(int fd, int err, std::vector<uint8_t>& out) {
    out.clear();
    ::close(fd);
    errno = err;
    return false;
}

}  // namespace

int VQOpenRegularFile(const std::string& path, int flags, mode_t createMode) {
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0) {
        if (S_ISDIR(named.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        if (!S_ISREG(named.st_mode)) {
            errno = kVQNotRegularFileErrno;
            return -1;
        }
    } else if (errno != ENOENT) {
        // Only a missing name goes on to the open, where O_CREAT may make the file.
        return -1;
    }
    // Whatever the name leads to by now, the open does not wait for it.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, createMode);
    if (fd < 0) {
        // A FIFO opened for writing without a reader.
        if (errno == ENXIO) errno = kVQNotRegularFileErrno;
        return -1;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return RefuseOpened(fd, errno);
    if (!S_ISREG(opened.st_mode)) return RefuseOpened(fd, S_ISDIR(opened.st_mode) ? EISDIR : kVQNotRegularFileErrno);
    // O_NONBLOCK served only the open; it is cleared again unless the caller asked for it.
    if (!(flags & O_NONBLOCK)) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return RefuseOpened(fd, errno);
    }
    return fd;
}

bool VQReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out) {
    out.clear();
    const int fd = VQOpenRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return FailReading(fd, errno, out);
    if (uint64_t(info.st_size) > maxBytes) return FailReading(fd, EFBIG, out);
    out.reserve(size_t(info.st_size));
    // To the end, bounded: the file may grow while it is read.
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FailReading(fd, errno, out);
        if (n == 0) break;
        // With maxBytes 100, a file of 90 bytes at fstat that has grown to 120 passes the first
        // check and fails here.
        if (out.size() + size_t(n) > maxBytes) return FailReading(fd, EFBIG, out);
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return true;
}

bool VQResolveLinkTarget(const std::string& path, std::string& target) {
    std::string current = path;
    // Up to 40 links are followed; the last round only succeeds if the name reached is no link.
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        // A name that lstat cannot find ends the walk as a success, so a link to a file not yet
        // made gives that file's path.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = current;
            return true;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (n < 0) return false;
        // readlink cuts silently, so a full buffer may hold only part of the target.
        if (size_t(n) >= sizeof buffer || n == 0) {
            errno = n == 0 ? ENOENT : ENAMETOOLONG;
            return false;
        }
        std::string next(buffer, size_t(n));
        if (next.front() != '/') {
            const size_t slash = current.rfind('/');
            // A link /a/b/l to ../c becomes /a/b/../c; the ".." stays for the kernel to resolve.
            if (slash != std::string::npos) next = current.substr(0, slash + 1) + next;
        }
        current = std::move(next);
    }
    errno = ELOOP;
    return false;
}

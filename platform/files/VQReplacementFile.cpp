/*
 * Replaces a file by writing a new one in the same folder and renaming it over the target. Begin
 * settles the real target, clears leftovers and opens a locked new file; Write appends to it;
 * Commit flushes, closes and renames it. Abort, which Begin and the destructor also call, removes
 * what was not committed. m_fd tells whether the new file is open, m_workPath whether one is still
 * to be removed, and the first error stays in m_failedErrno until the next Begin.
 */
#include "platform/files/VQReplacementFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "foundation/io/VQFileAccess.h"

namespace {

// "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d".
std::string ReplacementFolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string ReplacementBaseOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Must agree with the "%08x" in Begin, or the clean-up no longer finds the files Begin makes.
constexpr size_t kReplacementSuffixDigits = 8;

// New files are "." + the target's name + ".new-" + eight hex digits, in its folder.
// Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + text.
std::string ReplacementNamePrefix(const std::string& targetPath) {
    std::string prefix = ".";
    prefix += ReplacementBaseOf(targetPath);
    prefix += ".new-";
    return prefix;
}

// Compares device and inode of the open file with what the name leads to now. lstat is used so
// that a link placed at the name does not count; a failed call counts as a different file.
bool ReplacementIsSameFile(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// A writer holds its new file locked until the file is renamed or removed, so a new
// file of the target that can be locked was left by a writer that died: it goes.
void RemoveAbandonedReplacements(const std::string& targetPath) {
    const std::string folder = ReplacementFolderOf(targetPath);
    const std::string prefix = ReplacementNamePrefix(targetPath);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // For the target "a.txt" the prefix ".a.txt.new-" has 11 characters, so only names of 19
        // are considered.
        if (name.size() != prefix.size() + kReplacementSuffixDigits || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = folder + "/" + name;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // LOCK_NB skips a file whose writer is still at work instead of waiting for it. The second
        // check matters because the name may have passed to another file between the open and the
        // lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ReplacementIsSameFile(fd, path)) ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

void FillReplacementError(VQFileException* error, int err, const std::string& path) {
    if (!error) return;
    int32_t os = VQFileException::ErrnoToOsError(err);
    *error = VQFileException(VQFileException::OsErrorToCause(os), os, VQString::FromUtf8(path));
}

}  // namespace

VQReplacementFile::~VQReplacementFile() { Abort(); }

bool VQReplacementFile::Begin(const std::string& targetPath, uint32_t newFileMode, VQFileException* error,
                              VQReplacementMode mode) {
    // An object can be used again: a replacement still open from before is dropped, and its error
    // forgotten.
    Abort();
    m_failed = false;
    m_failedErrno = 0;
    m_targetPath = targetPath;
    if (targetPath.empty() || targetPath.back() == '/') {
        FillReplacementError(error, EISDIR, targetPath);
        return false;
    }
    struct stat st {};
    bool exists = ::stat(targetPath.c_str(), &st) == 0;
    if (exists) {
        // A rename over a device or a FIFO would put a plain file in its place, so only regular
        // files are accepted.
        if (!S_ISREG(st.st_mode)) {
            FillReplacementError(error, S_ISDIR(st.st_mode) ? EISDIR : kVQNotRegularFileErrno, targetPath);
            return false;
        }
        // The rename must hit the file behind any links. If realpath fails, the path stays as
        // given.
        if (char* real = ::realpath(targetPath.c_str(), nullptr)) {
            m_targetPath = real;
            std::free(real);
        }
    } else if (errno != ENOENT || !VQResolveLinkTarget(targetPath, m_targetPath)) {
        // A link to a file not made yet makes that file.
        FillReplacementError(error, errno, targetPath);
        return false;
    }

    const bool keepTargetMode = exists && mode == VQReplacementMode::kKeepTarget;

    // A dot name in the same folder, so the rename never crosses file systems and
    // folder listings hide the file while it is written.
    RemoveAbandonedReplacements(m_targetPath);
    const std::string prefix = ReplacementFolderOf(m_targetPath) + "/" + ReplacementNamePrefix(m_targetPath);
    // A name already taken only costs one of the 16 attempts; any other error of open ends the
    // loop at once.
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        uint32_t salt = 0;
        // With GRND_NONBLOCK the call can fail rather than wait for the random source; the process
        // id and the attempt number then still give each attempt another name.
        if (::getrandom(&salt, sizeof salt, GRND_NONBLOCK) != sizeof salt)
            salt = uint32_t(::getpid()) * 2654435761u + uint32_t(attempt) * 40503u;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", salt);
        m_workPath = prefix + suffix;
        // O_EXCL refuses an existing file, so nobody else's file is opened. With the target's bits
        // to be kept, the file is private to its owner until the fchmod below.
        m_fd = ::open(m_workPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      keepTargetMode ? 0600 : mode_t(newFileMode & 07777));
        if (m_fd < 0 && errno != EEXIST) break;
        if (m_fd < 0) continue;
        // Another writer's clean-up may have taken the file between its creation and the
        // lock; then it is no longer at its name and another one is made.
        if (::flock(m_fd, LOCK_EX) != 0 || !ReplacementIsSameFile(m_fd, m_workPath)) {
            ::close(m_fd);
            m_fd = -1;
            // close may have changed errno; this gives the last attempt a definite error to
            // report.
            errno = EEXIST;
        }
    }
    if (m_fd < 0) {
        int err = errno;
        m_workPath.clear();
        FillReplacementError(error, err, targetPath);
        return false;
    }
    // The mode given to open is cut by the umask, fchmod's is not: a target of 0664 under umask
    // 022 would otherwise come out as 0644.
    if (keepTargetMode && ::fchmod(m_fd, st.st_mode & 07777) != 0) {
        int err = errno;
        Abort();
        FillReplacementError(error, err, targetPath);
        return false;
    }
    return true;
}

// Keeps the first error: after a full disk (ENOSPC), a later call on the closed file still reports
// ENOSPC, not EBADF. Returns false so that callers can return it directly.
bool VQReplacementFile::Fail(int err, VQFileException* error) {
    if (!m_failed) {
        m_failed = true;
        m_failedErrno = err;
    }
    FillReplacementError(error, m_failedErrno, m_targetPath);
    return false;
}

bool VQReplacementFile::Write(const void* data, size_t count, VQFileException* error) {
    if (m_fd < 0) return Fail(EBADF, error);
    if (m_failed) return Fail(m_failedErrno, error);
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        ssize_t n = ::write(m_fd, p, count);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes is treated as a full disk, since repeating it might never end.
        if (n <= 0) return Fail(n < 0 ? errno : ENOSPC, error);
        p += n;
        count -= size_t(n);
    }
    return true;
}

bool VQReplacementFile::Commit(VQFileException* error) {
    if (m_fd < 0) return Fail(EBADF, error);
    // A replacement with a failed write is never renamed: its new file goes and the write's error
    // is reported.
    if (m_failed) {
        int err = m_failedErrno;
        Abort();
        m_failed = true;
        m_failedErrno = err;
        return Fail(err, error);
    }
    // The contents must be on the disk before the rename, or a crash could leave the target's name
    // on an incomplete file. errno is saved first because Abort's calls may change it.
    if (::fsync(m_fd) != 0) {
        int err = errno;
        Abort();
        return Fail(err, error);
    }
    int fd = m_fd;
    // Cleared before the close, so that Abort cannot close the same number a second time, whatever
    // close returns.
    m_fd = -1;
    // Some file systems, network ones above all, report a failed write only here.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(m_workPath.c_str());
        m_workPath.clear();
        return Fail(err, error);
    }
    if (::rename(m_workPath.c_str(), m_targetPath.c_str()) != 0) {
        int err = errno;
        ::unlink(m_workPath.c_str());
        m_workPath.clear();
        return Fail(err, error);
    }
    // The work name is gone after the rename; cleared, it leaves Abort nothing to remove.
    m_workPath.clear();
    // The rename itself must survive a crash.
    int folder = ::open(ReplacementFolderOf(m_targetPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The folder's flush does not affect the result, as the target has already been replaced.
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Can be called repeatedly. It leaves the recorded error alone, so Fail can still report it
// afterwards.
void VQReplacementFile::Abort() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_workPath.empty()) {
        ::unlink(m_workPath.c_str());
        m_workPath.clear();
    }
}

bool VQReplaceFileContents(const std::string& targetPath, const void* data, size_t count, uint32_t newFileMode,
                           VQFileException* error) {
    VQReplacementFile file;
    // The first step that fails stops the chain, and the destructor of file removes the new file.
    return file.Begin(targetPath, newFileMode, error) && file.Write(data, count, error) && file.Commit(error);
}

// Works from the top down by recursion: for "/a/b/c" with only "/a" present it makes "/a/b", then
// "/a/b/c". The recursion ends at a folder that exists, at "/" or at ".".
bool VQMakeFolders(const std::string& folder, uint32_t mode) {
    if (folder.empty()) return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = ReplacementFolderOf(folder);
    if (parent != folder && parent != "." && !VQMakeFolders(parent, mode)) return false;
    if (::mkdir(folder.c_str(), mode_t(mode & 07777)) == 0) return true;
    // Another process may have made the folder since the first stat; that counts as success if it
    // is a folder.
    return errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

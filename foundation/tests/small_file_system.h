#pragma once
// Writing into a file system that is full: a child process mounts a small one of its own
// on a folder, so that the system itself refuses the writes (ENOSPC), and nothing outlives
// the child. Where no file system can be mounted, a file-size limit makes the system
// refuse the writes past it instead (EFBIG, which reports as a full disk too).

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace small_fs {

// Runs the body in a child process made by fork: its exit status, or 100 + the signal
// that ended it, or -1 when no child could be made. The body must not need threads of
// the parent's.
inline int RunInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        // A child that hangs is ended rather than holding the test up.
        ::alarm(120);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    if (WIFSIGNALED(status)) return 100 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// In a mount namespace of the calling process's own, a file system of size (tmpfs's
// size option, "4k") on the folder, made read-only after prepare (which fills it) when
// asked. False when no such file system can be made here.
inline bool MountSmallFolder(const std::string& folder, const char* size, bool readOnly = false,
                             const std::function<void()>& prepare = {}) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = std::string("size=") + size;
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    if (prepare) prepare();
    if (readOnly && ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, options.c_str()) != 0)
        return false;
    return true;
}

// The calling process may write no file past bytes: a longer write is refused (EFBIG)
// rather than ending the process.
inline void LimitFileSize(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace small_fs

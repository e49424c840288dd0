/*
 * Checks an address, then runs the desktop's opener on it as a separate process.
 * VQDesktopOpenAddress starts nothing until VQIsOpenableAddress agrees, and a detached thread
 * collects the child's exit status.
 */
#include "platform/desktop/VQDesktopOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;

bool VQIsOpenableAddress(const std::string& address) {
    const bool scheme = address.rfind("file:///", 0) == 0 || address.rfind("http://", 0) == 0 ||
                        address.rfind("https://", 0) == 0;
    if (!scheme || address.size() > 8192) return false;
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

bool VQDesktopOpenAddress(const std::string& address, const std::string& opener) {
    if (!VQIsOpenableAddress(address)) return false;
    std::string program = opener.empty() ? std::string("xdg-open") : opener;
    std::string argument = address;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so any value but 0 means no child exists to
    // wait for.
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // The opener may wait for the browser it starts: it is reaped without holding the caller.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

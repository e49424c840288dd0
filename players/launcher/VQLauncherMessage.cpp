#include "players/launcher/VQLauncherMessage.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace VQLauncherMessage {

namespace {

bool LauncherHasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Runs the command, found on the PATH, and waits for it. False when it could not be
// started (the tool is not installed).
bool LauncherRunTool(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    // 127: the child could not run the tool after all.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

}  // namespace

std::vector<std::vector<std::string>> DialogCommands(const std::string& title, const std::string& text) {
    return {
        {"zenity", "--error", "--no-markup", "--title=" + title, "--text=" + text},
        {"kdialog", "--title", title, "--error", text},
        {"xmessage", "-center", "-title", title, "-buttons", "OK:0", "-default", "OK", text},
    };
}

bool Show(const std::string& title, const std::string& text) {
    if (!LauncherHasDisplay()) return false;
    for (const std::vector<std::string>& command : DialogCommands(title, text))
        if (LauncherRunTool(command)) return true;
    return false;
}

}  // namespace VQLauncherMessage

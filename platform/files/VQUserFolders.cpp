/*
 * Finds the user's folders from environment variables, with the home folder as the base of the
 * fallbacks. HomeFolder serves the other lookups, and the documents folder is also sought in a
 * file inside the configuration folder. Nothing is cached or created: each call looks again.
 */
#include "platform/files/VQUserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

// Takes $HOME if it is absolute, else the password database's entry. Trailing slashes go so that
// callers can append "/..."; a home of "/" keeps its one slash.
std::string HomeFolder() {
    std::string home;
    const char* homeVar = std::getenv("HOME");
    if (homeVar && homeVar[0] == '/') {
        home = homeVar;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        home = entry->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

std::string UserFolderFrom(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    // A home of "/" is dropped here, giving "/.config" instead of "//.config".
    return (home == "/" ? std::string() : home) + "/" + homeRelative;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder of a "user-dirs.dirs" line's value: "$HOME/..." or an absolute path, with
// its quotes; empty for anything else.
std::string UserDirValue(const std::string& value, const std::string& home) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    const std::string path = value.substr(1, value.size() - 2);
    // substr(5) cuts "$HOME" but keeps the slash: "$HOME/Docs" with home "/home/a" gives
    // "/home/a/Docs".
    if (path.rfind("$HOME/", 0) == 0) return home + path.substr(5);
    if (path.front() == '/') return path;
    return {};
}

}  // namespace

std::string VQUserConfigFolder() { return UserFolderFrom("XDG_CONFIG_HOME", ".config"); }

std::string VQUserDataFolder() { return UserFolderFrom("XDG_DATA_HOME", ".local/share"); }

std::string VQUserDocumentsFolder() {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    const std::string config = VQUserConfigFolder();
    std::ifstream dirs(config + "/user-dirs.dirs");
    // The first line that starts with the key decides, even if its value is unusable. A file that
    // cannot be opened yields no lines, which leads to the same fallbacks.
    for (std::string line; std::getline(dirs, line);) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        const std::string named = UserDirValue(line.substr(key.size()), home);
        // "$HOME/" alone turns the folder off: the home folder serves.
        if (!named.empty() && named != home + "/" && IsFolder(named)) return named;
        break;
    }
    if (IsFolder(home + "/Documents")) return home + "/Documents";
    return home;
}

#include "platform/files/VQUserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

std::string UserFolderFrom(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    std::string home;
    const char* homeVar = std::getenv("HOME");
    if (homeVar && homeVar[0] == '/') {
        home = homeVar;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        home = entry->pw_dir;
    }
    if (home.empty()) return {};
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return (home == "/" ? std::string() : home) + "/" + homeRelative;
}

}  // namespace

std::string VQUserConfigFolder() { return UserFolderFrom("XDG_CONFIG_HOME", ".config"); }

std::string VQUserDataFolder() { return UserFolderFrom("XDG_DATA_HOME", ".local/share"); }

#include "foundation/io/VQStoredPath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "foundation/text/VQPath.h"

namespace {

using Steps = std::vector<std::string>;

// The names of a path without "." and empty steps; ".." takes the previous name away,
// and false when there is none to take (the path climbs above its start).
bool SplitPath(const std::string& path, Steps& steps) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        if (name == "..") {
            if (steps.empty()) return false;
            steps.pop_back();
        } else if (!name.empty() && name != ".") {
            steps.push_back(name);
        }
        start = end + 1;
    }
    return true;
}

std::string JoinPath(bool absolute, const Steps& steps) {
    std::string path = absolute ? "/" : "";
    for (size_t i = 0; i < steps.size(); ++i) path += (i ? "/" : "") + steps[i];
    return path.empty() ? "." : path;
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// The one entry of folder whose name matches name ignoring ASCII case, or "".
std::string SoleCaseInsensitiveMatch(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return {};
    std::string match;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (EqualIgnoringAsciiCase(entry->d_name, name) && ++matches == 1) match = entry->d_name;
    }
    ::closedir(dir);
    return matches == 1 ? match : std::string();
}

std::string Child(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool VQResolveStoredPath(const VQString& folder, const VQString& reference, std::string& nativePath) {
    if (folder.IsEmpty() || reference.IsEmpty() || reference.Find(u'\0') >= 0) return false;
    const std::string root = VQPathToNative(folder);
    const bool rootIsAbsolute = !root.empty() && root[0] == '/';
    Steps rootSteps;
    if (!SplitPath(root, rootSteps)) return false;

    // Where the reference leads, in steps below the folder.
    Steps below;
    const bool hasDrive = reference.GetLength() > 1 && reference[1] == u':' && reference[0] != u'.';
    const bool isAbsolute = hasDrive || reference[0] == u'\\' || reference[0] == u'/';
    if (isAbsolute) {
        // Only the drive that stands for the Linux root leads anywhere here.
        if (hasDrive && reference[0] != u'Z' && reference[0] != u'z') return false;
        if (!rootIsAbsolute) return false;
        Steps steps;
        if (!SplitPath(VQPathToNative(reference), steps) || steps.size() <= rootSteps.size()) return false;
        for (size_t i = 0; i < rootSteps.size(); ++i)
            if (steps[i] != rootSteps[i]) return false;
        below.assign(steps.begin() + long(rootSteps.size()), steps.end());
    } else if (!SplitPath(reference.ToUtf8(), below)) {
        return false;
    }
    if (below.empty()) return false;

    std::string path = JoinPath(rootIsAbsolute, rootSteps);
    if (!Exists(Child(path, JoinPath(false, below)))) {
        // Documents made on Windows: each step that is missing as spelled is taken from
        // its folder when exactly one entry there has the name in another case.
        for (size_t i = 0; i < below.size(); ++i) {
            if (Exists(Child(path, below[i]))) {
                path = Child(path, below[i]);
                continue;
            }
            std::string match = SoleCaseInsensitiveMatch(path, below[i]);
            if (match.empty()) break;
            below[i] = match;
            path = Child(path, match);
        }
        path = JoinPath(rootIsAbsolute, rootSteps);
    }
    nativePath = Child(path, JoinPath(false, below));
    return true;
}

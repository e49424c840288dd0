#pragma once
// A folder of its own under /tmp for one test, removed with everything in it.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class PlatformTestFolder {
public:
    PlatformTestFolder() {
        char pattern[] = "/tmp/vq-platform-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~PlatformTestFolder() { std::filesystem::remove_all(m_path); }
    PlatformTestFolder(const PlatformTestFolder&) = delete;
    PlatformTestFolder& operator=(const PlatformTestFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const char* name) const { return m_path + "/" + name; }
    // The names of the folder's entries, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
};

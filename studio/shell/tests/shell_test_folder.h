/*
 * Makes a uniquely named directory under the system's temporary path and builds path strings
 * inside it.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <stdlib.h>

#include <filesystem>
#include <string>

class ShellTestFolder {
public:
    ShellTestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vq-studio-shell-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place; on failure m_path stays empty and the destructor
        // removes nothing.
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ShellTestFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the same folder a second time.
    ShellTestFolder(const ShellTestFolder&) = delete;
    ShellTestFolder& operator=(const ShellTestFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

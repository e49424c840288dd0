#pragma once
// The Studio's recent documents: up to eight paths, most recent first, kept in the
// settings as the framework keeps such a list ("File1".."File8" of a key).
//
// An entry leaves the list only when its file is gone: its folder is there and the file
// is not. A file that is locked, cannot be read for the moment, or lies in a folder that
// cannot be reached now (a disk that is not mounted) stays, and its entry says why it
// cannot open (VQRecentFileEntry).

#include <string>
#include <vector>

#include "foundation/text/VQString.h"

class VQSettingsStore;

class VQRecentFileList {
public:
    static constexpr int kMaxEntries = 8;
    // The key under the Studio's profile key.
    static constexpr const char16_t* kSectionName = u"Recent File List";

    void Load(const VQSettingsStore& store, const VQString& key);
    // False when the store refused the values.
    bool Save(VQSettingsStore& store, const VQString& key) const;

    // Puts the path first, made absolute from the current folder and without "." and
    // ".." steps (one file, one entry); an entry already there moves up, and the ninth
    // falls off.
    void Add(const std::string& path);
    // Removes the entry of exactly this path; true when it was there.
    bool Remove(const std::string& path);
    // Removes every entry whose file is gone; true when any went.
    bool RemoveGone();
    // Whether the file at path is gone: no such file in a folder that is there.
    static bool IsGone(const std::string& path);

    const std::vector<std::string>& GetPaths() const { return m_paths; }
    bool IsEmpty() const { return m_paths.empty(); }

private:
    std::vector<std::string> m_paths;
};

#include "studio/shell/startpage/VQRecentFileList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/VQAbsolutePath.h"
#include "platform/settings/VQSettingsStore.h"

void VQRecentFileList::Load(const VQSettingsStore& store, const VQString& key) {
    m_paths.clear();
    for (const VQString& stored : store.GetRecentFiles(key, kMaxEntries)) {
        if (stored.IsEmpty()) continue;
        // Two spellings of one file, as a list written before the paths were made whole
        // may hold, are listed once. A relative path stays as it is: the folder it was
        // relative to is not known.
        std::string path = stored.ToUtf8();
        if (path[0] == '/') path = VQAbsoluteFilePath(path);
        if (std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end()) m_paths.push_back(path);
    }
}

bool VQRecentFileList::Save(VQSettingsStore& store, const VQString& key) const {
    std::vector<VQString> paths;
    for (const std::string& path : m_paths) paths.push_back(VQString::FromUtf8(path));
    return store.SetRecentFiles(key, paths, kMaxEntries);
}

void VQRecentFileList::Add(const std::string& named) {
    // Listed as the absolute path, whatever folder it was named from.
    const std::string path = VQAbsoluteFilePath(named);
    if (path.empty()) return;
    Remove(path);
    m_paths.insert(m_paths.begin(), path);
    if (m_paths.size() > size_t(kMaxEntries)) m_paths.resize(kMaxEntries);
}

bool VQRecentFileList::Remove(const std::string& path) {
    const auto it = std::find(m_paths.begin(), m_paths.end(), path);
    if (it == m_paths.end()) return false;
    m_paths.erase(it);
    return true;
}

bool VQRecentFileList::RemoveGone() {
    const size_t before = m_paths.size();
    std::erase_if(m_paths, IsGone);
    return m_paths.size() != before;
}

bool VQRecentFileList::IsGone(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return false;
    if (errno != ENOENT) return false;  // locked, denied, an I/O error: the file may come back
    // A missing folder may be a disk that is not mounted now; only a file missing from
    // a folder that is there is gone for certain.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

/*
 * Keeps the page's entries in step with the stored path list and tracks which entry previews.
 * Opened and OpenFailed change the list first and then call Refresh, which reads the files again,
 * so an index or entry reference taken earlier no longer holds. Whatever ends a preview goes
 * through StopPreview, which notifies the show.
 */
#include "studio/shell/startpage/VQStartPage.h"

#include <algorithm>
#include <utility>

#include "studio/shell/startpage/VQRecentFileList.h"

VQStartPage::VQStartPage(VQRecentFileList& list, std::string localeName)
    : m_list(list), m_localeName(std::move(localeName)) {}

void VQStartPage::Refresh() {
    // Done before the entries are replaced, because m_playing is an index into them.
    StopPreview();
    m_list.RemoveGone();
    m_entries.clear();
    std::vector<std::string> paths = m_list.GetPaths();
    if (m_kind.morePaths)
        for (std::string& path : m_kind.morePaths())
            if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
    for (const std::string& path : paths) {
        m_entries.push_back(VQReadRecentFileEntry(path, m_localeName.c_str()));
        if (m_kind.complete) m_kind.complete(m_entries.back());
    }
}

std::optional<VQOpenRequest> VQStartPage::RequestOpen(size_t index) const {
    if (index >= m_entries.size()) return std::nullopt;
    return VQOpenRequest{m_entries[index].path};
}

void VQStartPage::Opened(const std::string& path) {
    m_list.Add(path);
    Refresh();
}

void VQStartPage::OpenFailed(const std::string& path) {
    if (VQRecentFileList::IsGone(path)) m_list.Remove(path);
    Refresh();
}

bool VQStartPage::StartPreview(size_t index) {
    if (!m_kind.previews || index >= m_entries.size() || !m_entries[index].CanOpen()) return false;
    if (m_playing != int32_t(index)) StopPreview();
    m_playing = int32_t(index);
    return true;
}

void VQStartPage::StopPreview() {
    if (m_playing < 0) return;
    // Cleared before the callback runs, so a nested StopPreview returns at the check above.
    m_playing = -1;
    if (m_previewStopped) m_previewStopped();
}

#pragma once
// The start page's model: the entries of the recent documents as read from their files,
// the requests to open one, and the one preview that plays (at most one in the program).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "studio/shell/startpage/VQRecentFileEntry.h"
#include "studio/shell/startpage/VQStartPageKind.h"

class VQRecentFileList;

// A request to open a document, handed from a button to the frame. It holds its own
// copy of the path: the page may be refreshed, and its entries replaced, before the
// request is handled.
struct VQOpenRequest {
    std::string path;
};

class VQStartPage {
public:
    explicit VQStartPage(VQRecentFileList& list, std::string localeName = std::string());

    // The program's page (the Studio's until set); the next Refresh lists its documents.
    void SetKind(VQStartPageKind kind) { m_kind = std::move(kind); }
    const VQStartPageKind& GetKind() const { return m_kind; }
    // Drops the entries whose files are gone from the list, then reads every entry again
    // (the recent ones, then the kind's others).
    // A playing preview stops.
    void Refresh();
    const std::vector<VQRecentFileEntry>& GetEntries() const { return m_entries; }

    // The request a click on entry index makes; nullopt when there is no such entry.
    std::optional<VQOpenRequest> RequestOpen(size_t index) const;
    // A document was opened (or saved): it goes first on the list.
    void Opened(const std::string& path);
    // Opening path failed: its entry leaves only when the file is gone; otherwise it
    // stays and shows why.
    void OpenFailed(const std::string& path);

    // The entry whose preview plays; -1 when none does.
    int32_t GetPlayingPreview() const { return m_playing; }
    // Makes entry index the playing one (any other stops); false for no such entry or
    // an entry that cannot open.
    bool StartPreview(size_t index);
    void StopPreview();
    // Called whenever the playing preview stops (another starts, the page is refreshed),
    // so that its show stops with it.
    void SetPreviewStopped(std::function<void()> stopped) { m_previewStopped = std::move(stopped); }

private:
    VQRecentFileList& m_list;
    std::string m_localeName;
    VQStartPageKind m_kind;
    std::vector<VQRecentFileEntry> m_entries;
    int32_t m_playing = -1;
    std::function<void()> m_previewStopped;
};

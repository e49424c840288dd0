#include "players/takeawaywindow/VQTakeAwaySession.h"

#include "players/takeawaywindow/VQTakeAwayWindowModel.h"

bool VQTakeAwaySession::Open(const std::string& path) {
    m_unsaved.reset();
    m_openResult = m_document.Open(path);
    switch (m_openResult) {
        case VQTakeAwayDocument::OpenResult::opened: {
            const bool loaded = m_window.LoadRecord(*m_document.GetRecord());
            if (!loaded) m_window.LoadRecordImage(nullptr, 0);
            return true;
        }
        case VQTakeAwayDocument::OpenResult::damaged:
            m_window.LoadRecordImage(nullptr, 0);
            return true;
        case VQTakeAwayDocument::OpenResult::noRecord:
        case VQTakeAwayDocument::OpenResult::unreadable:
            break;
    }
    return false;
}

VQTakeAwaySession::CloseResult VQTakeAwaySession::Close() {
    m_error = VQFileException();
    if (!m_document.IsEmbedded() || !m_document.IsTakeAway()) return CloseResult::notNeeded;
    VQTakeAwayRecord record;
    if (!m_window.WriteRecord(record)) return CloseResult::noTakeAway;
    switch (m_document.SaveIntoExecutable(&record, &m_error)) {
        case VQTakeAwayDocument::SaveResult::saved:
            m_unsaved.reset();
            return CloseResult::saved;
        case VQTakeAwayDocument::SaveResult::notNeeded:
            return CloseResult::notNeeded;
        case VQTakeAwayDocument::SaveResult::noRecord:
            return CloseResult::noTakeAway;
        case VQTakeAwayDocument::SaveResult::failed:
            break;
    }
    m_unsaved.emplace(std::move(record));
    return CloseResult::failed;
}

bool VQTakeAwaySession::SaveRecordFile(const std::string& path, VQFileException* error) {
    if (!m_unsaved) return false;
    return VQTakeAwayDocument::SaveRecordFile(path, *m_unsaved, error);
}

std::string VQTakeAwaySession::ProposedRecordPath() const {
    const std::string& path = m_document.GetPath();
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return folder + m_document.GetTitle().ToUtf8() + ".vqce";
}

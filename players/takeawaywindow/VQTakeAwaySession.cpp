/*
 * Carries a take-away from its file into the window and back. Open reads the document and loads
 * its record, or empties the window when the record is unusable; Close asks the window for a fresh
 * record and hands it to the document. A record that could not be written stays in memory after a
 * failed Close, and SaveRecordFile can then put it elsewhere.
 */
#include "players/takeawaywindow/VQTakeAwaySession.h"

#include "players/takeawaywindow/VQTakeAwayWindowModel.h"

bool VQTakeAwaySession::Open(const std::string& path) {
    m_unsaved.reset();
    m_openResult = m_document.Open(path);
    switch (m_openResult) {
        case VQTakeAwayDocument::OpenResult::opened: {
            const bool loaded = m_window.LoadRecord(*m_document.GetRecord());
            // The document was readable but its scenes were not. Loading a null image empties the
            // window and gives it a new presentation id, as for a damaged file.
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

std::string VQTakeAwaySession::OpenProblem() const {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal
    // prepended to a string.
    std::string title = "\"";
    title += m_document.GetTitle().ToUtf8();
    title += '"';
    switch (m_openResult) {
        case VQTakeAwayDocument::OpenResult::opened:
            // An opened document can still have failed in LoadRecord, which shows only in the
            // window. The answer follows the window's present state, so ask right after Open.
            if (m_window.HasTakeAway()) return std::string();
            return "The take-away " + title +
                   " is damaged: its scenes cannot be read. It opens empty, and nothing is written back into it.";
        case VQTakeAwayDocument::OpenResult::damaged:
            return "The take-away " + title + " is damaged (" +
                   VQTakeAwayImage::Describe(m_document.GetReadResult()) +
                   "). It opens empty, and nothing is written back into it.";
        case VQTakeAwayDocument::OpenResult::noRecord:
            return "The file \"" + m_document.GetPath() + "\" holds no take-away.";
        case VQTakeAwayDocument::OpenResult::unreadable:
            break;
    }
    return "The file \"" + m_document.GetPath() + "\" cannot be read as a take-away.";
}

VQTakeAwaySession::CloseResult VQTakeAwaySession::Close() {
    m_error = VQFileException();
    if (!m_document.WritesBack()) return CloseResult::notNeeded;
    VQTakeAwayRecord record;
    // This is what protects a damaged take-away: its window opened empty, so no record is produced
    // and WriteBack is not reached.
    if (!m_window.WriteRecord(record)) return CloseResult::noTakeAway;
    switch (m_document.WriteBack(&record, &m_error)) {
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
    // The record is kept as it was at this Close; SaveRecordFile writes this copy and does not ask
    // the window again.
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
    // The slash stays with the folder, and a bare file name gives an empty folder. With the title
    // "Intro", "/talks/Show" proposes "/talks/Intro.vqce", while "/talks/Intro.vqce" itself
    // proposes "/talks/Intro (kept).vqce".
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string proposed = folder + m_document.GetTitle().ToUtf8() + ".vqce";
    // A record file that could not be written back is not proposed again.
    return proposed == path ? folder + m_document.GetTitle().ToUtf8() + " (kept).vqce" : proposed;
}

#pragma once
// VQTakeAwaySession: take-away mode of the Projector without its windows. Opens the
// take-away the program was started on (the launcher executable, or a ".vqce" record
// file) into the take-away window, and writes the window's take-away back where it came
// from when the document closes: the file is rewritten with the new record through a
// new file beside it, flushed and renamed over it, so a failure or a killed writer leaves the old
// take-away whole. When that fails the caller tells the user, who may keep the record in
// a ".vqce" file instead (SaveRecordFile). A window that holds no take-away writes
// nothing: an empty record never replaces the audience's notes.

#include <optional>
#include <string>

#include "players/takeaway/VQTakeAwayDocument.h"

class VQTakeAwayWindowModel;

class VQTakeAwaySession {
public:
    enum class CloseResult {
        notNeeded,   // not opened from a take-away: nothing to write
        saved,       // the executable (or record file) holds the new record
        noTakeAway,  // the window holds no take-away: the file is left as it was
        failed,      // the file could not be rewritten; the record waits for SaveRecordFile
    };

    explicit VQTakeAwaySession(VQTakeAwayWindowModel& window) : m_window(window) {}

    // Opens the take-away into the window. A record that cannot be read leaves the
    // window empty with a fresh presentation id (no presenter answers it); a file without
    // a record leaves it as it is. Answers whether the audience should start (a record
    // was found, readable or not).
    bool Open(const std::string& path);
    VQTakeAwayDocument::OpenResult GetOpenResult() const { return m_openResult; }
    // What the user is told after Open: why the take-away opened empty, or not at all;
    // empty when it opened whole.
    std::string OpenProblem() const;
    const VQTakeAwayDocument& GetDocument() const { return m_document; }

    // Writes the window's take-away back into the executable, or the record file, it
    // came from.
    CloseResult Close();
    // Why the last Close failed.
    const VQFileException& GetError() const { return m_error; }
    // After a failed Close: the record as a ".vqce" file (written beside and renamed).
    bool SaveRecordFile(const std::string& path, VQFileException* error = nullptr);
    // Where a failed Close proposes the record file: beside the take-away, its title
    // with ".vqce" (or " (kept).vqce" when that is the record file that failed).
    std::string ProposedRecordPath() const;

private:
    VQTakeAwayWindowModel& m_window;
    VQTakeAwayDocument m_document;
    VQTakeAwayDocument::OpenResult m_openResult = VQTakeAwayDocument::OpenResult::unreadable;
    VQFileException m_error;
    std::optional<VQTakeAwayRecord> m_unsaved;
};

#pragma once
// The Projector's document side of take-away mode, without its window: opening a
// take-away (the launcher executable it was started on, or a stand-alone ".vqce"
// record file, such as one kept after a failed write-back), the record read from it,
// and writing the record back where it came from when the document closes.
//
// Writing back never destroys the only copy: the executable (or the record file) is
// rewritten with the new record into a new file beside it, flushed and renamed over it,
// so a failure or a killed writer leaves the old take-away whole. When that fails the
// caller is told and may keep the record in a ".vqce" file instead (SaveRecordFile).

#include <optional>
#include <string>

#include "foundation/errors/VQException.h"
#include "foundation/text/VQString.h"
#include "players/takeaway/VQTakeAwayRecord.h"

class VQTakeAwayDocument {
public:
    enum class OpenResult {
        opened,      // the record was read
        noRecord,    // a readable file without a record: an empty document, no audience
        damaged,     // a record that cannot be read: an empty take-away, the audience starts
        unreadable,  // the file cannot be opened, or its appended part is damaged
    };
    enum class SaveResult {
        notNeeded,   // the document was not opened from a take-away
        saved,
        noRecord,    // nothing complete to write: the executable is left as it was
        failed,      // the file could not be rewritten; it is whole as before
    };

    // Whether the path names a record file: its file name ends in ".vqce" (any case).
    static bool IsRecordFilePath(const std::string& path);

    // Opens the file; the extension, taken from the file name only, decides: "vqce" is a
    // record file, anything else an executable carrying its record as a resource.
    OpenResult Open(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    // The file name without its folder and without the part from its last '.'.
    const VQString& GetTitle() const { return m_title; }
    // Set when the take-away was read from an executable's resources.
    bool IsEmbedded() const { return m_embedded; }
    // Whether closing writes the record back: a take-away read from an executable or a
    // record file.
    bool WritesBack() const { return m_takeAway && (m_embedded || m_recordFile); }
    bool IsTakeAway() const { return m_takeAway; }
    // Why the last Open gave damaged (ok otherwise).
    VQTakeAwayImage::Result GetReadResult() const { return m_readResult; }

    // The record read, when there was one that could be read.
    VQTakeAwayRecord* GetRecord() { return m_record ? &*m_record : nullptr; }
    // Takes the record (the take-away window owns it while it shows it).
    std::optional<VQTakeAwayRecord> TakeRecord();

    // Writes the record (the take-away window's current state) back where the document
    // was opened from: into the executable, or over the record file.
    SaveResult WriteBack(const VQTakeAwayRecord* record, VQFileException* error = nullptr);
    // Writes the record's .vqce form to the path through a new file renamed over it.
    static bool SaveRecordFile(const std::string& path, const VQTakeAwayRecord& record,
                               VQFileException* error = nullptr);

    // The title of a path, as GetTitle gives it.
    static VQString TitleOf(const std::string& path);

private:
    std::string m_path;
    VQString m_title;
    bool m_embedded = false;
    bool m_recordFile = false;
    bool m_takeAway = false;
    VQTakeAwayImage::Result m_readResult = VQTakeAwayImage::Result::ok;
    std::optional<VQTakeAwayRecord> m_record;
};

// Auto-save and recovery of the theme document. The auto-saved streams (version,
// presentation, media library under their "VQAS" names) go to a storage file of their
// own beside the document, written through a new file renamed over it like any save;
// the saved document itself is never rewritten by an auto-save. Recovery at open reads
// them from there (or from the document's own file when another program wrote them
// into it), with the theme reference of the last full save.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentStrings.h"
#include "studio/document/file/VQDocumentFile.h"
#include "studio/document/file/VQDocumentStreams.h"

namespace DS = VQDocumentStreams;

namespace {

constexpr int32_t kAutoSaveMaxMinutes = 10;
constexpr int32_t kMillisecondsPerMinute = 60000;

}  // namespace

VQString VQAppThemeDoc::AutoSavePathOf(const VQString& documentPath) {
    VQString path = documentPath;
    path += u".autosave";
    return path;
}

int32_t VQAppThemeDoc::OnAutoSaveTimer() {
    const int32_t interval = m_host.GetSettingsInt(kAutoSaveIntervalSetting, kDefaultAutoSaveInterval);
    if (!HasState(kLoadingDocument) && interval > 0) AutoSave();
    return interval > 0 ? interval : kIdleTimerPeriod;
}

bool VQAppThemeDoc::AutoSave() {
    if (m_uploadBytesTotal != 0 || !m_contents.presentation) return false;
    if (m_path.IsEmpty()) {
        if (!HasState(kUnsavedNoticeShown)) {
            m_host.ShowOneTimeNotice(VQDocumentText::kNoticeAutoSaveUnsaved, VQDocumentText::kNoticeBitAutoSaveUnsaved,
                                     VQDocumentString(VQDocumentText::kNoticeAutoSaveUnsaved),
                                     VQDocumentHost::Icon::kInformation);
            SetState(kUnsavedNoticeShown, true);
        }
        return false;
    }
    const std::string documentPath = m_path.ToUtf8();
    struct stat info {};
    if (stat(documentPath.c_str(), &info) == 0 && access(documentPath.c_str(), W_OK) != 0) {
        if (!HasState(kReadOnlyNoticeShown)) {
            m_host.ShowOneTimeNotice(
                VQDocumentText::kNoticeAutoSaveReadOnly, VQDocumentText::kNoticeBitAutoSaveReadOnly,
                VQDocumentString(VQDocumentText::kNoticeAutoSaveReadOnly), VQDocumentHost::Icon::kInformation);
            SetState(kReadOnlyNoticeShown, true);
        }
        return false;
    }
    m_host.ShowProgress(VQDocumentString(2001), true);
    m_host.SetProgress(0);
    SetState(kWritingAutoSave, true);
    const VQString autoSavePath = AutoSavePathOf(m_path);
    VQStorage storage;
    VQFileException failure;
    bool ok = false;
    if (storage.Open(autoSavePath, VQStorage::kOpenCreate, &failure)) {
        try {
            VQArchive archive(&storage, DS::kStoreMode, false, DS::kArchiveBuffer);
            VQDocumentFile::Write(archive, m_contents, true, nullptr);
            archive.Close();
            storage.Close();
            ok = true;
        } catch (const VQFileException& e) {
            storage.Abort();
            failure = e;
        } catch (const VQException&) {
            storage.Abort();
            failure = VQFileException(VQFileException::genericException, -1, autoSavePath);
        }
    }
    SetState(kWritingAutoSave, false);
    m_host.HideProgress();
    if (ok) {
        SetState(kAutoSaveDataPresent, true);
        return true;
    }
    // One report per document until a save succeeds: the timer would repeat it.
    if (!m_autoSaveFailureReported) {
        m_autoSaveFailureReported = true;
        ReportFileError(&failure, autoSavePath, true, kStringOpenFailed);
    }
    return false;
}

bool VQAppThemeDoc::DeleteAutoSaveStreams() {
    if (m_path.IsEmpty()) return false;
    bool removed = std::remove(AutoSavePathOf(m_path).ToUtf8().c_str()) == 0;
    // Streams another program wrote into the document itself go too (the storage
    // rewrites the file beside it and renames it over, like any save).
    const std::string documentPath = m_path.ToUtf8();
    if (access(documentPath.c_str(), W_OK) != 0) return removed;
    VQStorage storage;
    if (!storage.Open(m_path, VQStorage::kOpenRead)) return removed;
    const bool holdsStreams = storage.StreamExists(VQString(DS::kAutoSaveVersion)) ||
                              storage.StreamExists(VQString(DS::kAutoSavePresentation)) ||
                              storage.StreamExists(VQString(DS::kAutoSavePresentationAsset));
    storage.Close();
    if (!holdsStreams) return removed;
    VQStorage update;
    VQFileException failure;
    if (!update.Open(m_path, VQStorage::kOpenUpdate, &failure)) {
        ReportFileError(&failure, m_path, true, kStringOpenFailed);
        return removed;
    }
    try {
        for (const char16_t* name : {DS::kAutoSaveVersion, DS::kAutoSavePresentation, DS::kAutoSavePresentationAsset})
            if (update.StreamExists(VQString(name))) update.RemoveStream(VQString(name));
        update.Close();
        removed = true;
    } catch (const VQException&) {
        update.Abort();
    }
    return removed;
}

int32_t VQAppThemeDoc::AutoSaveMinutesFromText(const VQString& text) {
    VQString digits = text;
    digits.Remove(u',');
    const std::u16string_view view = digits.View();
    size_t at = 0;
    while (at < view.size() && (view[at] == u' ' || view[at] == u'\t')) ++at;
    bool negative = false;
    if (at < view.size() && (view[at] == u'-' || view[at] == u'+')) negative = view[at++] == u'-';
    int64_t value = 0;
    for (; at < view.size() && view[at] >= u'0' && view[at] <= u'9'; ++at)
        if (value <= INT32_MAX) value = value * 10 + (view[at] - u'0');
    if (negative) value = -value;
    if (value < 1) return 0;
    return value > kAutoSaveMaxMinutes ? kAutoSaveMaxMinutes : int32_t(value);
}

void VQAppThemeDoc::OnAutoSaveInterval(const VQString& text) {
    m_host.WriteSettingsInt(kAutoSaveIntervalSetting, AutoSaveMinutesFromText(text) * kMillisecondsPerMinute);
}

VQString VQAppThemeDoc::GetAutoSaveIntervalText() {
    const int32_t interval = m_host.GetSettingsInt(kAutoSaveIntervalSetting, kDefaultAutoSaveInterval);
    return VQString::Formatted(u"%d", interval / kMillisecondsPerMinute);
}

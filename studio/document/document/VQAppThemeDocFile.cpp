// The theme document's files: open (with recovery of auto-saved streams), save, Save
// As, theme loading and the one error report of them all.
#include <sys/stat.h>

#include <cstdio>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentStrings.h"
#include "studio/document/file/VQDocumentFile.h"
#include "studio/document/file/VQDocumentStreams.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishImage.h"
#include "studio/document/theme/VQThemeFile.h"

namespace DS = VQDocumentStreams;

namespace {

// The file name part of a path (either separator).
VQString DocFileTitle(const VQString& path) {
    int cut = path.ReverseFind(u'/');
    const int back = path.ReverseFind(u'\\');
    if (back > cut) cut = back;
    return cut < 0 ? path : path.Mid(cut + 1);
}

// Whether the file at path was written after the one at other (to the nanosecond).
bool DocFileIsNewer(const VQString& path, const VQString& other) {
    struct stat a {};
    struct stat b {};
    if (::stat(path.ToUtf8().c_str(), &a) != 0 || ::stat(other.ToUtf8().c_str(), &b) != 0) return false;
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
    return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

bool DocFileHasAutoSaveStreams(const VQStorage& storage) {
    return storage.StreamExists(VQString(DS::kAutoSaveVersion)) &&
           storage.StreamExists(VQString(DS::kAutoSavePresentation)) &&
           storage.StreamExists(VQString(DS::kAutoSavePresentationAsset));
}

}  // namespace

// ---- the error report ----

void VQAppThemeDoc::ReportFileError(const VQException* error, const VQString& path, bool saving,
                                    uint32_t defaultId) {
    const VQString title = DocFileTitle(path);
    VQString text;
    uint32_t id = defaultId;
    if (const auto* archive = dynamic_cast<const VQArchiveException*>(error)) {
        const int32_t cause = archive->m_cause;
        // A damaged or foreign file; a store that fails is no statement on the file.
        if (!saving && (cause == 3 || cause == 6 || cause == 7 || cause == 8 || cause == 10 || cause == 11)) {
            id = kStringCorrupt;
            text = VQDocumentString(id);
            text.Replace(u"%s", title.c_str());
        }
    } else if (const auto* file = dynamic_cast<const VQFileException*>(error)) {
        const int32_t cause = file->m_cause;
        if (!saving && ((cause >= VQFileException::storageFirst && cause <= 17) || cause == VQFileException::endOfFile)) {
            // Not a storage, or one whose blocks are damaged: the file is corrupt.
            id = kStringCorrupt;
            text = VQDocumentString(id);
            text.Replace(u"%s", title.c_str());
        }
        // What the system said (a full disk, a file in use) has a text of its own.
        if (const uint32_t named = VQFileErrorStringId(*file, saving)) id = named;
    }
    if (text.IsEmpty()) text = VQDocumentStringWith(id, title);
    // Every report names its file; the texts without a place for the name get it first.
    if (text.Find(title.c_str()) < 0) text = title + u"\n" + text;
    m_lastError = text;
    m_host.ShowMessage(id, text, VQDocumentHost::Icon::kExclamation, VQDocumentHost::Buttons::kOk);
}

// ---- open ----

bool VQAppThemeDoc::OfferRecovery(const VQString& path, VQString& recoveryPath) {
    VQStorage autoSaved;
    const VQString autoSavePath = AutoSavePathOf(path);
    uint32_t question = kStringRecoverNewer;
    if (autoSaved.Open(autoSavePath, VQStorage::kOpenRead) && DocFileHasAutoSaveStreams(autoSaved)) {
        recoveryPath = autoSavePath;
        // An auto-save left by a crash between a save and its removal, or beside a file
        // copied over the document, holds an older state than the document.
        if (!DocFileIsNewer(autoSavePath, path)) question = kStringRecoverOlder;
    } else {
        // A file written by another program may hold the streams itself.
        VQStorage own;
        if (!own.Open(path, VQStorage::kOpenRead) || !DocFileHasAutoSaveStreams(own)) return false;
        recoveryPath = path;
    }
    return m_host.ShowMessage(question, VQDocumentString(question), VQDocumentHost::Icon::kExclamation,
                              VQDocumentHost::Buttons::kYesNo) ==
           VQDocumentHost::Answer::kYes;
}

void VQAppThemeDoc::BindTheme(VQArchive& archive, VQDocumentContents& contents, bool& themeFound) {
    const VQThemeReference reference = VQDocumentFile::ReadThemeReference(archive);
    themeFound = false;
    const VQThemeLocator* locator = m_host.GetThemeLocator();
    const std::string themePath =
        locator ? locator->FindThemeFile(reference.themeId, reference.major, reference.minor) : std::string();
    if (!themePath.empty()) {
        try {
            VQThemeFile::Read(VQString::FromUtf8(themePath), false, contents);
            themeFound = true;
            return;
        } catch (const VQException&) {
            // An installed file that cannot be read: the substitute theme serves.
        }
    }
    contents.Reset();
    contents.theme = VQNewHeld<VQCAssetTheme>();
    // Once per open, also when a failed recovery reads the document again.
    if (!m_themeMissingTold)
        m_host.ShowMessage(kStringThemeMissing, VQDocumentString(kStringThemeMissing),
                           VQDocumentHost::Icon::kInformation,
                           VQDocumentHost::Buttons::kOk);
    m_themeMissingTold = true;
    if (!VQDocumentFile::ReadSubstituteTheme(archive, *contents.theme)) contents.theme->Initialize();
    // Saving the presentation keeps its reference to the missing theme.
    uint8_t id[VQUniqueID::kSize];
    reference.themeId.GetBytes(id, int(sizeof id));
    contents.theme->SetThemeId(id, int(sizeof id));
}

void VQAppThemeDoc::ReadDocumentFile(VQStorage& storage, const VQString& path, const VQString& recoveryPath,
                                     bool recovering, VQDocumentContents& read, bool& themeFound) {
    VQUndoRecordingSuspender quiet;
    VQArchive archive(&storage, DS::kLoadMode, false, DS::kArchiveBuffer);
    VQStorage recoveryStorage;
    VQStorage* modelStorage = &storage;
    if (recovering && recoveryPath != path) {
        VQFileException recoveryFailure;
        if (!recoveryStorage.Open(recoveryPath, VQStorage::kOpenRead, &recoveryFailure)) throw recoveryFailure;
        modelStorage = &recoveryStorage;
    }
    VQArchive modelArchive(modelStorage, DS::kLoadMode, false, DS::kArchiveBuffer);
    VQDocumentFile::ReadVersion(modelArchive, recovering);
    BindTheme(archive, read, themeFound);
    VQDocumentFile::ReadModel(modelArchive, read, recovering);
    if (themeFound) read.theme->ImportSupportElements();
    modelArchive.Close();
    archive.Close();
}

bool VQAppThemeDoc::OnOpenDocument(const VQString& path) {
    // The file is read into fresh objects and swapped in only when whole: a refused open
    // changes nothing of the document, its modified flag included.
    VQStorage storage;
    VQFileException failure;
    if (!storage.Open(path, VQStorage::kOpenRead, &failure)) {
        ReportFileError(&failure, path, false, kStringOpenFailed);
        return false;
    }
    SetState(kLoadingDocument, true);
    m_themeMissingTold = false;
    VQString recoveryPath;
    if (OfferRecovery(path, recoveryPath)) SetState(kReadingAutoSave, true);

    VQDocumentContents read;
    bool ok = false;
    bool themeFound = false;
    if (HasState(kReadingAutoSave)) {
        try {
            ReadDocumentFile(storage, path, recoveryPath, true, read, themeFound);
            ok = true;
        } catch (const VQException&) {
            // A damaged auto-save never keeps the author from the saved document.
            read.Reset();
            SetState(kReadingAutoSave, false);
            m_host.ShowMessage(kStringAutoSaveUnreadable,
                               VQDocumentStringWith(kStringAutoSaveUnreadable, DocFileTitle(path)),
                               VQDocumentHost::Icon::kExclamation, VQDocumentHost::Buttons::kOk);
        }
    }
    if (!ok) {
        try {
            ReadDocumentFile(storage, path, recoveryPath, false, read, themeFound);
            ok = true;
        } catch (const VQException& e) {
            ReportFileError(&e, path, false, kStringAccessFailed);
        }
    }
    const bool recovering = HasState(kReadingAutoSave);
    storage.Close();
    SetState(kReadingAutoSave | kLoadingDocument | kAutoSaveDataPresent, false);
    if (!ok) return false;

    Deactivate(true);
    DeleteContents();
    m_contents.Swap(read);
    InstallProgress();
    PurgeUnusedThemeEntries();
    m_path = path;
    m_title = DocFileTitle(path);
    m_autoSaveFailureReported = false;
    // A recovered state is not what the file holds: it stays modified until saved.
    SetModifiedFlag(false);
    if (recovering) {
        m_untrackedChange = true;
        m_host.ShowMessage(kStringRecovered, VQDocumentString(kStringRecovered), VQDocumentHost::Icon::kExclamation,
                           VQDocumentHost::Buttons::kOk);
        m_host.StopAutoSaveTimer();
    }
    ReloadPresentation();
    if (m_contents.theme) m_contents.theme->Refresh(m_contents.theme, -1);
    return true;
}

// ---- save ----

bool VQAppThemeDoc::BuildPublishedImage(VQCompressedImage& image) {
    if (!m_contents.presentation || !m_contents.theme) return false;
    return VQPublisher::CompressPublishImage(GetPublishContext(), image);
}

bool VQAppThemeDoc::OnSaveDocument(const VQString& path) {
    if (IsImporting()) {
        m_host.ShowMessage(kStringImportingOnSave, VQDocumentString(kStringImportingOnSave),
                           VQDocumentHost::Icon::kExclamation, VQDocumentHost::Buttons::kOk);
        return false;
    }
    if (m_contents.presentation && m_renderer &&
        (m_contents.presentation->GetRunFlags() & VQPresentation::kRunPlaying))
        m_contents.presentation->StopPlayback(m_renderer.get(), m_contents.theme->GetDictionary(), true);
    VQCompressedImage image;
    const bool haveImage = BuildPublishedImage(image);
    // The image's scene pictures were drawn with the stage's renderer.
    ReturnStageRenderer();

    // The storage writes a new file beside the target and renames it over the target at
    // Close, so a failure anywhere leaves the old file whole.
    VQStorage storage;
    VQFileException failure;
    bool ok = false;
    if (!storage.Open(path, VQStorage::kOpenCreate, &failure)) {
        ReportFileError(&failure, path, true, kStringOpenFailed);
    } else {
        try {
            VQArchive archive(&storage, DS::kStoreMode, false, DS::kArchiveBuffer);
            VQDocumentFile::Write(archive, m_contents, false, haveImage ? &image : nullptr);
            archive.Close();
            storage.Close();
            ok = true;
        } catch (const VQException& e) {
            storage.Abort();
            ReportFileError(&e, path, true, kStringOpenFailed);
        }
    }
    m_host.RestartAutoSaveTimer();
    if (!ok) return false;
    // The new file holds no auto-saved state: what was auto-saved of this document, and
    // any auto-save beside the file just replaced, is older than it.
    if (HasState(kAutoSaveDataPresent) && !m_path.IsEmpty()) std::remove(AutoSavePathOf(m_path).ToUtf8().c_str());
    std::remove(AutoSavePathOf(path).ToUtf8().c_str());
    SetState(kAutoSaveDataPresent, false);
    m_autoSaveFailureReported = false;
    SetModifiedFlag(false);
    return true;
}

bool VQAppThemeDoc::DoSave(const VQString* path, bool replace) {
    VQString newName;
    if (path) {
        newName = *path;
    } else {
        newName = m_path;
        if (newName.IsEmpty()) {
            newName = m_title;
            const int cut = newName.FindOneOf(u":/\\");
            if (cut >= 0) newName = newName.Left(cut);
            newName += GetDefaultExtension();
        }
        if (!m_host.ChooseSavePath(newName, replace)) return false;
    }
    const bool renamed = newName != m_path;
    if (renamed && m_contents.theme) m_contents.theme->SetBasePath(newName);
    // A copy saved under a new name is a presentation of its own.
    const bool saveAs = replace && !path;
    VQUniqueID oldId;
    if (saveAs && m_contents.presentation) {
        oldId = m_contents.presentation->GetUniqueID();
        VQUniqueID fresh;
        fresh.Generate();
        m_contents.presentation->SetUniqueID(fresh);
    }
    if (OnSaveDocument(newName)) {
        if (replace) {
            m_path = newName;
            m_title = DocFileTitle(newName);
        } else if (renamed && m_contents.theme) {
            m_contents.theme->SetBasePath(m_path);
        }
        return true;
    }
    // The chosen file is left as it was (the storage never touched it), and so is the
    // document.
    if (renamed && m_contents.theme) m_contents.theme->SetBasePath(m_path);
    if (saveAs && m_contents.presentation) m_contents.presentation->SetUniqueID(oldId);
    return false;
}

// ---- themes ----

bool VQAppThemeDoc::LoadThemeFile(const VQString& path, bool keepSample, bool readSample) {
    VQDocumentContents read;
    try {
        VQUndoRecordingSuspender quiet;
        VQThemeFile::Read(path, readSample, read);
    } catch (const VQException& e) {
        ReportFileError(&e, path, false, kStringAccessFailed);
        return false;
    }
    Deactivate(true);
    DeleteContents();
    m_contents.Swap(read);
    InstallProgress();
    if (!readSample) return true;
    // A sample taken as it is keeps its content; the plain apply starts from the
    // sample's defaults.
    if (!keepSample) {
        VQUndoRecordingSuspender quiet;
        m_contents.presentation->ResetToDefaults();
    }
    PurgeUnusedThemeEntries();
    m_untrackedChange = true;
    ReloadPresentation();
    m_contents.theme->Refresh(m_contents.theme, -1);
    return true;
}

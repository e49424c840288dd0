// The theme design: its files (open with the recovery of auto-saved streams, save,
// auto-save into the design file itself), the operating mode with undo, the output
// receiver and publishing for the Studio.
#include "designer/document/VQDesignerDoc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "designer/file/VQDesignFile.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/messages/VQOutputSink.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "resources/designer/VQDesignerResources.h"
#include "studio/document/document/VQDocumentStrings.h"
#include "studio/document/file/VQDocumentStreams.h"
#include "studio/document/publish/VQPublishImage.h"
#include "studio/document/theme/VQThemeFile.h"

namespace DS = VQDocumentStreams;

namespace {

constexpr uint32_t kStringOperatingModeText = VQDesignerDoc::kStringOperatingMode;

// Cuts after the last separator of either kind: in "a/b\c.vqcd" the backslash at 3 beats the slash
// at 1, leaving "c.vqcd". A path without one has cut at -1 and comes back whole.
VQString DesignerFileTitle(const VQString& path) {
    int cut = path.ReverseFind(u'/');
    const int back = path.ReverseFind(u'\\');
    if (back > cut) cut = back;
    return cut < 0 ? path : path.Mid(cut + 1);
}

}  // namespace

VQDesignerDoc::VQDesignerDoc(VQDocumentHost& host) : VQAppThemeDoc(host) { RegisterOutputReceiver(); }

VQDesignerDoc::~VQDesignerDoc() {
    // Another design may have registered since; clearing its registration would cut off its
    // output, while leaving this one's would hand OnOutputMessage a dangling context.
    if (VQOutput::GetReceiverContext() == this) VQOutput::SetReceiver(nullptr, nullptr);
}

// ---- output ----

void VQDesignerDoc::RegisterOutputReceiver() { VQOutput::SetReceiver(&VQDesignerDoc::OnOutputMessage, this); }

// Runs without an instance, so the design comes from the registered context. Only trace and error
// texts reach a history; other levels can still go to the error output. The listener runs after
// the append, so a pane that refreshes on it finds the new line.
bool VQDesignerDoc::OnOutputMessage(void* context, int level, const char16_t* text, uint32_t colour) {
    auto* doc = static_cast<VQDesignerDoc*>(context);
    if (!doc) return true;
    if (level == VQOutput::kLevelTrace || level == VQOutput::kLevelErrors) {
        doc->GetOutput(level).Append(text, colour);
        if (doc->m_outputListener)
            doc->m_outputListener(level, level == VQOutput::kLevelErrors && colour == VQOutput::kColourError);
    }
    // The debugger's copy: the process's error output stands in for the debug channel.
    if (VQOutput::GetSwitches().debuggerCopy && text) std::fputs(VQString(text).ToUtf8().c_str(), stderr);
    return true;
}

void VQDesignerDoc::OnImportingAssetFile(const std::string& path) {
    RegisterOutputReceiver();
    SetOutputBaseName(path);
}

void VQDesignerDoc::SetOutputBaseName(const std::string& path) {
    m_outputBaseName = path;
    if (m_outputBaseNameListener) m_outputBaseNameListener(path);
}

void VQDesignerDoc::Activate(bool installListeners) {
    VQAppThemeDoc::Activate(installListeners);
    RegisterOutputReceiver();
}

void VQDesignerDoc::Deactivate(bool releaseListeners) {
    VQAppThemeDoc::Deactivate(releaseListeners);
    if (VQOutput::GetReceiverContext() == this) VQOutput::SetReceiver(nullptr, nullptr);
}

// ---- operating mode ----

int32_t VQDesignerDoc::GetThemeMode() const { return GetTheme() ? GetTheme()->GetOperatingMode() : 0; }

void VQDesignerDoc::SetOperatingMode(int32_t mode) {
    VQCAssetTheme* theme = GetTheme();
    if (!theme) return;
    const bool changed = theme->GetOperatingMode() != mode;
    {
        const VQString description = VQDocumentString(kStringOperatingModeText);
        // The step ends with this block, before the undo lists are refreshed below. The built-in
        // text serves when the string resource gives nothing; description is declared first so
        // that it outlives the step given its characters.
        VQUndoTransaction step(description.IsEmpty() ? u"Operating Mode" : description.c_str());
        theme->SetOperatingMode(mode);
    }
    if (changed) Host().React(VQDocumentReaction::kApplyFrameWorkspace, theme, nullptr);
    Host().React(VQDocumentReaction::kRefreshUndoLists, nullptr, nullptr);
}

int32_t VQDesignerDoc::ModeOfCommand(uint32_t command) {
    if (command == kCommandAssetManagement) return kModeAssetManagement;
    if (command == kCommandSamplePresentation) return kModeSamplePresentation;
    // The four ids map in order: 33432 is 2 past kCommandMode10 and gives mode 12.
    if (command >= kCommandMode10 && command <= kCommandMode13) return int32_t(command - kCommandMode10) + 10;
    return -1;
}

bool VQDesignerDoc::IsModeCommandEnabled(uint32_t command) const {
    const int32_t mode = GetThemeMode();
    switch (command) {
    case kCommandMode10: return mode == 10;
    case kCommandMode10 + 1:
    case kCommandMode10 + 2: return mode != 10;
    default: return ModeOfCommand(command) >= 0;
    }
}

bool VQDesignerDoc::IsModeCommandChecked(uint32_t command) const {
    const int32_t target = ModeOfCommand(command);
    return target >= 0 && GetThemeMode() == target;
}

void VQDesignerDoc::OnModeCommand(uint32_t command) {
    const int32_t mode = ModeOfCommand(command);
    if (mode < 0 || mode == GetThemeMode() || !IsModeCommandEnabled(command)) return;
    SetOperatingMode(mode);
}

bool VQDesignerDoc::IsStageEditing() const {
    // In the other modes, or without a theme, the base document decides; the sample mode only adds
    // to the cases where it allows editing.
    return (GetTheme() && GetThemeMode() == kModeSamplePresentation) || VQAppThemeDoc::IsStageEditing();
}

bool VQDesignerDoc::CanSaveOrClose() const {
    const VQCPresentation* presentation = GetPresentation();
    return !presentation ||
           (presentation->GetRunFlags() & (VQPresentation::kRunShowRunning | VQPresentation::kRunPlaying)) == 0;
}

// ---- new ----

bool VQDesignerDoc::OnNewDocument() {
    if (!VQAppThemeDoc::OnNewDocument()) return false;
    SetOutputBaseName(std::string());
    // Every new design starts with the support elements the program carries.
    VQDesignerResources::Register();
    if (GetTheme()) GetTheme()->AddSupportElementsAsset();
    // The new theme's own mode selects the view's tab; it is no step to undo.
    {
        VQUndoRecordingSuspender quiet;
        if (GetTheme()) GetTheme()->SetOperatingMode(GetTheme()->GetOperatingMode());
    }
    Host().React(VQDocumentReaction::kApplyFrameWorkspace, GetTheme(), nullptr);
    return true;
}

// ---- open ----

void VQDesignerDoc::ReadDesign(VQStorage& storage, bool fromAutoSave, VQDocumentContents& read) {
    // The archive only borrows the storage and is closed here, so OnOpenDocument can call this a
    // second time on the same open storage when the auto-saved streams fail. Exceptions pass
    // through to it.
    VQArchive archive(&storage, DS::kLoadMode, false, DS::kArchiveBuffer);
    VQDesignFile::Read(archive, read, fromAutoSave);
    archive.Close();
}

// Reads into a separate VQDocumentContents and swaps it in at the end. A file that cannot be
// opened leaves the present contents alone; once the storage is open, they are deleted whether or
// not the read succeeds, so a failed read leaves the document empty.
bool VQDesignerDoc::OnOpenDocument(const VQString& path) {
    SetModifiedFlag(true);
    VQStorage storage;
    VQFileException failure;
    if (!storage.Open(path, VQStorage::kOpenRead, &failure)) {
        ReportFileError(&failure, path, false, kStringOpenFailed);
        return false;
    }
    SetState(kLoadingDocument, true);
    // The question is put only when the whole set of auto-saved streams is there. Any answer but
    // Yes reads the saved design, and the streams stay in the file.
    if (VQDesignFile::HasAutoSaveStreams(storage) &&
        Host().ShowMessage(kStringRecoverNewer, VQDocumentString(kStringRecoverNewer),
                           VQDocumentHost::Icon::kExclamation,
                           VQDocumentHost::Buttons::kYesNo) == VQDocumentHost::Answer::kYes)
        SetState(kReadingAutoSave, true);

    VQDocumentContents read;
    bool ok = false;
    if (HasState(kReadingAutoSave)) {
        try {
            ReadDesign(storage, true, read);
            ok = true;
        } catch (const VQException&) {
            // A damaged auto-save never keeps the author from the saved design.
            read.Reset();
            // Clearing the state here is what later tells a recovery from a plain open, so the
            // saved design read next is not marked as recovered.
            SetState(kReadingAutoSave, false);
            Host().ShowMessage(kStringAutoSaveUnreadable,
                               VQDocumentStringWith(kStringAutoSaveUnreadable, DesignerFileTitle(path)),
                               VQDocumentHost::Icon::kExclamation, VQDocumentHost::Buttons::kOk);
        }
    }
    if (!ok) {
        try {
            ReadDesign(storage, false, read);
            ok = true;
        } catch (const VQFileException& e) {
            ReportFileError(&e, path, false, kStringAccessFailed);
        } catch (const VQException&) {
            // A foreign or damaged design: the plain "failure accessing the file".
            ReportFileError(nullptr, path, false, kStringAccessFailed);
        }
    }
    // Still set only when the auto-saved streams were read to the end; it must be taken before the
    // next lines clear the state.
    const bool recovering = HasState(kReadingAutoSave);
    storage.Close();
    SetState(kReadingAutoSave | kLoadingDocument | kAutoSaveDataPresent, false);
    Deactivate(true);
    DeleteContents();
    if (!ok) return false;

    // Read throws when the theme, library or presentation is missing, so after the swap the calls
    // below can use GetTheme without a check.
    Contents().Swap(read);
    InstallProgress();
    PurgeUnusedThemeEntries();
    SetPathName(path);
    SetOutputBaseName(path.ToUtf8());
    SetTitle(DesignerFileTitle(path));
    GetTheme()->SetBasePath(path);
    ForgetAutoSaveFailure();
    // A recovered state is not what the file holds: it stays modified until saved.
    SetModifiedFlag(recovering);
    if (recovering) {
        Host().ShowMessage(kStringRecovered, VQDocumentString(kStringRecovered), VQDocumentHost::Icon::kExclamation,
                           VQDocumentHost::Buttons::kOk);
        // With the timer stopped, no timed pass writes new auto-save streams over the recovered
        // ones; OnSaveDocument starts it again.
        Host().StopAutoSaveTimer();
    }
    ReloadPresentation();
    GetTheme()->Refresh(GetTheme(), -1);
    return true;
}

// ---- save ----

bool VQDesignerDoc::OnSaveDocument(const VQString& path) {
    if (IsImporting()) {
        Host().ShowMessage(kStringImportingOnSave, VQDocumentString(kStringImportingOnSave),
                           VQDocumentHost::Icon::kExclamation, VQDocumentHost::Buttons::kOk);
        return false;
    }
    VQCPresentation* presentation = GetPresentation();
    // Playback stops first so that PrepareForSave, the preview image and the written presentation
    // all see the sample at rest, not in the middle of a show.
    if (presentation && GetRenderer() && (presentation->GetRunFlags() & VQPresentation::kRunPlaying))
        presentation->StopPlayback(GetRenderer(), GetTheme()->GetDictionary(), true);
    if (GetTheme()) GetTheme()->PrepareForSave();
    VQCompressedImage image;
    const bool haveImage = BuildPublishedImage(image);

    VQStorage storage;
    VQFileException failure;
    bool ok = false;
    if (!storage.Open(path, VQStorage::kOpenCreate, &failure)) {
        ReportFileError(&failure, path, true, kStringOpenFailed);
    } else {
        try {
            // The archive lives inside the try block, so on an exception it is destroyed before
            // the handler aborts the storage it writes to. On success it is closed first, so that
            // what it still buffers reaches the storage before that closes.
            VQArchive archive(&storage, DS::kStoreMode, false, DS::kArchiveBuffer);
            VQDesignFile::Write(archive, Contents(), false, haveImage ? &image : nullptr);
            archive.Close();
            storage.Close();
            ok = true;
        } catch (const VQException& e) {
            storage.Abort();
            ReportFileError(&e, path, true, kStringOpenFailed);
        }
    }
    Host().RestartAutoSaveTimer();
    if (!ok) return false;
    // The new file holds no auto-saved streams.
    SetState(kAutoSaveDataPresent, false);
    ForgetAutoSaveFailure();
    // Only a completed save gets here. The document's path name is not set in this method, so a
    // save under a new name leaves that to the caller.
    SetModifiedFlag(false);
    return true;
}

// ---- auto-save ----

bool VQDesignerDoc::AutoSave() {
    // Writes only the model streams, next to the saved ones, and leaves the modified flag alone,
    // since the author's own save is still due. The unsaved and the read-only case each show their
    // notice once, as their state bits remember it.
    if (!GetPresentation()) return false;
    const VQString& path = GetPathName();
    if (path.IsEmpty()) {
        if (!HasState(kUnsavedNoticeShown)) {
            Host().ShowOneTimeNotice(VQDocumentText::kNoticeAutoSaveUnsaved, VQDocumentText::kNoticeBitAutoSaveUnsaved,
                                     VQDocumentString(VQDocumentText::kNoticeAutoSaveUnsaved),
                                     VQDocumentHost::Icon::kInformation);
            SetState(kUnsavedNoticeShown, true);
        }
        return false;
    }
    const std::string file = path.ToUtf8();
    struct stat info {};
    // A file that does not exist passes this test and is left to the storage's Open below, whose
    // failure has its own report; only one that exists and refuses writing counts as read-only.
    if (stat(file.c_str(), &info) == 0 && access(file.c_str(), W_OK) != 0) {
        if (!HasState(kReadOnlyNoticeShown)) {
            Host().ShowOneTimeNotice(
                VQDocumentText::kNoticeAutoSaveReadOnly, VQDocumentText::kNoticeBitAutoSaveReadOnly,
                VQDocumentString(VQDocumentText::kNoticeAutoSaveReadOnly), VQDocumentHost::Icon::kInformation);
            SetState(kReadOnlyNoticeShown, true);
        }
        return false;
    }
    Host().ShowProgress(VQDocumentString(2001), true);
    Host().SetProgress(0);
    // The streams go into the design file: the storage rewrites it beside itself and
    // renames it over, so an interrupted auto-save leaves the file as it was.
    VQStorage storage;
    VQFileException failure;
    bool ok = false;
    // Update mode keeps the streams already in the file, so the last saved design stays readable
    // beside the auto-saved one.
    if (storage.Open(path, VQStorage::kOpenUpdate, &failure)) {
        SetState(kWritingAutoSave, true);
        try {
            VQArchive archive(&storage, DS::kStoreMode, false, DS::kArchiveBuffer);
            VQDesignFile::Write(archive, Contents(), true, nullptr);
            archive.Close();
            storage.Close();
            ok = true;
        } catch (const VQException&) {
            // Not reported to the author: the result is false, and kAutoSaveDataPresent keeps its
            // earlier value, as earlier auto-saved streams may still be in the file.
            storage.Abort();
        }
        SetState(kWritingAutoSave, false);
    } else if (TakeAutoSaveFailureReport()) {
        ReportFileError(&failure, path, true, kStringOpenFailed);
    }
    Host().HideProgress();
    if (ok) SetState(kAutoSaveDataPresent, true);
    return ok;
}

// Takes the auto-saved streams out of the design file and leaves the saved ones. A file that is
// missing or not writable gives false without a message. When no such stream is there the call
// still succeeds.
bool VQDesignerDoc::DeleteAutoSaveStreams() {
    const VQString& path = GetPathName();
    if (path.IsEmpty()) return false;
    const std::string file = path.ToUtf8();
    if (access(file.c_str(), W_OK) != 0) return false;
    VQStorage storage;
    VQFileException failure;
    if (!storage.Open(path, VQStorage::kOpenUpdate, &failure)) {
        ReportFileError(&failure, path, true, kStringOpenFailed);
        return false;
    }
    try {
        const char16_t* const* names = VQDesignFile::AutoSaveStreamNames();
        for (int i = 0; i < VQDesignFile::kAutoSaveStreamCount; ++i)
            if (storage.StreamExists(VQString(names[i]))) storage.RemoveStream(VQString(names[i]));
        storage.Close();
    } catch (const VQException&) {
        storage.Abort();
        return false;
    }
    SetState(kAutoSaveDataPresent, false);
    return true;
}

// ---- publishing ----

VQString VQDesignerDoc::PublishedPathOf(const VQString& designPath) {
    // The full stop must lie after the last slash to count as the extension's: "/t/blue.vqcd" has
    // it at 7 and gives "/t/blue.vqct", while in "/a.b/theme" it is at 2, before the slash at 4,
    // and the result is "/a.b/theme.vqct".
    const int dot = designPath.ReverseFind(u'.');
    const int slash = designPath.ReverseFind(u'/');
    if (dot < 0 || dot < slash) return designPath + u".vqct";
    return designPath.Left(dot + 1) + u"vqct";
}

bool VQDesignerDoc::PublishTheme(const VQString& path, VQString& error) {
    VQCAssetTheme* theme = GetTheme();
    if (!theme) {
        error = VQString(u"There is no theme to publish.");
        return false;
    }
    VQFileException failure;
    if (VQThemeFile::Write(path, *theme, GetPresentationAsset(), GetPresentation(), &failure)) return true;
    // A full disk, or a theme file the Studio is reading, is told as such.
    if (const uint32_t id = VQFileErrorStringId(failure, true)) {
        error = VQString::Formatted(u"The theme could not be written to \"%s\": ", path.c_str()) +
                VQDocumentStringWith(id, DesignerFileTitle(path));
        return false;
    }
    // Reached when VQFileErrorStringId gives 0, no text for the cause; the number then at least
    // tells the causes apart.
    error = VQString::Formatted(u"The theme could not be written to \"%s\" (error %d).", path.c_str(),
                                int(failure.m_cause));
    return false;
}

bool VQDesignerDoc::PublishForStudio(const std::string& themesFolder, VQString& published, VQString& error) {
    VQString name = GetPathName().IsEmpty() ? GetTitle() : DesignerFileTitle(GetPathName());
    const int dot = name.ReverseFind(u'.');
    if (dot > 0) name = name.Left(dot);
    // A title may hold characters no file name can.
    name.Replace(u'/', u'_');
    name.Replace(u'\\', u'_');
    // A name of one or two full stops would mean a folder: ".." was cut to "." above and ends up
    // as "Theme" here.
    if (name.IsEmpty() || name == VQString(u".") || name == VQString(u"..")) name = VQString(u"Theme");
    std::error_code made;
    // The outcome is not looked at: a folder that could not be made shows as a failed write in
    // PublishTheme, which fills error. By then published is set, so it names the intended file
    // even on failure.
    std::filesystem::create_directories(themesFolder, made);
    published = VQString::FromUtf8(themesFolder) + u"/" + name + u".vqct";
    return PublishTheme(published, error);
}

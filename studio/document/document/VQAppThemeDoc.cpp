// The theme document: what it holds, its life cycle, the renderer and the modified
// flag.
#include "studio/document/document/VQAppThemeDoc.h"

#include <chrono>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/change/VQChangeObject.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQDocumentStrings.h"
#include "studio/document/publish/VQStageRenderer.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

int64_t ThemeDocNowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The progress callback given to the theme: forwards to the host and always goes on.
bool ThemeDocProgress(void* context, int32_t percent, const VQString*) {
    if (context) static_cast<VQDocumentHost*>(context)->SetProgress(percent);
    return true;
}

// The transactions of a stack (the stack counts them only while it has a maximum).
size_t ThemeDocCountSteps(const VQUndoStack& stack) {
    size_t count = 0;
    VQPosition position = nullptr;
    while (stack.GetNextTransactionName(position)) ++count;
    return count;
}

}  // namespace

VQAppThemeDoc::VQAppThemeDoc(VQDocumentHost& host) : m_host(host) { m_history.AddListener(this); }

VQAppThemeDoc::~VQAppThemeDoc() {
    if (m_history.IsActive()) m_history.Deactivate(true);
    // Destroyed without closing: the host may be gone already, so nothing is routed.
    ReleaseContents();
    m_history.RemoveListener(this);
}

// ---- the modified flag ----

bool VQAppThemeDoc::IsModified() const { return m_untrackedChange || CurrentStep() != m_savedStep; }

void VQAppThemeDoc::SetModifiedFlag(bool modified) {
    m_untrackedChange = modified;
    if (!modified) m_savedStep = CurrentStep();
}

void VQAppThemeDoc::TrackNewSteps() {
    // A new outermost transaction that recorded something adds one step (and the
    // manager empties the redo stack); a full stack drops its oldest one.
    const size_t count = ThemeDocCountSteps(m_history.GetUndoStack());
    if (count > m_undoSteps.size()) {
        while (m_undoSteps.size() < count) m_undoSteps.push_back(m_nextStep++);
        m_redoSteps.clear();
    }
    while (m_undoSteps.size() > count) m_undoSteps.erase(m_undoSteps.begin());
    if (m_history.GetRedoStack().IsEmpty()) m_redoSteps.clear();
}

// ---- life cycle ----

void VQAppThemeDoc::InstallProgress() {
    if (m_contents.theme) m_contents.theme->SetProgressCallback(ThemeDocProgress, &m_host);
}

void VQAppThemeDoc::DeleteContents() {
    // The contents go with this document's listeners installed, so that what the assets
    // report as they go (the ribbon categories to forget) reaches the router, whether or
    // not the document is the active one. The list installed before comes back after,
    // unless it was this document's: then none is.
    VQLitePtrList* const mine = &m_history.GetListeners();
    VQLitePtrList* const before = VQGetGlobalListenerList();
    VQSetGlobalListenerList(mine);
    ReleaseContents();
    if (VQGetGlobalListenerList() == mine) VQSetGlobalListenerList(before == mine ? nullptr : before);
}

void VQAppThemeDoc::ReleaseContents() {
    // The stacks go first: their entries hold references to the model.
    m_history.Clear();
    m_undoSteps.clear();
    m_redoSteps.clear();
    m_savedStep = 0;
    m_contents.Reset();
    m_renderer.reset();
}

bool VQAppThemeDoc::OnNewDocument() {
    DeleteContents();
    VQDocumentContents fresh;
    {
        VQUndoRecordingSuspender quiet;
        fresh.library = VQNewHeld<VQCAssetPresentation>();
        fresh.theme = VQNewHeld<VQCAssetTheme>();
        fresh.theme->Initialize();
        fresh.theme->SetName(m_title.c_str());
        fresh.AttachLibrary();
        fresh.presentation = VQNewHeld<VQCPresentation>();
        if (const VQPresentationAspect* aspect = fresh.theme->GetDefaultAspect())
            fresh.presentation->SetAspect(*aspect);
        fresh.presentation->SetBackgroundColor(fresh.theme->GetBackgroundColor());
    }
    m_contents.Swap(fresh);
    InstallProgress();
    m_path = VQString();
    SetModifiedFlag(false);
    ReloadPresentation();
    return true;
}

void VQAppThemeDoc::TakeContents(VQDocumentContents& contents) {
    Deactivate(true);
    DeleteContents();
    m_contents.Swap(contents);
    m_contents.AttachLibrary();
    InstallProgress();
    SetModifiedFlag(false);
    ReloadPresentation();
}

void VQAppThemeDoc::Activate(bool installListeners) {
    m_history.Activate(installListeners);
    React(VQDocumentReaction::kRefreshUndoLists);
    React(VQDocumentReaction::kUpdateStatusPanes);
}

void VQAppThemeDoc::UpdateStatusPanes() {
    UpdateCurrentScenePane();
    UpdateCurrentActPane();
}

void VQAppThemeDoc::UpdateCurrentScenePane() {
    const VQCPresentation* p = GetPresentation();
    const VQPresentationPoint* scene = p ? p->GetCurrentPoint() : nullptr;
    if (!scene) m_host.SetCurrentSceneText(0, VQString());
    else m_host.SetCurrentSceneText(uint32_t(p->GetCurrentPointIndex() + 1), scene->GetName());
}

void VQAppThemeDoc::UpdateCurrentActPane() {
    const VQCPresentation* p = GetPresentation();
    const VQPresentationLayout* layout = p ? p->GetCurrentLayout() : nullptr;
    const VQPresentationSection* act = layout ? layout->GetSection() : nullptr;
    m_host.SetCurrentActText(act ? act->GetName() : VQString());
}

void VQAppThemeDoc::Deactivate(bool releaseListeners) {
    // The stage and the timeline let go of the selection while the stacks are still
    // this document's: dropping it closes a slider's open step, which belongs here.
    React(VQDocumentReaction::kClearStageSelection);
    if (m_history.IsActive()) m_history.Deactivate(releaseListeners);
}

void VQAppThemeDoc::BuildRenderer() {
    m_renderer.reset();
    if (!m_contents.presentation) return;
    m_renderer = VQMakeStageRenderer(m_contents.presentation,
                                     m_contents.theme ? m_contents.theme->GetDictionary() : nullptr, kStageFrameRate,
                                     ThemeDocNowMilliseconds());
}

void VQAppThemeDoc::ReloadPresentation() {
    Activate(true);
    BuildRenderer();
    if (m_contents.presentation) m_contents.presentation->SetActNameFormat(VQDocumentString(26001));
}

bool VQAppThemeDoc::IsStageEditing() const {
    const VQCPresentation* p = GetPresentation();
    return p && (p->GetOperatingMode() == VQCPresentation::kModeSamplePresentation ||
                 p->GetOperatingMode() == VQCPresentation::kModePresentation);
}

bool VQAppThemeDoc::IsImporting() const { return m_contents.theme && m_contents.theme->IsImporting(); }

bool VQAppThemeDoc::CanCloseFrame() {
    if (IsImporting()) {
        // Leaving an unfinished import still offers to save what else changed; only
        // "No" to leaving keeps the document open.
        const auto answer = m_host.ShowMessage(kStringImportingOnClose, VQDocumentString(kStringImportingOnClose),
                                               VQDocumentHost::Icon::kExclamation, VQDocumentHost::Buttons::kYesNo);
        if (answer == VQDocumentHost::Answer::kNo) return false;
        return SaveModified();
    }
    if (m_uploadBytesTotal != 0) {
        m_host.ShowMessage(kStringUploadingOnClose, VQDocumentString(kStringUploadingOnClose),
                           VQDocumentHost::Icon::kExclamation, VQDocumentHost::Buttons::kOk);
        return false;
    }
    return SaveModified();
}

bool VQAppThemeDoc::SaveModified() {
    if (!IsModified()) return true;
    switch (m_host.AskSaveChanges(m_title)) {
        case VQDocumentHost::Answer::kCancel: return false;
        case VQDocumentHost::Answer::kYes: return DoSave(m_path.IsEmpty() ? nullptr : &m_path, true);
        default: return true;
    }
}

void VQAppThemeDoc::PreCloseFrame() {
    Deactivate(true);
    DeleteContents();
}

void VQAppThemeDoc::OnCloseDocument() {
    if (HasState(kAutoSaveDataPresent)) DeleteAutoSaveStreams();
    m_host.StopAutoSaveTimer();
    if (m_contents.presentation && m_renderer &&
        (m_contents.presentation->GetRunFlags() & VQPresentation::kRunPlaying))
        m_contents.presentation->StopPlayback(m_renderer.get(), m_contents.theme ? m_contents.theme->GetDictionary()
                                                                                 : nullptr,
                                              true);
    // The listeners stay while the contents go (DeleteContents lets go of them after).
    Deactivate(false);
    DeleteContents();
}

VQString VQAppThemeDoc::GetSharingId() const {
    if (!m_contents.presentation) return VQString();
    const VQUniqueID& id = m_contents.presentation->GetUniqueID();
    VQString text;
    const uint8_t* node = id.GetNode();
    for (int i = 0; i < 16; ++i) text += VQString::Formatted(u"%02x", node[i]);
    text += VQString::Formatted(u"-%08x-%08x", id.GetCounterHigh(), id.GetCounterLow());
    return text;
}

void VQAppThemeDoc::PurgeUnusedThemeEntries() {
    if (!m_contents.theme || !m_contents.presentation) return;
    VQRenderDictionary* dictionary = m_contents.theme->GetDictionary();
    if (!dictionary) return;
    dictionary->ClearMarks(false);
    m_contents.presentation->MarkAllReferencedDefinitions(dictionary);
    if (m_contents.library) m_contents.library->MarkReferencedDefinitions(dictionary, nullptr);
    dictionary->RemoveUnmarkedInRange(0x8000, 0xBFFF);
    dictionary->ClearMarks(false);
}

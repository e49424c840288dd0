// The stage's commands: playback, navigation, scenes, the act map, the zoom and the
// actors' commands, with the command table the shell binds by id.
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageTextInput.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/stage/VQStageStrings.h"

// ---- playback ----

void VQStageEditor::FlushPendingUpdates() {
    // Text edited in place enters the model before anything else changes it.
    if (m_textInput) m_textInput->CommitPendingEdit();
    // A slider drag still open becomes its undo step before the next change.
    CloseOpacityChange();
    CloseSoundChange();
    // A handle drag or a move still under way is finished here, not abandoned, before the pressed
    // flag and the pointer capture are let go.
    if (HasState(kHandleDragMask | kHandleDragStarted)) FinishTransformDrag();
    if (HasState(kMoveDragActive)) FinishMove();
    SetState(kPointerPressed, false);
    Capture(false);
}

// Does nothing without both a presentation and a renderer. The scene commands pass true for the
// preview flag; a change of depth passes false.
void VQStageEditor::RefreshStage(bool preview) {
    VQCPresentation* p = GetPresentation();
    VQPresentationRenderer* renderer = GetRenderer();
    if (!p || !renderer) return;
    p->RefreshStage(renderer, true, preview);
    Invalidate();
}

// The order matters: open edits and drags are completed while their object is still selected, then
// the selection is dropped, then the zoom returns to 100. At 100 already, SetZoom returns at once
// and nothing is rendered again.
void VQStageEditor::PrepareNavigation() {
    FlushPendingUpdates();
    SelectDisplayObject(nullptr, false, true, true);
    SetZoom(100);
}

// Both ways of starting the show come here and differ in fromBeginning alone. A call while the
// show is already playing returns before anything is touched, so neither the selection nor the
// zoom is reset in mid-show.
void VQStageEditor::Play(bool fromBeginning) {
    VQCPresentation* p = GetPresentation();
    VQPresentationRenderer* renderer = GetRenderer();
    if (!p || !renderer || IsPresentationPlaying()) return;
    PrepareNavigation();
    // The renderer resumes, and the animating flag is raised with it, before the presentation
    // starts to play on it; OnStopPlayback undoes this in the opposite order.
    renderer->ResumePlayback();
    SetState(kStageAnimating, true);
    VQCAssetTheme* theme = m_document.GetTheme();
    p->Play(renderer, theme ? theme->GetThemeDictionary() : nullptr, fromBeginning);
    m_host.EnablePlayingPanes(false);
    Invalidate();
    m_host.TakeFocus();
}

void VQStageEditor::OnPlayFromBeginning() { Play(true); }

// Works as a toggle: a second use stops the show. That is why CanPlayPresentation stays true
// during playback, when this command has to remain reachable.
void VQStageEditor::OnPlayFromCurrentScene() {
    if (IsPresentationPlaying()) OnStopPlayback();
    else Play(false);
}

void VQStageEditor::OnStopPlayback() {
    VQCPresentation* p = GetPresentation();
    VQPresentationRenderer* renderer = GetRenderer();
    if (!p || !renderer || !IsPresentationPlaying()) return;
    VQCAssetTheme* theme = m_document.GetTheme();
    p->StopPlayback(renderer, theme ? theme->GetThemeDictionary() : nullptr, true);
    m_host.EnablePlayingPanes(true);
    // The command states depend on whether the show is playing, so they are refreshed after
    // StopPlayback and not before it.
    m_host.RefreshCommandStates();
    renderer->PausePlayback(true);
    SetState(kStageAnimating, false);
    Invalidate();
}

// Runs the current scene through a stage refresh instead of the presentation's Play, so the panes
// are not disabled here. The refresh passes false where the editor's own RefreshStage passes true,
// which is why that helper is not used.
void VQStageEditor::OnPlayCurrentScene() {
    VQCPresentation* p = GetPresentation();
    VQPresentationRenderer* renderer = GetRenderer();
    if (!p || !renderer) return;
    PrepareNavigation();
    renderer->ResumePlayback();
    SetState(kStageAnimating, true);
    p->RefreshStage(renderer, false, true);
    Invalidate();
    m_host.TakeFocus();
}

void VQStageEditor::OnResumeStage() {
    if (VQPresentationRenderer* renderer = GetRenderer()) {
        renderer->ResumePlayback();
        // The flag must change together with the renderer: CanResumeStage and CanPauseStage read
        // it, and with a renderer present exactly one of the two is enabled.
        SetState(kStageAnimating, true);
    }
}

void VQStageEditor::OnPauseStage() {
    if (VQPresentationRenderer* renderer = GetRenderer()) {
        renderer->PausePlayback(true);
        SetState(kStageAnimating, false);
    }
}

void VQStageEditor::OnToggleSound() {
    VQCPresentation* p = GetPresentation();
    if (!p) return;
    // The mute state is read back from the presentation's options, so the editor holds no copy of
    // its own that could fall out of step.
    if (IsSoundMuted()) p->UnmuteSound(GetRenderer());
    else p->MuteSound(GetRenderer());
    m_host.TakeFocus();
}

// ---- navigation ----

void VQStageEditor::Navigate(uint32_t undoText, bool (VQCPresentation::*move)()) {
    VQCPresentation* p = GetPresentation();
    if (!p) return;
    // Runs before the undo step opens, so an edit completed by the flush is not recorded under the
    // navigation's text.
    PrepareNavigation();
    {
        VQUndoTransaction step(VQStageString(undoText).c_str());
        // The move reports whether it went anywhere; at the end of the show, for instance, a false
        // result leaves the stage as it was drawn.
        if ((p->*move)()) RefreshStage(true);
    }
    m_host.TakeFocus();
}

void VQStageEditor::OnGoToBeginning() { Navigate(VQStageText::kGoToBeginning, &VQCPresentation::GoToFirstPoint); }
void VQStageEditor::OnGoToPreviousAct() {
    Navigate(VQStageText::kGoToPreviousAct, &VQCPresentation::GoToPreviousSection);
}
void VQStageEditor::OnGoToPreviousScene() {
    Navigate(VQStageText::kGoToPreviousScene, &VQCPresentation::GoToPreviousPoint);
}
void VQStageEditor::OnGoToNextScene() { Navigate(VQStageText::kGoToNextScene, &VQCPresentation::GoToNextPoint); }
void VQStageEditor::OnGoToNextAct() { Navigate(VQStageText::kGoToNextAct, &VQCPresentation::GoToNextSection); }
void VQStageEditor::OnGoToEnd() { Navigate(VQStageText::kGoToEnd, &VQCPresentation::GoToLastPoint); }

// ---- scenes ----

void VQStageEditor::GoToScene(VQPresentationLayout* act, VQPresentationPoint* scene) {
    VQCPresentation* p = GetPresentation();
    // Both the act and the scene are needed, as the current point is set from the pair. Unlike
    // Navigate, this path leaves the zoom alone.
    if (!p || !act || !scene) return;
    FlushPendingUpdates();
    SelectDisplayObject(nullptr, false, true, true);
    {
        VQUndoTransaction step(VQStageString(VQStageText::kChangeScene).c_str());
        p->SetCurrentPoint(act, scene);
        RefreshStage(true);
    }
    ClearSelection();
}

void VQStageEditor::OnAddScene() {
    VQCPresentation* p = GetPresentation();
    if (!p) return;
    FlushPendingUpdates();
    SelectDisplayObject(nullptr, false, true, true);
    {
        VQUndoTransaction step(VQStageString(VQStageText::kAddScene).c_str());
        // Adding the scene and making it current share one undo step. When no scene comes back,
        // the current one stays and the stage is still refreshed below.
        if (VQPresentationPoint* scene = p->AppendPoint()) p->SetCurrentPointInLayout(scene);
    }
    RefreshStage(true);
}

void VQStageEditor::InsertSceneAfter(VQPresentationPoint* scene) {
    VQCPresentation* p = GetPresentation();
    if (!p || !scene) return;
    FlushPendingUpdates();
    {
        VQUndoTransaction step(VQStageString(VQStageText::kAddScene).c_str());
        // The added scene becomes current inside the same step; a null result skips that and
        // leaves the current scene as it is.
        if (VQPresentationPoint* added = p->InsertPointAfterCurrent(scene)) p->SetCurrentPointInLayout(added);
    }
    RefreshStage(true);
}

void VQStageEditor::InsertSceneBefore(VQPresentationPoint* scene) {
    VQCPresentation* p = GetPresentation();
    if (!p || !scene) return;
    FlushPendingUpdates();
    SelectDisplayObject(nullptr, false, true, true);
    {
        VQUndoTransaction step(VQStageString(VQStageText::kAddScene).c_str());
        if (VQPresentationPoint* added = p->InsertPointBeforeCurrent(scene)) p->SetCurrentPointInLayout(added);
    }
    RefreshStage(true);
}

void VQStageEditor::DeleteScene(VQPresentationPoint* scene) {
    VQCPresentation* p = GetPresentation();
    // The current act's own entry is refused, the same rule that CanDeleteCurrentScene applies, so
    // callers that pass a scene directly are held to it too.
    if (!p || !scene || scene == p->GetCurrentLayout()) return;
    FlushPendingUpdates();
    SelectDisplayObject(nullptr, false, true, true);
    {
        VQUndoTransaction step(VQStageString(VQStageText::kDeleteScene).c_str());
        // Merging is off around the removal so that it stays an undo step of its own. The two
        // calls must stay paired: a return placed between them would leave merging off for later
        // edits.
        VQDisableUndoMerging();
        p->RemovePoint(scene);
        VQEnableUndoMerging();
    }
    RefreshStage(true);
    m_selectedPath.Empty();
}

void VQStageEditor::OnDeleteCurrentScene() {
    // The check has already established that the presentation and its current point exist, so both
    // can be used here without another test.
    if (CanDeleteCurrentScene()) DeleteScene(GetPresentation()->GetCurrentPoint());
}

// ---- the act map and the zoom ----

void VQStageEditor::EnterActMap() {
    // Entering twice is harmless. Open edits are completed and the selection dropped before the
    // mode is set; leaving the map needs neither and just clears the flag.
    if (HasState(kActMapMode)) return;
    FlushPendingUpdates();
    SelectDisplayObject(nullptr, false, true, true);
    SetState(kActMapMode, true);
    Invalidate();
}

void VQStageEditor::LeaveActMap() {
    if (!HasState(kActMapMode)) return;
    SetState(kActMapMode, false);
    Invalidate();
}

void VQStageEditor::ToggleActMap() {
    if (HasState(kActMapMode)) LeaveActMap();
    else EnterActMap();
}

void VQStageEditor::SetZoom(int32_t percent) {
    // An unchanged zoom or one below 1 is ignored: with 150 set, 150 and 0 both return here, while
    // 100 goes on to new movie bounds.
    if (percent == m_zoom || percent < 1) return;
    m_zoom = percent;
    VQCPresentation* p = GetPresentation();
    VQPresentationRenderer* renderer = GetRenderer();
    if (!p || !renderer) return;
    renderer->SetMovieBounds(
        VQStageTransform::ZoomBounds(p->GetAspect().GetWidth(), p->GetAspect().GetHeight(), percent));
    renderer->RenderAll();
    // The handles are updated after the new bounds are set and rendered, so that they match the
    // zoomed picture.
    UpdateSelectionHandles();
    Invalidate();
}

// ---- actors ----

void VQStageEditor::OnDeleteActor() {
    VQCPresentation* p = GetPresentation();
    VQPlayerDisplayObject* selected = GetSelectedActor();
    if (!p || !selected || !VQRenderActionMovieClipEx::From(selected)) return;
    VQPlayerDisplayObject* outer = selected->FindAncestorWithMember(VQString(u"VQActor"), true, true);
    // The two lookups differ in their last flag alone. When they find different objects, the
    // selection sits in an actor nested in another; it is not deleted, and the user gets a notice
    // instead.
    if (outer != selected->FindAncestorWithMember(VQString(u"VQActor"), true, false)) {
        m_host.ShowOneTimeNotice(VQStageText::kNoticeNestedDelete, VQStageText::kNoticeBitNestedDelete,
                                 VQStageString(VQStageText::kNoticeNestedDelete));
        return;
    }
    const int32_t id = GetSelectedActorId();
    if (id == -1) return;
    // The id and the name are taken while the actor is still selected, because the selection is
    // cleared below and both are needed for the removal and its undo text.
    const VQString name = ActorName(id);
    FlushPendingUpdates();
    SelectDisplayObject(nullptr, false, true, true);
    p->InvalidateActorPreviews(id, true);
    bool removed = false;
    {
        // A cut and a delete do the same work here; the flag set by OnCutActor just picks the text
        // of the undo step.
        const uint32_t text = HasState(kCutInProgress) ? VQStageText::kCutActor : VQStageText::kDeleteActor;
        VQUndoTransaction step(VQStageStringWith(text, name).c_str());
        removed = p->RemoveActor(id);
    }
    if (removed) RefreshStage(true);
}

void VQStageEditor::OnCutActor() {
    // The flag is raised around the whole call and cleared afterwards, so it is also reset when
    // OnDeleteActor returns early, with a notice or without a selection.
    SetState(kCutInProgress, true);
    OnDeleteActor();
    SetState(kCutInProgress, false);
}

// Takes an actor or sound off from the current scene on by recording a remove action, where
// OnDeleteActor removes the actor itself from the presentation.
void VQStageEditor::OnRemoveSelection() {
    VQCPresentation* p = GetPresentation();
    VQPlayerDisplayObject* selected = GetSelectedActor();
    if (!p || !selected) return;
    // A selection with no "VQActor" object around it is treated as a sound; this one test picks
    // the action names, the notices and the undo text.
    const bool visual = selected->FindAncestorWithMember(VQString(u"VQActor"), true, true) != nullptr;
    const int32_t id = GetSelectedActorId();
    if (id == -1) return;
    const char16_t* addName = visual ? u"VQAddActor" : u"VQAddSound";
    // An actor cannot be removed in the scene that adds it. The first search, with true, catches
    // that case and shows the notice; the second, with false, finds the add action whose asset is
    // needed.
    if (p->FindActorAction(id, addName, true)) {
        const uint32_t notice = visual ? VQStageText::kNoticeRemoveOnAddScene : VQStageText::kNoticeRemoveSoundOnAddScene;
        m_host.ShowOneTimeNotice(notice,
                                 visual ? VQStageText::kNoticeBitRemoveOnAddScene
                                        : VQStageText::kNoticeBitRemoveSoundOnAddScene,
                                 VQStageString(notice));
        return;
    }
    // The remove action comes from the asset that added the actor (none in a show built
    // without the Studio's library).
    VQPresentationPointAction* added = p->FindActorAction(id, addName, false);
    if (!added) return;
    auto* studioAction = dynamic_cast<VQCPresentationPointAction*>(added);
    VQPresentationAsset* asset = studioAction ? studioAction->GetAsset() : nullptr;
    const VQString name = ActorName(id);
    FlushPendingUpdates();
    SelectDisplayObject(nullptr, false, true, true);
    {
        VQUndoTransaction step(
            VQStageStringWith(visual ? VQStageText::kRemoveActor : VQStageText::kRemoveSound, name).c_str());
        // The actor's actions in this scene are cleared first. In the opposite order the new
        // remove action would be cleared along with them.
        p->RemoveActorActionsFromCurrent(id);
        p->AddActorAction(id, asset, VQString(visual ? u"VQRemoveActor" : u"VQRemoveSound"), VQString(),
                          0);
    }
    RefreshStage(true);
}

// Shared by the four depth commands, which differ in the member function passed. The selection is
// kept, and the stage is refreshed only if the move reports a change.
void VQStageEditor::ChangeDepth(bool (VQCPresentation::*move)(int32_t)) {
    VQCPresentation* p = GetPresentation();
    VQPlayerDisplayObject* selected = GetSelectedActor();
    if (!p || !selected || !VQRenderActionMovieClipEx::From(selected)) return;
    const int32_t id = GetSelectedActorId();
    if (id == -1) return;
    FlushPendingUpdates();
    bool moved = false;
    {
        VQUndoTransaction step(u"");
        moved = (p->*move)(id);
    }
    if (moved) RefreshStage(false);
}

void VQStageEditor::OnMoveToFront() { ChangeDepth(&VQCPresentation::BringActorToFront); }
void VQStageEditor::OnMoveToBack() { ChangeDepth(&VQCPresentation::SendActorToBack); }
void VQStageEditor::OnMoveUp() { ChangeDepth(&VQCPresentation::BringActorForward); }
void VQStageEditor::OnMoveBack() { ChangeDepth(&VQCPresentation::SendActorBackward); }

// ---- command states ----

bool VQStageEditor::HasRenderer() const { return GetRenderer() != nullptr; }
bool VQStageEditor::HasPresentation() const { return GetPresentation() != nullptr; }
bool VQStageEditor::HasSelectedObject() const { return HasRenderer() && GetSelectedActor() != nullptr; }

// Stays true during playback even in the act map, so a running show can be stopped from the play
// command.
bool VQStageEditor::CanPlayPresentation() const { return IsPresentationPlaying() || !HasState(kActMapMode); }
bool VQStageEditor::CanStopPlayback() const { return IsPresentationPlaying() && !HasState(kActMapMode); }
bool VQStageEditor::CanPlayCurrentScene() const {
    return HasRenderer() && !IsPresentationPlaying() && !HasState(kActMapMode);
}
bool VQStageEditor::CanResumeStage() const { return HasRenderer() && !HasState(kStageAnimating); }
bool VQStageEditor::CanPauseStage() const { return HasRenderer() && HasState(kStageAnimating); }
bool VQStageEditor::CanGoBackward() const {
    return HasRenderer() && GetPresentation() && !GetPresentation()->IsAtFirstPoint();
}
bool VQStageEditor::CanGoForward() const {
    return HasRenderer() && GetPresentation() && !GetPresentation()->IsAtLastPoint();
}
bool VQStageEditor::CanGoToPreviousAct() const {
    return HasRenderer() && GetPresentation() && GetPresentation()->FindPreviousSectionStart();
}
bool VQStageEditor::CanGoToNextAct() const {
    return HasRenderer() && GetPresentation() && GetPresentation()->FindNextSectionPoint();
}
// Without a presentation the sound counts as not muted.
bool VQStageEditor::IsSoundMuted() const {
    const VQCPresentation* p = GetPresentation();
    return p && (p->GetOptions() & VQPresentation::kOptionSoundOff);
}
bool VQStageEditor::CanLeaveActMap() const { return !IsPresentationPlaying(); }
// Also governs ToggleActMap, in both directions: the map cannot be toggled in publish mode or
// while the show plays.
bool VQStageEditor::CanEnterActMap() const {
    const VQCPresentation* p = GetPresentation();
    return p && p->GetOperatingMode() != VQCPresentation::kModePublish && !IsPresentationPlaying();
}
bool VQStageEditor::CanDeleteCurrentScene() const {
    const VQCPresentation* p = GetPresentation();
    if (!p || IsPresentationPlaying()) return false;
    const VQPresentationPoint* scene = p->GetCurrentPoint();
    return scene && scene != p->GetCurrentLayout();
}

namespace {

using Editor = VQStageEditor;

// Each row gives the id, the action, the enabled test and the checked test. The checked test may
// be null, for a command without a check mark, but the enabled test may not: it is called without
// a null check, hence AlwaysEnabled for adding a scene. Ids must be unique, as the first match
// wins.
constexpr Editor::Command kStageCommands[] = {
    {33282, &Editor::OnPlayFromBeginning, &Editor::CanPlayPresentation, &Editor::IsPresentationPlaying},
    {33283, &Editor::OnPlayFromCurrentScene, &Editor::CanPlayPresentation, &Editor::IsPresentationPlaying},
    {33288, &Editor::OnStopPlayback, &Editor::CanStopPlayback, nullptr},
    {33276, &Editor::OnPlayCurrentScene, &Editor::CanPlayCurrentScene, nullptr},
    {33227, &Editor::OnResumeStage, &Editor::CanResumeStage, nullptr},
    {33228, &Editor::OnPauseStage, &Editor::CanPauseStage, nullptr},
    {33642, &Editor::OnGoToBeginning, &Editor::CanGoBackward, nullptr},
    {33711, &Editor::OnGoToPreviousAct, &Editor::CanGoToPreviousAct, nullptr},
    {33285, &Editor::OnGoToPreviousScene, &Editor::CanGoBackward, nullptr},
    {33284, &Editor::OnGoToNextScene, &Editor::CanGoForward, nullptr},
    {33713, &Editor::OnGoToNextAct, &Editor::CanGoToNextAct, nullptr},
    {33643, &Editor::OnGoToEnd, &Editor::CanGoForward, nullptr},
    {33316, &Editor::OnToggleSound, &Editor::HasPresentation, &Editor::IsSoundMuted},
    {33217, &Editor::OnAddScene, &Editor::AlwaysEnabled, nullptr},
    // "Delete Point" deletes the current scene, and is disabled when there is none.
    {33241, &Editor::OnDeleteCurrentScene, &Editor::CanDeleteCurrentScene, nullptr},
    {33221, &Editor::OnDeleteActor, &Editor::HasSelectedObject, nullptr},
    {33317, &Editor::OnRemoveSelection, &Editor::HasRenderer, nullptr},
    {33223, &Editor::OnMoveToFront, &Editor::HasSelectedObject, nullptr},
    {33224, &Editor::OnMoveToBack, &Editor::HasSelectedObject, nullptr},
    {33225, &Editor::OnMoveUp, &Editor::HasSelectedObject, nullptr},
    {33226, &Editor::OnMoveBack, &Editor::HasSelectedObject, nullptr},
    {33337, &Editor::OnTransformActor, &Editor::HasRenderer, nullptr},
    {33365, &Editor::OnAddContent, &Editor::CanAddContent, nullptr},
    {33320, &Editor::OnAddSoundVolumeAction, &Editor::HasRenderer, nullptr},
    {33321, &Editor::OnAddSoundBalanceAction, &Editor::HasRenderer, nullptr},
    {33318, &Editor::OnLoopInfinitely, &Editor::CanLoopInfinitely, &Editor::IsLoopingInfinitely},
    {25002, &Editor::OnClearOpacity, &Editor::CanClearOpacity, nullptr},
    {33390, &Editor::LeaveActMap, &Editor::CanLeaveActMap, &Editor::IsActMapHidden},
    {33391, &Editor::EnterActMap, &Editor::CanEnterActMap, &Editor::IsActMapShown},
    {33644, &Editor::ToggleActMap, &Editor::CanEnterActMap, &Editor::IsActMapShown},
};

}  // namespace

std::span<const VQStageEditor::Command> VQStageEditor::GetCommands() {
    // The table has static storage, so the span and the pointers FindCommand returns into it stay
    // valid for the whole run.
    return std::span<const Command>(kStageCommands);
}

const VQStageEditor::Command* VQStageEditor::FindCommand(uint32_t id) {
    for (const Command& command : GetCommands())
        if (command.id == id) return &command;
    return nullptr;
}

// An id that is not in the table counts as disabled, and IsCommandChecked likewise reports it as
// unchecked.
bool VQStageEditor::IsCommandEnabled(uint32_t id) const {
    const Command* command = FindCommand(id);
    return command && (this->*command->enabled)();
}

bool VQStageEditor::IsCommandChecked(uint32_t id) const {
    const Command* command = FindCommand(id);
    return command && command->checked && (this->*command->checked)();
}

// The enabled test is repeated here, so a stale menu or key cannot run a disabled command. True
// means the handler was called, not that anything changed: 33221 is enabled for any selected
// object, yet OnDeleteActor may still stop at the nested-actor notice.
bool VQStageEditor::RunCommand(uint32_t id) {
    const Command* command = FindCommand(id);
    if (!command || !(this->*command->enabled)()) return false;
    (this->*command->run)();
    return true;
}

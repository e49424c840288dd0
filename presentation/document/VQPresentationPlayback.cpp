// The show: starting and stopping it, the per-tick update that runs the current point's
// actions as they fall due and moves on after the point's delay, the presenter's keys,
// clicks and the point picker, and the live datagram of each point reached.


#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/document/VQPresentationStage_p.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/live/VQLiveSender.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/renderer/VQThemeProtocol.h"
#include "presentation/section/VQPresentationLists.h"
#include "swf/core/VQRenderServices.h"

namespace {

// Windows virtual-key codes and characters the show reads.
constexpr uint16_t kShowKeyEnter = 13;
constexpr uint16_t kShowKeyEscape = 27;
constexpr uint16_t kShowKeyLeft = 37;
constexpr uint16_t kShowKeyRight = 39;
constexpr uint16_t kShowKeyDown = 40;
constexpr uint16_t kShowKeyInsert = 45;
constexpr uint16_t kShowKeyDelete = 46;
constexpr uint16_t kShowCharSpace = 32;

constexpr int32_t kPickerDepth = 1000000;

// The host's clock (the system's when the host gives none), in milliseconds.
}  // namespace

// ---- show control ----

void VQPresentation::Play(VQPresentationRenderer* renderer, VQRenderDictionary* previews, bool fromHead) {
    if (!renderer || !m_headPoint) return;
    // The previews of every scene, then the stage at the current point.
    RenderPreviews(renderer, false, true);
    if (previews && m_rootLayout) m_rootLayout->ExportPointPreviews(previews, true);
    if (VQRenderSoundMixerServices* mixer = renderer->GetSoundMixer()) mixer->SetMuted((m_options & kOptionSoundOff) != 0);
    StartPlayback(renderer, fromHead);
    m_runFlags |= kRunPlaying;
}

void VQPresentation::StartPlayback(VQPresentationRenderer* renderer, bool fromHead) {
    if (!renderer || !m_headPoint) return;
    VQUndoRecordingSuspender quiet;
    // 1. The chain's points become script objects of the theme's point class.
    VQRenderActionObject prototype;
    {
        VQRenderActionObject pointClass;
        VQRenderActionObject* global = renderer->GetGlobalObject();
        if (global && global->GetMember(VQThemeNames::kPointClass, pointClass))
            pointClass.Dereference()->GetMember(u"prototype", prototype);
    }
    VQRenderActionObject* proto = prototype.Dereference();
    m_headPoint->AttachToRenderer(renderer, proto->IsCounted() ? proto : nullptr);
    // 2. The point picker, hidden until asked for.
    m_pointPicker.SetUndefined();
    if (VQRenderActionMovieClipEx* root = renderer->GetRootMovie()) {
        VQPlayerMovieClip* picker = renderer->AttachToClip(root, u"VQPresentationPointPicker", u"mPPPicker",
                                                           kPickerDepth, nullptr);
        if (picker) {
            m_pointPicker.SetReference(picker);
            picker->SetProperty(7, VQRenderActionObject(false));
            VQRenderActionObject head;
            if (VQRenderActionObject* object = m_headPoint->GetScriptObject()) head.SetReference(object);
            CallPicker(renderer, u"SetBasePresentationPoint", &head);
        }
    }
    // 3. The show runs.
    m_runFlags |= kRunShowRunning;
    m_pointStartTime = GetShowTime(renderer);
    // 4. The first point: the head on a clean stage, or the stage at the current point.
    if (fromHead) {
        renderer->ResetStage();
        ResetPointActions(renderer, m_headPoint, false);
        SetCurrentPlaybackPoint(m_headPoint);
        const int64_t now = renderer->GetHostTime();
        renderer->ResetClock(now);
        // The player's own tick: the show's update waits for the point to be armed.
        renderer->VQRenderer::Tick(now, true);
    } else {
        ApplyCurrentPoint(renderer, false, nullptr);
        if (m_currentPoint) ResetPointActions(renderer, m_currentPoint, false);
    }
    // 5. The point is armed: the next update starts its actions.
    m_pointStartTime = GetShowTime(renderer);
    m_runFlags |= kRunPointInProgress;
    m_pointDoneTime = 0;
}

void VQPresentation::StopPlayback(VQPresentationRenderer* renderer, VQRenderDictionary* dictionary,
                                  bool removePreviews) {
    if (!renderer || !(m_runFlags & (kRunPlaying | kRunShowRunning))) return;
    if (m_headPoint) m_headPoint->DetachFromRenderer();
    if (auto* picker = dynamic_cast<VQPlayerDisplayObject*>(m_pointPicker.Dereference()))
        if (!picker->IsRemoved() && picker->GetParent()) picker->Remove(false, true);
    m_pointPicker.SetUndefined();
    if (removePreviews && m_rootLayout && dictionary) m_rootLayout->RemovePointPreviews(dictionary);
    m_runFlags &= ~(kRunPlaying | kRunShowRunning | kRunPickerShown | kRunPickerForNext | kRunSwallowMouse);
    // A point cut short gives back the mute state saved for it, so that none is left to
    // come back later; then the authoring stage is silent.
    if (m_runFlags & kRunPointInProgress) {
        m_runFlags &= ~kRunPointInProgress;
        RestoreSavedMute(renderer);
    }
    if (VQRenderSoundMixerServices* mixer = renderer->GetSoundMixer()) mixer->SetMuted(true);
    ApplyCurrentPoint(renderer, true, nullptr);
    NotifyChange(kChangePlaybackStopped, nullptr);
}

void VQPresentation::MuteSound(VQPresentationRenderer* renderer) {
    m_options |= kOptionSoundOff;
    if (renderer && (m_runFlags & kRunPlaying))
        if (VQRenderSoundMixerServices* mixer = renderer->GetSoundMixer()) mixer->SetMuted(true);
}

void VQPresentation::UnmuteSound(VQPresentationRenderer* renderer) {
    m_options &= ~kOptionSoundOff;
    if (renderer && (m_runFlags & kRunPlaying))
        if (VQRenderSoundMixerServices* mixer = renderer->GetSoundMixer()) mixer->SetMuted(false);
}

void VQPresentation::SaveMuteAndMute(VQPresentationRenderer* renderer) {
    VQRenderSoundMixerServices* mixer = renderer ? renderer->GetSoundMixer() : nullptr;
    if (!mixer) return;
    // A state saved before and not yet given back is the one to keep: saving again (a
    // stage refreshed while a point still runs muted) would keep "muted" for good.
    if (!(m_runFlags & kRunMuteSaved))
        m_runFlags = (m_runFlags & ~kRunSavedMute) | kRunMuteSaved | (mixer->IsMuted() ? kRunSavedMute : 0);
    mixer->SetMuted(true);
}

void VQPresentation::RestoreSavedMute(VQPresentationRenderer* renderer) {
    if (!(m_runFlags & kRunMuteSaved)) return;
    if (VQRenderSoundMixerServices* mixer = renderer ? renderer->GetSoundMixer() : nullptr)
        mixer->SetMuted((m_runFlags & kRunSavedMute) != 0);
    m_runFlags &= ~(kRunMuteSaved | kRunSavedMute);
}

int64_t VQPresentation::GetShowTime(VQPresentationRenderer* renderer) {
    if (!renderer) return 0;
    if (m_runFlags & kRunTimeFrozen) return renderer->GetStoredTime();
    return renderer->VQRenderer::GetTime();
}

VQRenderActionObject* VQPresentation::GetPointPicker() const {
    VQRenderActionObject* picker = m_pointPicker.GetTarget();
    auto* clip = dynamic_cast<VQPlayerDisplayObject*>(picker);
    return clip && !clip->IsRemoved() ? picker : nullptr;
}

void VQPresentation::ResetPointActions(VQPresentationRenderer* renderer, VQPresentationPlaybackPoint* point,
                                       bool preview) {
    if (point) point->ResetActions(renderer, preview, m_textHandles.get());
}

// ---- the point in progress ----

void VQPresentation::FinishPoint(VQPresentationRenderer* renderer) {
    m_runFlags &= ~kRunPointInProgress;
    // Every way a point ends counts its delay from now, tells the audience and gives the
    // sound back.
    m_pointDoneTime = GetShowTime(renderer);
    if (m_currentPoint) BroadcastLivePacket(m_currentPoint->GetId());
    // Outside a show the stage as the point left it is the point's preview.
    if (!(m_runFlags & (kRunPlaying | kRunShowRunning))) CaptureCurrentPointPreview(renderer, true);
    RestoreSavedMute(renderer);
}

bool VQPresentation::JumpToPoint(VQPresentationRenderer* renderer, VQPresentationPlaybackPoint* target) {
    if (!renderer || !target || (m_runFlags & kRunPointInProgress) || !(m_runFlags & kRunShowRunning)) return false;
    if (target == m_currentPoint) return false;
    {
        VQUndoRecordingSuspender quiet;
        SetCurrentPlaybackPoint(target);
    }
    ResetPointActions(renderer, target, false);
    m_pointStartTime = GetShowTime(renderer);
    m_runFlags |= kRunPointInProgress;
    return true;
}

bool VQPresentation::AdvanceToNext(VQPresentationRenderer* renderer) {
    if ((m_runFlags & kRunPointInProgress) || !(m_runFlags & kRunShowRunning) || !m_currentPoint) return false;
    VQPresentationPlaybackPoint* next = m_currentPoint->GetShowNext();
    return JumpToPoint(renderer, next ? next : m_currentPoint);
}

bool VQPresentation::AdvanceIntoBranch(VQPresentationRenderer* renderer) {
    if ((m_runFlags & kRunPointInProgress) || !(m_runFlags & kRunShowRunning) || !m_currentPoint) return false;
    if (VQPresentationPlaybackPoint* branch = m_currentPoint->GetFirstBranch()) return JumpToPoint(renderer, branch);
    return AdvanceToNext(renderer);
}

void VQPresentation::Update(VQPresentationRenderer* renderer, int64_t time) {
    if (!renderer || (m_runFlags & kRunTimeFrozen)) return;
    if (m_runFlags & kRunPointInProgress) {
        const int64_t elapsed = time - m_pointStartTime;
        int counter = 0;
        std::vector<VQPresentationPointAction*> actions;
        if (m_currentPoint && m_currentPoint->GetActions())
            for (VQUndoObject* element : *m_currentPoint->GetActions())
                actions.push_back(static_cast<VQPresentationPointAction*>(element));
        // The list is held for the visit: a theme's call may not take it away.
        VQPresentationPointActionList* list = m_currentPoint ? m_currentPoint->GetActions() : nullptr;
        if (list) list->AddRef();
        const uint32_t done = VQPresentationPointAction::kStateStarted | VQPresentationPointAction::kStateFinished;
        for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
            VQPresentationPointAction* action = *it;
            if (action->GetStateFlags() & VQPresentationPointAction::kStateStarted) continue;
            if (elapsed < int64_t(action->GetStartTime())) continue;
            RunAction(renderer, action, false);
            // A report inside the run may already have ended the point.
            if (!(m_runFlags & kRunPointInProgress)) break;
        }
        // The point is done when every action is, however it got there: reported by the
        // theme, or finished by the engine itself in this pass or an earlier one.
        for (VQPresentationPointAction* action : actions)
            if ((action->GetStateFlags() & done) != done) ++counter;
        if (list) list->Release();
        if (counter == 0 && (m_runFlags & kRunPointInProgress)) FinishPoint(renderer);
        return;
    }
    if (!(m_runFlags & kRunShowRunning) || !m_currentPoint) return;
    const int32_t delay = m_currentPoint->GetAutoPlayDelay();
    if (delay < 0) return;
    const uint32_t waited = uint32_t(time) - uint32_t(m_pointDoneTime);
    if (delay == 0 || waited > uint32_t(delay)) {
        m_pointDoneTime = 0;
        AdvanceToNext(renderer);
    }
}

// ---- keys, mouse and the picker ----

bool VQPresentation::CallPicker(VQPresentationRenderer* renderer, const char16_t* name,
                                const VQRenderActionObject* argument) {
    VQRenderActionObject* picker = GetPointPicker();
    if (!picker) return false;
    return VQPresentationStageCall(renderer, picker, VQString(name), argument, argument ? 1 : 0, nullptr);
}

void VQPresentation::ReapplyStage(VQPresentationRenderer* renderer, VQRect* outRect) {
    ApplyCurrentPoint(renderer, true, outRect);
}

bool VQPresentation::OnKey(VQPresentationRenderer* renderer, uint16_t keyCode, uint16_t charCode, int event,
                           VQRect* outRect) {
    if (!renderer || event != kKeyDownEvent || !(m_runFlags & kRunShowRunning) || !m_headPoint) return false;
    VQUndoRecordingSuspender quiet;
    if (m_runFlags & kRunPickerShown) {
        if (keyCode == kShowKeyEscape) {
            if (!GetPointPicker()) return false;
            CallPicker(renderer, u"Hide", nullptr);
            m_runFlags &= ~(kRunPickerShown | kRunPickerForNext);
            return true;
        }
        if (keyCode == kShowKeyEnter) {
            VQRenderActionObject* picker = GetPointPicker();
            if (!picker) return false;
            VQRenderActionObject holdPicker(picker);
            CallPicker(renderer, u"Hide", nullptr);
            VQRenderActionObject selected;
            picker->GetMember(u"mSelectedPP", selected);
            // Only a point of this show's table counts; anything else the theme left there
            // chooses nothing.
            VQPresentationPlaybackPoint* point = VQPresentationPlaybackPoint::FromScriptValue(selected);
            if (point) {
                // A point of another show (another presentation, the same ids) is none.
                bool ours = false;
                m_headPoint->ForEach([&ours, point](VQPresentationPlaybackPoint* q) { ours = ours || q == point; });
                if (!ours) point = nullptr;
            }
            if (point && (m_runFlags & kRunPickerForNext) && point->GetShowNext()) point = point->GetShowNext();
            m_runFlags &= ~(kRunPickerShown | kRunPickerForNext);
            if (point && TrySetCurrentPlaybackPoint(point)) ReapplyStage(renderer, outRect);
            return true;
        }
        return false;
    }
    const int32_t delay = m_currentPoint ? m_currentPoint->GetAutoPlayDelay() : 0;
    const bool waitingForPresenter = !(m_runFlags & kRunPointInProgress) && delay == -1;
    if (charCode == kShowCharSpace) {
        if (waitingForPresenter) AdvanceToNext(renderer);
        return true;
    }
    switch (keyCode) {
        case kShowKeyEnter:
            if (waitingForPresenter) AdvanceIntoBranch(renderer);
            return true;
        case kShowKeyRight:
            if (GoToNextPoint()) ReapplyStage(renderer, outRect);
            return true;
        case kShowKeyLeft:
            if (GoToPreviousPoint()) ReapplyStage(renderer, outRect);
            return true;
        case kShowKeyDown:
            if (GoToFirstBranch()) ReapplyStage(renderer, outRect);
            return true;
        default:
            break;
    }
    const bool pickerKey = keyCode == kShowKeyInsert || charCode == u'B' || charCode == u'b';
    const bool nextPickerKey = keyCode == kShowKeyDelete || charCode == u'N' || charCode == u'n';
    if (!pickerKey && !nextPickerKey) return false;
    if (!renderer->GetRootMovie() || !m_currentPoint) return false;
    if (nextPickerKey && !m_currentPoint->GetShowNext() && m_currentPoint->GetBranchCount() == 0) return false;
    if (GetPointPicker()) {
        const VQRenderActionObject flag(nextPickerKey);
        CallPicker(renderer, u"Show", &flag);
        VQRenderActionObject current;
        if (VQRenderActionObject* object = m_currentPoint->GetScriptObject()) current.SetReference(object);
        CallPicker(renderer, u"SetCurrentPP", &current);
        m_runFlags |= kRunPickerShown;
        if (nextPickerKey) m_runFlags |= kRunPickerForNext;
    }
    return true;
}

bool VQPresentation::OnMouse(VQPresentationRenderer* renderer, const VQPoint&, int event, bool, bool) {
    if (!renderer) return false;
    if ((m_runFlags & kRunSwallowMouse) && event == kMouseUpEvent) {
        // The click the theme asked to ignore: no move of the show, but the player (and
        // the theme's buttons) still see it.
        m_runFlags &= ~kRunSwallowMouse;
        return false;
    }
    if ((m_runFlags & kRunTimeFrozen) || !(m_options & kOptionClickToAdvance) || !(m_runFlags & kRunShowRunning) ||
        (m_runFlags & kRunPickerShown))
        return false;
    if (!(m_runFlags & kRunPointInProgress) && event == kMouseUpEvent && m_currentPoint &&
        m_currentPoint->GetAutoPlayDelay() == -1) {
        AdvanceToNext(renderer);
        return true;
    }
    return false;
}

// ---- the live datagram ----

void VQPresentation::BroadcastLivePacket(const VQUniqueID& pointId) {
    if (!m_liveSender) {
        m_lastLiveCode = m_lastLiveCode == 0 ? VQLiveCode::kFirstPoint : VQLiveCode::kPoint;
        return;
    }
    // The first datagram this presentation sends carries 100, whatever the sender sent
    // for others before.
    if (m_lastLiveCode == 0) m_liveSender->ResetLastCode();
    if (const uint16_t code = m_liveSender->BroadcastPoint(m_uniqueID, pointId)) m_lastLiveCode = code;
}

// The presentation's point actions on the stage of a presentation renderer: running one
// action through the theme, announcing and starting new actors, matching the theme's
// completion reports to their actions, rebuilding the stage for the current point and
// fast-forwarding a point.

#include <algorithm>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQRenderActionTextField.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/document/VQPresentationReports.h"
#include "presentation/document/VQPresentationStage_p.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/renderer/VQThemeProtocol.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/state/VQPresentationElementState.h"
#include "presentation/state/VQPresentationState.h"
#include "script/exec/VQActionCalls.h"
#include "swf/core/VQRenderServices.h"

namespace {

// Carries out the actions of a playback point by calling methods the theme defines on stage clips,
// and tracks each action in three state bits: started, waiting, finished. RunAction picks the
// route: an added actor is created on the stage and gets its theme call later, through
// OnActorConstructed and OnAddActorInterval, while other actions reach CallActorAction through
// RunThemeAction. The theme reports back to OnSequenceCallback, which finishes the point once
// nothing is outstanding. ApplyCurrentPoint rebuilds the stage by sending earlier points through
// ReplayPoint. These methods share m_currentPoint and m_runFlags, so both must be set before theme
// code runs.
constexpr uint32_t kStageFinished = VQPresentationPointAction::kStateFinished;
constexpr uint32_t kStageStarted = VQPresentationPointAction::kStateStarted;
// Waiting holds back the actions that follow: RunAction starts none of them while a started
// predecessor carries it. CallActorAction sets it and OnAddActorInterval clears it.
constexpr uint32_t kStageWaiting = VQPresentationPointAction::kStateWaiting;

// A point's actions from the oldest to the newest (the list keeps the newest at its head).
std::vector<VQPresentationPointAction*> StageActionsOldestFirst(const VQPresentationPlaybackPoint* point) {
    // The result is a snapshot of bare pointers, so the actions must outlive it. A null point or
    // one with no list gives an empty vector; a list of C, B, A comes back as A, B, C.
    std::vector<VQPresentationPointAction*> actions;
    VQPresentationPointActionList* list = point ? point->GetActions() : nullptr;
    if (!list) return actions;
    for (VQUndoObject* element : *list) actions.push_back(static_cast<VQPresentationPointAction*>(element));
    return {actions.rbegin(), actions.rend()};
}

// The flags are read at the moment of marking, so bits added by a theme report in the middle of a
// call are kept.
void StageMark(VQPresentationPointAction* action, uint32_t bits) { action->SetStateFlags(action->GetStateFlags() | bits); }

bool StageIsFunction(VQRenderActionObject* object, const VQString& name) {
    if (!object) return false;
    VQRenderActionObject value;
    if (!object->Dereference()->GetMember(name.c_str(), value)) return false;
    return value.Dereference()->IsFunction();
}

}  // namespace

bool VQPresentationStageCall(VQPresentationRenderer* renderer, VQRenderActionObject* target, const VQString& name,
                             const VQRenderActionObject* arguments, int count, VQRenderActionObject* out) {
    if (!renderer || !target) return false;
    VQRenderActionObject* self = target->Dereference();
    // A theme need not define the method, so its absence counts as nothing called and leaves out
    // untouched.
    if (!StageIsFunction(self, name)) return false;
    return CallMethodWithArguments(name, self, arguments, count, out);
}

bool VQPresentation::IsActorExcluded(int32_t actorId) const {
    return TestActorFlags(actorId, kActorExcluded);
}

// One visit starts at most one action, and that may be a predecessor instead of the one passed in,
// so the caller has to visit again. With a chain A, B, C and nothing started, asking for C runs A,
// the next visit runs B and the third runs C, provided none of them is left waiting.
void VQPresentation::RunAction(VQPresentationRenderer* renderer, VQPresentationPointAction* action, bool preview) {
    if (!renderer || !action) return;
    if (VQPresentationPointAction* predecessor = action->GetPredecessor()) {
        // The predecessor chain is walked iteratively and bounded: the first action of it
        // that has not started runs, and this one waits for the caller's next visit.
        VQPresentationPointAction* waitFor = nullptr;
        // The walk goes on past an unstarted predecessor, so waitFor ends as the oldest one found,
        // and a started one still waiting anywhere along the walk ends the visit.
        int steps = 0;
        for (VQPresentationPointAction* p = predecessor; p && steps < 10000; p = p->GetPredecessor(), ++steps) {
            if (!(p->GetStateFlags() & kStageStarted)) waitFor = p;
            else if (p->GetStateFlags() & kStageWaiting) return;
        }
        if (waitFor) {
            RunAction(renderer, waitFor, preview);
            return;
        }
    }
    // Visiting a started action again does nothing, so the theme is not called twice for it.
    if (action->GetStateFlags() & kStageStarted) return;
    if (IsActorExcluded(action->GetActorId())) {
        // Nothing is called, so nothing will ever report it: it is finished at once and
        // never keeps its point in progress.
        StageMark(action, kStageStarted | kStageFinished);
        return;
    }
    const VQString& name = action->GetActionName();
    if (name == VQString(VQThemeNames::kAddActor)) RunAddActor(renderer, action, preview);
    else if (name == VQString(VQThemeNames::kAddSound)) RunAddSound(renderer, action, preview);
    else RunThemeAction(renderer, action, preview);
    // Started is set even when the route found nothing to call, or later visits would try it
    // again. A waiting or finished mark already added on the way stays.
    StageMark(action, kStageStarted);
}

// Asks the theme to create the clip and no more. The action's own theme method is called once that
// clip is announced to OnActorConstructed.
void VQPresentation::RunAddActor(VQPresentationRenderer* renderer, VQPresentationPointAction* action, bool preview) {
    if (!renderer || !action || IsActorExcluded(action->GetActorId())) return;
    // Written before the path test so that an actor made by its parent carries the flag as well:
    // OnActorConstructed reads it back from here and takes true when it is absent.
    action->GetArguments().SetMember(VQThemeNames::kPreview, VQRenderActionObject(preview));
    const VQString& path = action->GetTargetPath();
    if (path.GetLength() > 1 && path.Find(u'.', 1) >= 0) return;  // its parent actor makes it
    VQRenderActionMovieClipEx* stage = renderer->GetPresentationClip();
    if (!stage) return;
    // Theme code runs below, so a handle is held on the stage clip until the method ends.
    VQRenderActionObject holdStage(stage);
    const VQRenderMatrix& matrix = action->GetPlacement().GetMatrix();
    VQPoint scale;
    int32_t rx = 0, ry = 0;
    matrix.Decompose(scale, rx, ry);
    // The matrix is turned into the units a script expects: twips to pixels, 16.16 fixed point to
    // plain numbers, scale to percent. A tx of 1440 becomes 72.0, an rx of 65536 becomes 1.0 and a
    // scale.x of 32768 becomes 50.0. The order is the theme method's parameter order.
    const VQRenderActionObject arguments[10] = {
        VQRenderActionObject(action->GetSymbolName()),
        VQRenderActionObject(stage),
        VQRenderActionObject(action->GetActorId()),
        VQRenderActionObject(action->GetDepth()),
        VQRenderActionObject(double(matrix.tx) / 20.0),
        VQRenderActionObject(double(matrix.ty) / 20.0),
        VQRenderActionObject(double(rx) / 65536.0),
        VQRenderActionObject(double(scale.x) * 100.0 / 65536.0),
        VQRenderActionObject(double(scale.y) * 100.0 / 65536.0),
        VQRenderActionObject(action->GetInitialAlpha()),
    };
    VQPresentationStageCall(renderer, stage, VQString(VQThemeNames::kCreateActorInstance), arguments, 10, nullptr);
}

// A sound actor is created and given its theme call in one go, unlike an ordinary actor. The
// create call must therefore return a movie clip; with anything else the method stops there.
void VQPresentation::RunAddSound(VQPresentationRenderer* renderer, VQPresentationPointAction* action, bool preview) {
    if (!renderer || !action || IsActorExcluded(action->GetActorId())) return;
    VQRenderActionMovieClipEx* stage = renderer->GetPresentationClip();
    if (!stage) return;
    VQRenderActionObject holdStage(stage);
    const VQRenderMatrix& matrix = action->GetPlacement().GetMatrix();
    VQPoint scale;
    int32_t rx = 0, ry = 0;
    matrix.Decompose(scale, rx, ry);
    // The depth is counted down from 1048576, so a stored depth of 3 is passed as 1048573 and a
    // greater stored depth gives a smaller number. The remaining values are converted as in
    // RunAddActor.
    const VQRenderActionObject arguments[8] = {
        VQRenderActionObject(VQThemeNames::kSoundActorSymbol),
        VQRenderActionObject(action->GetActorId()),
        VQRenderActionObject(double(1048576) - double(action->GetDepth())),
        VQRenderActionObject(double(matrix.tx) / 20.0),
        VQRenderActionObject(double(matrix.ty) / 20.0),
        VQRenderActionObject(double(rx) / 65536.0),
        VQRenderActionObject(double(scale.x) * 100.0 / 65536.0),
        VQRenderActionObject(double(scale.y) * 100.0 / 65536.0),
    };
    VQRenderActionObject result;
    if (!VQPresentationStageCall(renderer, stage, VQString(VQThemeNames::kCreateSoundActorInstance), arguments, 8,
                                 &result))
        return;
    auto* clip = dynamic_cast<VQPlayerMovieClip*>(result.Dereference());
    if (!clip) return;
    VQRenderActionObject holdClip(clip);
    VQRenderActionObject child;
    // The label is optional: a theme whose sound clip has no such inner clip, or no text field in
    // it, still gets its sound action.
    if (clip->GetMember(VQThemeNames::kActor, child))
        if (auto* inner = dynamic_cast<VQPlayerMovieClip*>(child.Dereference())) {
            VQRenderActionObject field;
            if (inner->GetMember(VQThemeNames::kSoundName, field))
                if (auto* text = dynamic_cast<VQRenderActionTextField*>(field.Dereference()))
                    text->SetText(action->GetSymbolName());
        }
    // A show hides its sound actors; so do the pictures made for its audience.
    if (m_runFlags & (kRunPlaying | kRunAudiencePictures)) clip->SetProperty(7, VQRenderActionObject(false));
    // Comes last, when the label and visibility are set. For an empty target path RunThemeAction
    // does not use the clip above but looks it up on the stage by the sound name made from the
    // actor id, so the theme must have named it that way.
    RunThemeAction(renderer, action, preview);
}

// Finds the clip to call, by the target path or, with no path, by the name made from the actor id.
// An action that ends up with no clip is closed here, since nobody was called who could report it.
void VQPresentation::RunThemeAction(VQPresentationRenderer* renderer, VQPresentationPointAction* action, bool preview) {
    if (!renderer || !action || IsActorExcluded(action->GetActorId())) return;
    VQRenderActionMovieClipEx* stage = renderer->GetPresentationClip();
    VQRenderActionMovieClipEx* clip = nullptr;
    VQRenderActionObject holdStage(stage);
    bool reachedAnything = false;
    if (!action->GetTargetPath().IsEmpty()) {
        VQPlayerDisplayObject* reached = nullptr;
        clip = stage ? stage->FindChildClip(action->GetTargetPath(), &reached) : nullptr;
        reachedAnything = reached != nullptr;
        if (!clip && reached && stage) {
            // The outermost actor above what the path reached, when it is this action's.
            VQPlayerDisplayObject* outermost = nullptr;
            // The climb stops below the stage and keeps overwriting outermost, so a nested actor
            // gives way to the one around it. With stage, A, B and a text field nested in that
            // order, and A and B both marked as actors, A is chosen; it is used only if it is the
            // clip named for this action's actor.
            for (VQPlayerDisplayObject* at = reached; at && at != stage; at = at->GetParent()) {
                VQRenderActionObject marker;
                if (at->GetMember(VQThemeNames::kActor, marker)) outermost = at;
            }
            VQRenderActionObject named;
            if (outermost && stage->GetMember(VQPresentationPointAction::ActorClipName(action->GetActorId()).c_str(), named) &&
                named.Dereference() == outermost)
                clip = VQRenderActionMovieClipEx::From(outermost);
        }
    } else if (stage) {
        const VQString name = action->IsSoundAction()
                                  ? VQString::Formatted(VQThemeNames::kSoundActorNameFormat, action->GetActorId())
                                  : VQPresentationPointAction::ActorClipName(action->GetActorId());
        VQRenderActionObject named;
        if (stage->GetMember(name.c_str(), named)) clip = VQRenderActionMovieClipEx::From(&named);
    }
    if (!clip) {
        // Only a path that led to nothing is reported. An object that was reached but gave no clip
        // passes silently, and so does a run under kRunRenderingStrip.
        if (!action->GetTargetPath().IsEmpty() && !reachedAnything && !(m_runFlags & kRunRenderingStrip))
            ReportMissingElement(stage, action);
        // Started lets replay passes and predecessor walks move on; finished keeps
        // OnSequenceCallback from counting the action as pending.
        StageMark(action, kStageStarted | kStageFinished);
        return;
    }
    CallActorAction(renderer, clip, action, preview);
}

void VQPresentation::ReportMissingElement(VQRenderActionMovieClipEx* stage, const VQPresentationPointAction* action) {
    // The actor is named by its clip's symbol when the clip is on the stage.
    VQString element = action->IsSoundAction()
                           ? VQString::Formatted(VQThemeNames::kSoundActorNameFormat, action->GetActorId())
                           : VQPresentationPointAction::ActorClipName(action->GetActorId());
    VQRenderActionObject named;
    // The clip name made above remains the fallback when the clip is not on the stage or has no
    // symbol name.
    if (stage && stage->GetMember(element.c_str(), named)) {
        const VQString symbol = VQPresentationReports::SymbolNameOf(&named);
        if (!symbol.IsEmpty()) element = symbol;
    }
    VQPresentationReports::ElementNotFound(action->GetTargetPath(), element, action->GetActionName());
}

void VQPresentation::CallActorAction(VQPresentationRenderer* renderer, VQRenderActionMovieClipEx* clip,
                                     VQPresentationPointAction* action, bool preview) {
    if (!renderer || !clip || !action || IsActorExcluded(action->GetActorId())) return;
    VQRenderActionObject holdClip(clip);
    // The theme hands this arguments object back when it reports, and OnSequenceCallback matches
    // on its identity. Passing a new object with equal members would leave the report without an
    // owner.
    VQRenderActionObject arguments[2] = {action->GetArguments(), VQRenderActionObject(preview)};
    if (action->GetActionName() == VQString(VQThemeNames::kAddActor)) {
        VQRenderActionObject intervalId;
        // A negative id means no interval was started for this clip yet, and storing the new id
        // prevents a second one. An id of -1 lets setInterval run; if that returns 5, a further
        // call skips this block. A clip without the member starts no interval.
        if (clip->GetMember(VQThemeNames::kSequenceIntervalID, intervalId) && intervalId.ToNumber() < 0) {
            // setInterval(clip, "VQAddActorInterval", 1, arguments, preview).
            VQRenderActionObject setInterval;
            VQRenderActionObject* global = renderer->GetGlobalObject();
            if (global && global->GetMember(u"setInterval", setInterval)) {
                const VQRenderActionObject intervalArguments[5] = {
                    VQRenderActionObject(clip), VQRenderActionObject(VQThemeNames::kAddActorInterval),
                    VQRenderActionObject(1.0), arguments[0], arguments[1]};
                VQRenderActionObject id;
                if (CallFunctionWithArguments(setInterval, clip, intervalArguments, 5, &id) &&
                    id.Dereference()->IsNumber() && id.ToNumber() > 0) {
                    clip->SetMember(VQThemeNames::kSequenceIntervalID, id);
                    // Only an interval that was started will clear the waiting mark.
                    StageMark(action, kStageWaiting);
                }
            }
        }
    } else {
        VQPresentationStageCall(renderer, clip, action->GetActionName(), arguments, 2, nullptr);
    }
    // The theme may report during the call itself. OnSequenceCallback does not need the started
    // mark to match a report, so setting it afterwards loses nothing.
    StageMark(action, kStageStarted);
}

// Searches m_currentPoint alone, which is why ReplayPoint makes the replayed point current while
// it runs. A clip without a name, or one that no add action of that point names, is left as it is.
void VQPresentation::OnActorConstructed(VQPresentationRenderer* renderer, VQRenderActionMovieClipEx* clip) {
    if (!renderer || !clip || !m_currentPoint || clip->GetName().IsEmpty()) return;
    VQPresentationPointAction* action =
        m_currentPoint->FindActionByActorName(clip->GetName(), VQString(VQThemeNames::kAddActor));
    if (!action) return;
    VQRenderActionObject holdClip(clip);
    bool preview = true;
    VQRenderActionObject flag;
    if (action->GetArguments().GetMember(VQThemeNames::kPreview, flag)) preview = flag.ToBoolean();
    // The actor mark goes on before the theme call, because RunThemeAction recognises actors by it
    // when it climbs from a reached object.
    clip->SetMember(VQThemeNames::kActor, VQRenderActionObject(true), 0);
    clip->SetMember(VQThemeNames::kUniqueInstanceID, VQRenderActionObject(action->GetActorId()), 0);
    CallActorAction(renderer, clip, action, preview);
}

// Makes the delayed theme call first and lifts the waiting mark afterwards, so the actions that
// follow are not let through before the method has run. The action is found again by the two ids
// in its arguments, as the interval carries no pointer to it.
void VQPresentation::OnAddActorInterval(VQPresentationRenderer* renderer, VQRenderActionMovieClipEx* clip,
                                        const VQRenderActionObject& arguments, const VQRenderActionObject& preview) {
    if (!renderer || !clip || arguments.IsUndefined() || preview.IsUndefined()) return;
    VQRenderActionObject holdClip(clip);
    const VQRenderActionObject callArguments[2] = {arguments, preview};
    VQPresentationStageCall(renderer, clip, VQString(VQThemeNames::kAddActor), callArguments, 2, nullptr);
    VQRenderActionObject actionId, actorId;
    const VQRenderActionObject* object = arguments.Dereference();
    if (!m_currentPoint || !const_cast<VQRenderActionObject*>(object)->GetMember(VQThemeNames::kActionID, actionId) ||
        !const_cast<VQRenderActionObject*>(object)->GetMember(VQThemeNames::kActorInstanceID, actorId))
        return;
    const double actionNumber = actionId.ToNumber(), actorNumber = actorId.ToNumber();
    // Converting a double outside the int32 range is undefined, so such ids are turned away first.
    // 2147483647 passes and 2147483648 does not; the negated form also catches NaN, which fails
    // both comparisons.
    if (!(actionNumber >= -2147483648.0 && actionNumber < 2147483648.0) ||
        !(actorNumber >= -2147483648.0 && actorNumber < 2147483648.0))
        return;
    if (VQPresentationPointAction* action = m_currentPoint->FindAction(int32_t(actionNumber), int32_t(actorNumber)))
        action->SetStateFlags(action->GetStateFlags() & ~kStageWaiting);
}

// Returns true when there is nothing left to wait for. Take three actions, one reported now, one
// finished earlier and one started with no target path: pending is 1 and the answer is false. The
// report of the third brings pending to 0 and, outside a replay, finishes the point.
bool VQPresentation::OnSequenceCallback(VQPresentationRenderer* renderer, VQRenderActionObject* clip,
                                        const VQRenderActionObject& argument) {
    if (!renderer) return false;
    auto* reporting = clip ? dynamic_cast<VQPlayerMovieClip*>(clip->Dereference()) : nullptr;
    if (!reporting) {
        VQPresentationReports::InvalidActor(clip);
        return false;
    }
    if (argument.IsUndefined()) {
        VQPresentationReports::MissingVariables(reporting);
        return false;
    }
    // With no point in progress and no replay running, a report changes no marks and has nothing
    // to hold up.
    if (!(m_runFlags & (kRunPointInProgress | kRunTimeFrozen))) return true;
    VQRenderActionObject holdClip(reporting);
    const VQRenderActionObject* reported = argument.Dereference();
    VQRenderActionMovieClipEx* stage = renderer->GetPresentationClip();
    VQRenderActionObject holdStage(stage);
    int pending = 0;
    bool owned = false;
    for (VQPresentationPointAction* action : StageActionsOldestFirst(m_currentPoint)) {
        const uint32_t flags = action->GetStateFlags();
        if (action->GetArguments().Dereference() == reported && action->GetArguments().IsReference()) {
            owned = true;
            const VQString& name = action->GetActionName();
            VQPresentationReports::ActionReported(name, reporting, (flags & kStageFinished) != 0);
            // A repeated report is still announced above, but must not measure or remove the clip
            // a second time.
            if (flags & kStageFinished) continue;
            StageMark(action, kStageFinished);
            if (name == VQString(VQThemeNames::kAddActor)) {
                // The actor's rectangle is stored when its entrance is reported as finished, in
                // the coordinates of its parent, with the bounds brought up to date first.
                reporting->EnsureBounds();
                const VQRect bounds = reporting->GetParentRect();
                action->SetActorRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
            } else if (name == VQString(VQThemeNames::kRemoveActor) || name == VQString(VQThemeNames::kRemoveSound)) {
                // The clip may already be off the stage, so it is removed only while it has a
                // parent and is not marked as removed.
                if (reporting->GetParent() && !reporting->IsRemoved()) reporting->Remove(false, true);
            }
            continue;
        }
        if (flags & kStageFinished) continue;
        // A started action whose target clip can no longer be found is finished here, so that it
        // does not hold the point for ever. An unstarted action, or one with no path, counts as
        // outstanding.
        if ((flags & kStageStarted) && !action->GetTargetPath().IsEmpty()) {
            if (stage && stage->FindChildClip(action->GetTargetPath())) ++pending;
            else StageMark(action, kStageFinished);
        } else {
            ++pending;
        }
    }
    if (!owned && !(m_runFlags & kRunTimeFrozen)) VQPresentationReports::MismatchedVariables(reporting);
    if (pending > 0) return false;
    // During a replay the marks are collected but the point is not finished, since the replayed
    // point is only standing in as the current one.
    if (!(m_runFlags & kRunTimeFrozen)) {
        VQPresentationReports::SceneCompleted(m_currentPoint);
        FinishPoint(renderer);
    }
    return true;
}

// Rebuilds the stage from empty by replaying the earlier points that matter and, if replayCurrent
// is set, the current one. outRect receives the union of the areas touched by the reset, the
// replay and the last Tick.
void VQPresentation::ApplyCurrentPoint(VQPresentationRenderer* renderer, bool replayCurrent, VQRect* outRect) {
    if (!renderer) return;
    VQUndoRecordingSuspender quiet;
    // The reset draws the whole view at once (the actors it takes away included): that is
    // part of what this change of the stage touched.
    VQRect dirty = renderer->ResetStage();
    const bool wasPaused = renderer->IsPaused();
    // A paused renderer is resumed for the replay and paused again only after the last Tick.
    if (wasPaused) renderer->ResumePlayback();
    m_pointDoneTime = 0;
    // Read before the bit is cleared below, as the mute state is given back at the end on the
    // strength of it.
    const bool pointWasInProgress = (m_runFlags & kRunPointInProgress) != 0;
    // The frozen bit makes OnSequenceCallback go on marking actions while the in-progress bit is
    // off, without finishing a point.
    m_runFlags = (m_runFlags & ~kRunPointInProgress) | kRunTimeFrozen;
    if (m_currentPoint) {
        // Only the actors on the stage at the current point are replayed, so the way from
        // the head starts at the earliest scene one of them came on at: the scenes before
        // it run nothing of theirs. The owned previous links count down to it.
        VQPresentationState* filter = &m_currentPoint->GetState();
        const int32_t here = m_currentPoint->GetLineDepth();
        int32_t from = here;
        for (const VQPresentationElementState* element : filter->mElements)
            if (element->mEnteredAt >= 0) from = std::min(from, element->mEnteredAt);
        // At line depth 7 with actors that entered at 3 and 5, from is 3 and the path takes at
        // most four points, depths 6, 5, 4 and 3. If the stage is empty or its actors entered
        // here, from equals here and nothing earlier is replayed.
        std::vector<VQPresentationPlaybackPoint*> path;
        for (VQPresentationPlaybackPoint* p = m_currentPoint->GetPrevious();
             p && p->GetLineDepth() >= from && int32_t(path.size()) < here - from; p = p->GetPrevious())
            path.push_back(p);
        // The path was gathered newest first, so it is walked backwards. The filter was taken from
        // the current point beforehand, as ReplayPoint changes m_currentPoint while it runs.
        for (auto it = path.rbegin(); it != path.rend(); ++it) ReplayPoint(renderer, *it, &dirty, filter);
        // Without a filter, actions for actors that the point's state does not hold are run too.
        if (replayCurrent) ReplayPoint(renderer, m_currentPoint, &dirty, nullptr);
        if (m_runFlags & kRunShowRunning) BroadcastLivePacket(m_currentPoint->GetId());
    }
    m_runFlags &= ~kRunTimeFrozen;
    m_pointDoneTime = (m_runFlags & kRunShowRunning) ? GetShowTime(renderer) : 0;
    dirty.UnionWith(renderer->Tick(0, true));
    if (outRect) *outRect = dirty;
    if (wasPaused) renderer->PausePlayback(true);
    // The point cut short gives back the mute state saved for it (after the replay, which
    // a caller may have muted).
    if (pointWasInProgress) RestoreSavedMute(renderer);
}

// Runs the point's actions one after another in preview mode, letting the stage settle after each.
// With a filter, actions of actors it does not hold are marked started without being run.
void VQPresentation::ReplayPoint(VQPresentationRenderer* renderer, VQPresentationPlaybackPoint* point, VQRect* outRect,
                                 const VQPresentationState* filter) {
    if (!renderer || !point || !point->GetActions() || point->GetActions()->IsEmpty()) return;
    const std::vector<VQPresentationPointAction*> actions = StageActionsOldestFirst(point);
    if (filter && std::none_of(actions.begin(), actions.end(), [filter](const VQPresentationPointAction* action) {
            return filter->HoldsActor(action->GetActorId());
        })) {
        // Nothing here concerns the filter's actors: every action counts as done, and
        // the stage has nothing to settle.
        for (VQPresentationPointAction* action : actions) StageMark(action, kStageStarted);
        return;
    }
    // OnActorConstructed, OnAddActorInterval and OnSequenceCallback search m_currentPoint, so the
    // replayed point has to take its place while theme code runs.
    VQPresentationPlaybackPoint* saved = m_currentPoint;
    m_currentPoint = point;
    ResetPointActions(renderer, point, true);
    auto settle = [renderer, outRect]() {
        renderer->RunPendingCalls();
        const VQRect rect = renderer->Tick(0, false);
        if (outRect) outRect->UnionWith(rect);
    };
    // Each pass runs the first action not yet started; a pass that starts nothing new
    // (an action that stays unstarted, a predecessor that keeps waiting) ends the replay.
    for (size_t pass = 0; pass <= actions.size() + 1; ++pass) {
        bool progressed = false, allDone = true;
        for (VQPresentationPointAction* action : actions) {
            if (action->GetStateFlags() & kStageStarted) continue;
            // Marking the skipped action keeps RunAction from running it after all when it turns
            // up as an unstarted predecessor of a later action.
            if (filter && !filter->HoldsActor(action->GetActorId())) {
                StageMark(action, kStageStarted);
                continue;
            }
            allDone = false;
            const auto started = [&actions]() {
                size_t count = 0;
                for (VQPresentationPointAction* a : actions) count += (a->GetStateFlags() & kStageStarted) ? 1 : 0;
                return count;
            };
            // Started actions are counted over the whole point because RunAction may start a
            // predecessor instead of the action passed in; looking at that one action would miss
            // the progress.
            const size_t before = started();
            RunAction(renderer, action, true);
            // Calls queued by the first round's Tick get their turn in the second round, before
            // the next action is chosen.
            settle();
            settle();
            progressed = started() > before;
            break;
        }
        if (allDone || !progressed) break;
    }
    settle();
    // The early returns come before the swap, so this is the one place that has to put the current
    // point back.
    m_currentPoint = saved;
}

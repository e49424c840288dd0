// The theme document's change router. While an undo or a redo replays (and while the
// reactions it deferred are delivered) the router brings the windows in line with what
// the replay changed; outside a replay the commands have done that themselves, and the
// router reacts only to what no command covers (selection from the timeline, asset
// events, the end of a transaction).
#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQCAsset.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQNamedUndoObject.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/layout/VQPresentationLayoutContext.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "swf/core/VQRenderDictionary.h"

using R = VQDocumentReaction;

// RouteNormal hands a timeline code to the selection link unchanged, so the document's three
// constants must equal the link's. If either set is renumbered alone, the build stops here.
static_assert(VQAppThemeDoc::kTimelineActionChosen == VQSelectionLink::kActionChosen &&
              VQAppThemeDoc::kTimelineActorChosen == VQSelectionLink::kActorChosen &&
              VQAppThemeDoc::kTimelineDeleteActor == VQSelectionLink::kDeleteActor);
using Presentation = VQPresentation;
using Point = VQPresentationPoint;
using Action = VQPresentationPointAction;
using Transform = VQActionTransformData;
using Layout = VQPresentationLayout;
using Theme = VQCAssetTheme;

// Each reaction runs at most one branch of the document's own work. A kRendererReloaded that comes
// while no presentation is open matches no branch and is only passed on.
void VQAppThemeDoc::React(VQDocumentReaction reaction, VQChangeObject* sender, void* parameter) {
    // The stage and the timeline hang on the selection link, whatever the host shows.
    if (reaction == R::kClearStageSelection) m_selectionLink.ClearSelection();
    else if (reaction == R::kDropActorSelection) m_selectionLink.DropActorSelection(int32_t(intptr_t(parameter)));
    // So do the status bar's scene and act panes.
    else if (reaction == R::kUpdateStatusPanes) UpdateStatusPanes();
    else if (reaction == R::kUpdateCurrentScenePane) UpdateCurrentScenePane();
    else if (reaction == R::kUpdateCurrentActPane) UpdateCurrentActPane();
    // The theme's assets were taken again: a kept scene picture may show an old one.
    else if (reaction == R::kRendererReloaded && m_contents.presentation)
        m_contents.presentation->ForgetScenePictures();
    // The host gets every reaction, also those handled above, and gets it last: by then the
    // selection is already cleared, or the pane updated.
    m_host.React(reaction, sender, parameter);
}

// Queues one of the document's own codes with the document as receiver and no sender. It comes
// back through OnChange and ends in the last two cases of RouteReplay.
void VQAppThemeDoc::Defer(int code) {
    // Each is queued once per replay; the playback chain follows the previews.
    if (code == kDeferredPlaybackChain)
        VQQueueDeferredChange(this, nullptr, kDeferredPlaybackChain, nullptr, -1, kDeferredPreviews);
    else
        VQQueueDeferredChange(this, nullptr, code, nullptr);
}

// One of the two specific routers runs first, then the shared one. A kChangeCurrentPoint in a
// replay queues the previews, clears the selection, and then resets the zoom and updates the scene
// pane; outside a replay only the last two happen.
void VQAppThemeDoc::OnChange(VQChangeObject* sender, int code, void* parameter) {
    if (IsUndoOrRedoInProgress())
        RouteReplay(sender, code, parameter);
    else
        RouteNormal(sender, code, parameter);
    // Runs second because codes such as kChangeCurrentPoint have a case in RouteReplay too, and
    // the stage selection there has to go before the zoom is reset.
    RouteBoth(sender, code, parameter);
    // An act or a scene renamed (by its pane, the ribbon, an undo), and a rebuilt chain
    // that moved the current scene, show in the status panes whoever changed them.
    const bool renamed = code == VQNamedUndoObject::kPropertyName && sender &&
                         (VQDynamicCast<VQPresentationSection>(static_cast<VQObject*>(sender)) ||
                          VQDynamicCast<VQPresentationPoint>(static_cast<VQObject*>(sender)));
    // This calls the member directly and not through React, so the host receives no
    // kUpdateStatusPanes for it.
    if (renamed || code == Presentation::kChangeChainRebuilt) UpdateStatusPanes();
}

// Cheap reactions go out at once, costly ones through Defer. A replay that sends six changes of X
// and Y invalidates definition previews six times but renders the previews once, when the queued
// code is delivered.
void VQAppThemeDoc::RouteReplay(VQChangeObject* sender, int code, void* parameter) {
    const bool stage = m_host.HasStageEditor();
    switch (code) {
        // A renamed act and a renamed aspect each have a control of their own; a sender of any
        // other type, null included, falls to the playback states.
        case VQNamedUndoObject::kPropertyName:
            if (VQDynamicCast<VQPresentationSection>(static_cast<VQObject*>(sender)))
                React(R::kUpdateCurrentActPane, sender);
            else if (VQDynamicCast<VQPresentationAspect>(static_cast<VQObject*>(sender)))
                React(R::kUpdateDefaultAspectCombo, sender);
            else
                React(R::kRefreshPlaybackStates, sender);
            break;
        // The selection may point to an action that the replay takes away or makes again, so it is
        // cleared immediately, while the previews can wait for the end.
        case Presentation::kChangeCurrentPoint:
        case Presentation::kChangeCurrentPointAndAct:
        case Point::kChangeActions:
            Defer(kDeferredPreviews);
            React(R::kClearStageSelection);
            break;
        case Presentation::kChangeAspect:
            React(R::kUpdateStageSize);
            React(R::kUpdateDisplayAspectCombo);
            break;
        case Presentation::kChangeBackgroundColor:
            React(R::kApplyBackgroundColor);
            React(R::kUpdateBackgroundColorButton);
            break;
        case Presentation::kChangeLayoutAdded:
        case Presentation::kChangeCurrentLayout:
        case Presentation::kChangeLayoutRemoved:
            if (stage) React(R::kRecomputeStageLayout);
            break;
        // The actor is rendered and found again before the stage is refreshed; in the other order
        // the stage would show its old placement.
        case Action::kChangePosition:
        case Action::kChangePlacement:
        case Action::kChangeInitialAlpha:
            if (stage) {
                React(R::kRenderAndFindActor, sender);
                React(R::kRefreshStage);
            }
            break;
        // A null parameter leaves the controls alone, but the actor is still rendered again.
        case Action::kChangeVariable:
            if (stage && parameter) React(R::kRefreshActionControls, sender, parameter);
            if (stage) {
                React(R::kRenderAndFindActor, sender);
                React(R::kRefreshStage);
            }
            break;
        // Defer only queues the rendering, so the sender's definition previews are invalidated
        // before it starts, although that line stands second.
        case VQActionTextFieldData::kChangeTextFormat:
        case Transform::kChangeOpacity:
        case Transform::kChangeRotation:
        case Transform::kChangeScaleX:
        case Transform::kChangeScaleY:
        case Transform::kChangeX:
        case Transform::kChangeY:
        case Transform::kChangePivotX:
        case Transform::kChangePivotY:
            Defer(kDeferredPreviews);
            React(R::kInvalidateDefinitionPreviews, sender);
            break;
        case VQActionSoundData::kChangeEffectDuration:
        case Transform::kChangeDuration: React(R::kRefreshTimeline); break;
        // The set of scenes or layouts changed, so the playback chain is out of date as well as
        // the previews. Both wait, since one step can send many of these changes and the chain
        // needs the final set.
        case VQPresentationSection::kChangePointAdded:
        case VQPresentationSection::kChangePointRemoved:
        case Layout::kChangeChild:
        case Layout::kChangeLayoutAdded:
        case Layout::kChangeLayoutRemoved:
        case Layout::kChangeContextMap:
            Defer(kDeferredPreviews);
            Defer(kDeferredPlaybackChain);
            break;
        case VQPresentationLayoutContext::kChangePreviewCleared: Defer(kDeferredPreviews); break;
        case Theme::kChangeBackground: React(R::kUpdateThemeColorButton); break;
        case Theme::kChangeFrameRate: React(R::kRestartAnimationTimer); break;
        case Theme::kChangeAspectList:
        case Theme::kChangeDefaultAspectDeleted:
        case Theme::kChangeDefaultAspect:
        case Theme::kChangeAspectGroupEnd: React(R::kUpdateDefaultAspectCombo); break;
        case Theme::kChangeOperatingMode: React(R::kApplyFrameWorkspace); break;
        case VQCPresentation::kChangePrintLayout: React(R::kUpdatePrintLayoutGallery); break;
        case VQCPresentation::kChangeTakeAwayLayout: React(R::kUpdateTakeAwayLayoutGallery); break;
        // The stage editor and the presentation are tested on delivery, not when the code was
        // queued.
        case kDeferredPreviews:
            if (stage && m_contents.presentation) {
                React(R::kRenderPreviews);
                React(R::kRefreshStage);
            }
            break;
        // Needs no stage editor, unlike the previews. The model's chain is rebuilt first, so that
        // the host reacts to the new one.
        case kDeferredPlaybackChain:
            if (m_contents.presentation) {
                m_contents.presentation->RebuildPlaybackChain(nullptr, nullptr, false);
                React(R::kRebuildPlaybackChain);
            }
            break;
        default: break;
    }
}

// Codes without a case here are left to the command that caused them: a Transform::kChangeX
// outside a replay causes no reaction, while kChangeDuration still refreshes the timeline.
void VQAppThemeDoc::RouteNormal(VQChangeObject* sender, int code, void* parameter) {
    const bool stage = m_host.HasStageEditor();
    // False for a null sender or one that is no asset; the two VQAssetChange cases below then do
    // nothing.
    const bool asset = sender && VQDynamicCast<VQCAsset>(static_cast<VQObject*>(sender));
    switch (code) {
        // The new steps are tracked before the lists are refreshed. RouteReplay has no such case:
        // ReplaySteps moves the step numbers between the stacks itself and refreshes the lists
        // once, after its loop.
        case VQChangeTransactionEnded:
            TrackNewSteps();
            React(R::kRefreshUndoLists);
            break;
        case VQNamedUndoObject::kPropertyName: React(R::kRefreshPlaybackStates, sender); break;
        case Presentation::kChangeActorDepth:
            if (stage) {
                React(R::kRenderAndFindActor, sender, parameter);
                React(R::kRefreshStage);
            }
            break;
        case Presentation::kChangePlaybackStopped:
            if (stage) React(R::kRepaintStage);
            break;
        case VQActionSoundData::kChangeEffectDuration:
        case Transform::kChangeDuration: React(R::kRefreshTimeline); break;
        // The selection link learns of the choice before the host does. A null parameter means
        // that no action is chosen, and the reaction then clears the link's selection too.
        case kTimelineActionChosen:
            m_selectionLink.OnTimelineChange(code, parameter);
            React(parameter ? R::kSelectActionOnStage : R::kClearStageSelection, sender, parameter);
            break;
        case kTimelineActorChosen:
            m_selectionLink.OnTimelineChange(code, parameter);
            React(R::kSelectActorOnStage, sender, parameter);
            break;
        // The link is told before kDeleteActor goes to the host, so it hears of the deletion ahead
        // of the views.
        case kTimelineDeleteActor:
            m_selectionLink.OnTimelineChange(code, parameter);
            React(R::kDeleteActor, sender, parameter);
            break;
        case VQAssetChange::kPropertyObjectReplaced:
            if (asset) React(R::kBuildCustomActionCategory, sender);
            break;
        case VQAssetChange::kDropRibbonElement:
            if (asset) React(R::kForgetRibbonCategory, sender);
            break;
        case VQCAssetDesignElement::kChangeCustomActions: React(R::kRebuildActionsCategory, sender); break;
        case VQCAssetDesignElement::kChangeDropCustomCategory: React(R::kForgetRibbonCategory, sender); break;
        case VQRenderDictionary::kChangeImageSymbolAdded: React(R::kAdvanceImportProgress); break;
        default: break;
    }
}

// Runs after RouteReplay or RouteNormal for the same change, so a case here adds to theirs. For
// kChangeCurrentLayout in a replay, the stage layout is recomputed first and the zoom reset
// afterwards.
void VQAppThemeDoc::RouteBoth(VQChangeObject* sender, int code, void* parameter) {
    const bool stage = m_host.HasStageEditor();
    switch (code) {
        case Presentation::kChangeCurrentPoint:
            React(R::kResetZoom);
            React(R::kUpdateCurrentScenePane);
            break;
        // The act may have changed with the scene, so all the status panes are updated and not
        // just the scene's.
        case Presentation::kChangeCurrentPointAndAct:
            React(R::kResetZoom);
            React(R::kUpdateStatusPanes);
            break;
        case Presentation::kChangeLayoutAdded:
        case Presentation::kChangeCurrentLayout:
        case Presentation::kChangeLayoutRemoved:
            if (stage) {
                React(R::kResetZoom);
                React(R::kUpdateStatusPanes);
            }
            break;
        // The order matters: the actor leaves the selection, its previews are invalidated, and
        // only then are previews rendered and the stage refreshed. Rendering earlier could reuse
        // the old pictures. The parameter carries an integer, which React unpacks for the
        // selection link.
        case Presentation::kChangeActorFlag1:
            React(R::kDropActorSelection, sender, parameter);
            React(R::kInvalidateActorPreviews, sender, parameter);
            React(R::kRenderPreviews);
            React(R::kRefreshStage);
            break;
        case Presentation::kChangeActorFlag2: React(R::kDropActorSelection, sender, parameter); break;
        // With a null parameter there is no actor to look for, yet the stage is still refreshed
        // because the action is gone.
        case Point::kChangeActionRemoved:
            if (stage) {
                React(R::kResetZoom);
                if (parameter) React(R::kRenderAndFindActor, sender, parameter);
                React(R::kRefreshStage);
            }
            break;
        // Must be matched by the end code below: BeginAssetImport shows the progress display and
        // makes the views let go of the theme, and EndAssetImport undoes both.
        case VQAssetChange::kSourceUpdateBegin:
        case VQAssetChange::kSourceRemovalBegin: BeginAssetImport(); break;
        case VQAssetChange::kSourceUpdateEnd:
        case VQAssetChange::kSourceRemovalEnd:
            // The theme's sources changed under the presentation: repair it first.
            RelinkTheme();
            // Comes after RelinkTheme, which still writes to the progress display and may remove
            // actions whose assets are gone; the views take the theme back once that is done.
            EndAssetImport();
            break;
        default: break;
    }
}

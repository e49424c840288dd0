// The theme document's change router. While an undo or a redo replays (and while the
// reactions it deferred are delivered) the router brings the windows in line with what
// the replay changed; outside a replay the commands have done that themselves, and the
// router reacts only to what no command covers (selection from the timeline, asset
// events, the end of a transaction).
#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQCAsset.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/section/VQPresentationSection.h"
#include "studio/document/document/VQAppThemeDoc.h"

using R = VQDocumentReaction;

void VQAppThemeDoc::React(VQDocumentReaction reaction, VQChangeObject* sender, void* parameter) {
    m_host.React(reaction, sender, parameter);
}

void VQAppThemeDoc::Defer(int code) {
    // Each is queued once per replay; the playback chain follows the previews.
    if (code == kDeferredPlaybackChain)
        VQQueueDeferredChange(this, nullptr, kDeferredPlaybackChain, nullptr, -1, kDeferredPreviews);
    else
        VQQueueDeferredChange(this, nullptr, code, nullptr);
}

void VQAppThemeDoc::OnChange(VQChangeObject* sender, int code, void* parameter) {
    if (IsUndoOrRedoInProgress())
        RouteReplay(sender, code, parameter);
    else
        RouteNormal(sender, code, parameter);
    RouteBoth(sender, code, parameter);
}

void VQAppThemeDoc::RouteReplay(VQChangeObject* sender, int code, void* parameter) {
    const bool stage = m_host.HasStageEditor();
    switch (code) {
        case 100:
            if (VQDynamicCast<VQPresentationSection>(static_cast<VQObject*>(sender)))
                React(R::kUpdateCurrentActPane, sender);
            else if (VQDynamicCast<VQPresentationAspect>(static_cast<VQObject*>(sender)))
                React(R::kUpdateDefaultAspectCombo, sender);
            else
                React(R::kRefreshPlaybackStates, sender);
            break;
        case 5000:
        case 5003:
        case 5100:
            Defer(kDeferredPreviews);
            React(R::kClearStageSelection);
            break;
        case 5006:
            React(R::kUpdateStageSize);
            React(R::kUpdateDisplayAspectCombo);
            break;
        case 5007:
            React(R::kApplyBackgroundColor);
            React(R::kUpdateBackgroundColorButton);
            break;
        case 5008:
        case 5009:
        case 5010:
            if (stage) React(R::kRecomputeStageLayout);
            break;
        case 5201:
        case 5208:
        case 5209:
            if (stage) {
                React(R::kRenderAndFindActor, sender);
                React(R::kRefreshStage);
            }
            break;
        case 5207:
            if (stage && parameter) React(R::kRefreshActionControls, sender, parameter);
            if (stage) {
                React(R::kRenderAndFindActor, sender);
                React(R::kRefreshStage);
            }
            break;
        case 5700:
        case 6300: case 6301: case 6302: case 6303: case 6304: case 6305: case 6306: case 6307:
            Defer(kDeferredPreviews);
            React(R::kInvalidateDefinitionPreviews, sender);
            break;
        case 6104:
        case 6308: React(R::kRefreshTimeline); break;
        case 6401: case 6402: case 6601: case 6603: case 6604: case 6605:
            Defer(kDeferredPreviews);
            Defer(kDeferredPlaybackChain);
            break;
        case 6702: Defer(kDeferredPreviews); break;
        case 7150: React(R::kUpdateThemeColorButton); break;
        case 7151: React(R::kRestartAnimationTimer); break;
        case 7152: case 7153: case 7154: case 7155: React(R::kUpdateDefaultAspectCombo); break;
        case 7156: React(R::kApplyFrameWorkspace); break;
        case 7501: React(R::kUpdatePrintLayoutGallery); break;
        case 7502: React(R::kUpdateTakeAwayLayoutGallery); break;
        case kDeferredPreviews:
            if (stage && m_contents.presentation) {
                React(R::kRenderPreviews);
                React(R::kRefreshStage);
            }
            break;
        case kDeferredPlaybackChain:
            if (m_contents.presentation) {
                m_contents.presentation->RebuildPlaybackChain(nullptr, nullptr, false);
                React(R::kRebuildPlaybackChain);
            }
            break;
        default: break;
    }
}

void VQAppThemeDoc::RouteNormal(VQChangeObject* sender, int code, void* parameter) {
    const bool stage = m_host.HasStageEditor();
    const bool asset = sender && VQDynamicCast<VQCAsset>(static_cast<VQObject*>(sender));
    switch (code) {
        case 93:
            TrackNewSteps();
            React(R::kRefreshUndoLists);
            break;
        case 100: React(R::kRefreshPlaybackStates, sender); break;
        case 5011:
            if (stage) {
                React(R::kRenderAndFindActor, sender, parameter);
                React(R::kRefreshStage);
            }
            break;
        case 5099:
            if (stage) React(R::kRepaintStage);
            break;
        case 6104:
        case 6308: React(R::kRefreshTimeline); break;
        case 7000: React(parameter ? R::kSelectActionOnStage : R::kClearStageSelection, sender, parameter); break;
        case 7001: React(R::kSelectActorOnStage, sender, parameter); break;
        case 7002: React(R::kDeleteActor, sender, parameter); break;
        case 7204:
            if (asset) React(R::kBuildCustomActionCategory, sender);
            break;
        case VQAssetChange::kDropRibbonElement:
            if (asset) React(R::kForgetRibbonCategory, sender);
            break;
        case 7400: React(R::kRemoveCustomActionCategory, sender); break;
        case 7401: React(R::kForgetRibbonCategory, sender); break;
        case 10200: React(R::kAdvanceImportProgress); break;
        default: break;
    }
}

void VQAppThemeDoc::RouteBoth(VQChangeObject* sender, int code, void* parameter) {
    const bool stage = m_host.HasStageEditor();
    switch (code) {
        case 5000:
            React(R::kResetZoom);
            React(R::kUpdateCurrentScenePane);
            break;
        case 5003:
            React(R::kResetZoom);
            React(R::kUpdateStatusPanes);
            break;
        case 5008:
        case 5009:
        case 5010:
            if (stage) {
                React(R::kResetZoom);
                React(R::kUpdateStatusPanes);
            }
            break;
        case 5015:
            React(R::kDropActorSelection, sender, parameter);
            React(R::kInvalidateActorPreviews, sender, parameter);
            React(R::kRenderPreviews);
            React(R::kRefreshStage);
            break;
        case 5016: React(R::kDropActorSelection, sender, parameter); break;
        case 5103:
            if (stage) {
                React(R::kResetZoom);
                if (parameter) React(R::kRenderAndFindActor, sender, parameter);
                React(R::kRefreshStage);
            }
            break;
        case 7101:
        case 7103: React(R::kBeginAssetImport, sender, parameter); break;
        case 7102:
        case 7104: React(R::kEndAssetImport, sender, parameter); break;
        default: break;
    }
}

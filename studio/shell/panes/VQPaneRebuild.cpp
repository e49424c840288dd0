/*
 * Maps a change's sender and code to the one action a pane takes. The functions keep no state, and
 * each pane reads the codes its own way: 5009 from the presentation refreshes the scene strip's
 * section but makes the act list reselect.
 */
#include "studio/shell/panes/VQPaneRebuild.h"

namespace {
bool IsListEdit(int32_t code) { return code >= 700 && code <= 707; }
}  // namespace

VQPaneAction VQThumbnailPaletteAction(VQPaneSender sender, int32_t code) {
    // The child list is settled here, so the codes below count only from other senders.
    if (sender == VQPaneSender::kChildList) return IsListEdit(code) ? VQPaneAction::kRecountAndRebuild : VQPaneAction::kNothing;
    if (code == 7102 || code == 7154) return VQPaneAction::kRebuild;
    return VQPaneAction::kNothing;
}

VQPaneAction VQGalleryTabsAction(VQPaneSender sender, int32_t code, int32_t childCount, bool categoryHasPage) {
    if (sender == VQPaneSender::kChildList) return IsListEdit(code) ? VQPaneAction::kRebuild : VQPaneAction::kNothing;
    // A count of 1 with a page already there, or of 2 and more, leaves the tabs alone.
    if (sender == VQPaneSender::kAsset && code == 7203 && (childCount == 0 || (childCount == 1 && !categoryHasPage)))
        return VQPaneAction::kRebuild;
    return VQPaneAction::kNothing;
}

VQPaneAction VQSceneStripAction(VQPaneSender sender, int32_t code) {
    // Tested before the presentation check, which turns away every other sender.
    if (sender == VQPaneSender::kLayout && (code == 6605 || code == 6608 || code == 6609))
        return VQPaneAction::kRecountAndRebuild;
    if (sender != VQPaneSender::kPresentation) return VQPaneAction::kNothing;
    switch (code) {
        case 5000: return VQPaneAction::kMoveHighlight;
        case 5006: return VQPaneAction::kRebuild;
        case 5009: return VQPaneAction::kRefreshSection;
        default: return VQPaneAction::kNothing;
    }
}

VQPaneAction VQActListAction(VQPaneSender sender, int32_t code) {
    if (sender != VQPaneSender::kPresentation) return VQPaneAction::kNothing;
    switch (code) {
        case 5002:
        case 5004: return VQPaneAction::kRecountAndRebuild;
        case 5003:
        case 5009: return VQPaneAction::kReselect;
        case 5005: return VQPaneAction::kRelayout;
        default: return VQPaneAction::kNothing;
    }
}

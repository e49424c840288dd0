/*
 * Tracks the act that holds the presentation's current scene and turns its points into a list of
 * scenes with timing, print and delete states. Change notices enter at OnChange, which either
 * moves the highlight or asks for a rebuild; asks collect in m_rebuild until the host's posted
 * call comes back through RunRequestedRebuild. Commands look the scene up by index, check the
 * state the window shows, and then write inside an undo transaction. The held layout can lag
 * behind the presentation's current one, so index lookups go through m_layout and its null check.
 */
#include "studio/shell/panes/VQSceneStrip.h"

#include "foundation/undo/VQUndoManager.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/layout/VQPresentationLayoutContext.h"
#include "presentation/section/VQPresentationPoint.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/panes/VQPaneHold.h"
#include "studio/shell/panes/VQPaneRebuild.h"
#include "studio/shell/panes/VQPaneStrings.h"
#include "studio/shell/panes/VQPauseTime.h"

namespace {
constexpr uint32_t kPlayingFlags = 0x8 | 0x10;
// The texts of the timing commands' undo steps.
constexpr uint32_t kAutoPlayText = 12311, kStopText = 12310, kPauseText = 12312;
constexpr int32_t kDefaultPause = 1000;
}  // namespace

// Releasing through SetPresentation also ends in a ScenesChanged call on the host, so a host that
// was passed in must still be alive when the strip is destroyed.
VQSceneStrip::~VQSceneStrip() { SetPresentation(nullptr); }

void VQSceneStrip::HoldLayout(VQPresentationLayout* layout) { VQPaneHold(m_layout, layout, this); }

// The old act is let go before its presentation, and the new act can only be asked for once the
// new presentation is held. Null clears both and still tells the host, which then finds a scene
// count of 0.
void VQSceneStrip::SetPresentation(VQPresentation* presentation) {
    HoldLayout(nullptr);
    VQPaneHold(m_presentation, presentation, this);
    if (m_presentation) HoldLayout(m_presentation->GetCurrentLayout());
    ScenesChanged();
}

// Rebuilds at once even when the act is the same, unlike the kRefreshSection change in OnChange,
// which holds the new act but leaves the rebuild to the posted call.
bool VQSceneStrip::RefreshSection() {
    if (!m_presentation) return false;
    VQPresentationLayout* current = m_presentation->GetCurrentLayout();
    if (current != m_layout) HoldLayout(current);
    ScenesChanged();
    return true;
}

void VQSceneStrip::ScenesChanged() {
    // Done now: a build still posted has nothing left to do.
    m_rebuild.Take();
    if (m_host) m_host->ScenesChanged();
}

void VQSceneStrip::RequestRebuild() {
    // Request comes first in the condition so that the ask is recorded even without a host; it
    // then stays pending until RunRequestedRebuild or ScenesChanged takes it.
    if (m_rebuild.Request() && m_host) m_host->PostRebuild();
}

// A posted call can arrive after a direct ScenesChanged has already taken the request; it then
// finds nothing pending and does no second build.
bool VQSceneStrip::RunRequestedRebuild() {
    if (!m_rebuild.IsPending()) return false;
    ScenesChanged();
    return true;
}

int32_t VQSceneStrip::GetSceneCount() const { return m_layout ? m_layout->GetPointCount() : 0; }

// A stale or negative index, or no act at all, gives null, and the command methods rely on this as
// their only range check.
VQPresentationPoint* VQSceneStrip::GetScene(int32_t index) const {
    return m_layout && index >= 0 && index < GetSceneCount() ? m_layout->GetPointByIndex(index) : nullptr;
}

int32_t VQSceneStrip::GetCurrentIndex() const {
    // Between a change of act and the rebuild the held layout may not be the current one; an index
    // into it would highlight a wrong scene, so -1 is answered.
    if (!m_presentation || !m_layout || m_presentation->GetCurrentLayout() != m_layout) return -1;
    return m_layout->GetPointIndex(m_presentation->GetCurrentPoint());
}

bool VQSceneStrip::IsPlaying() const { return m_presentation && (m_presentation->GetRunFlags() & kPlayingFlags); }

// The delay alone encodes the timing: 0 is auto-play, -1 is stop and other values are a pause. A
// scene with delay 2500 therefore has only kPause checked. The check mark is reported even when
// the command is disabled.
VQSceneStrip::CommandState VQSceneStrip::GetTimingState(int32_t index, Timing timing) const {
    const VQPresentationPoint* scene = GetScene(index);
    if (!scene) return {};
    const int32_t delay = scene->GetAutoPlayDelay();
    const bool ownPoint = index == 0;
    switch (timing) {
        case Timing::kAutoPlay: return {!IsPlaying(), delay == 0};
        case Timing::kStop: return {!IsPlaying() && !ownPoint, delay == -1};
        case Timing::kPause: return {!IsPlaying() && !ownPoint, delay != 0 && delay != -1};
    }
    return {};
}

bool VQSceneStrip::SetDelay(int32_t index, int32_t delay, uint32_t descriptionId) {
    VQPresentationPoint* scene = GetScene(index);
    // Leaving before the transaction opens keeps an unchanged delay from adding an undo step.
    if (!scene || scene->GetAutoPlayDelay() == delay) return false;
    VQUndoTransaction transaction(VQPaneString(descriptionId).c_str());
    scene->SetAutoPlayDelay(delay);
    return true;
}

// The state is asked again here, so a choice made from an outdated toolbar does nothing once a
// show runs. Choosing pause for a scene that already waits 2500 sets it back to kDefaultPause.
bool VQSceneStrip::SetTiming(int32_t index, Timing timing) {
    if (!GetTimingState(index, timing).enabled) return false;
    switch (timing) {
        case Timing::kAutoPlay: return SetDelay(index, 0, kAutoPlayText);
        case Timing::kStop: return SetDelay(index, -1, kStopText);
        case Timing::kPause: return SetDelay(index, kDefaultPause, kPauseText);
    }
    return false;
}

VQSceneStrip::CommandState VQSceneStrip::GetCommandState(int32_t index, uint32_t command) const {
    VQPresentationPoint* scene = GetScene(index);
    if (!scene) return {};
    switch (command) {
    case VQSceneStripCommands::kAddScene: return {!IsPlaying(), false};
    case VQSceneStripCommands::kDeleteScene:
        // Neither the act's own point nor a point that is an act can be deleted here.
        return {!IsPlaying() && index != 0 && !dynamic_cast<VQPresentationLayout*>(scene), false};
    case VQSceneStripCommands::kPrintScene: {
        // m_layout needs no check of its own: GetScene gives a scene only when a layout is held.
        const VQPresentationLayoutContext* context = m_layout->FindContext(scene);
        return {!IsPlaying() && context, context && context->IsPrinted()};
    }
    case VQSceneStripCommands::kAutoPlayTiming: return GetTimingState(index, Timing::kAutoPlay);
    case VQSceneStripCommands::kStopTiming: return GetTimingState(index, Timing::kStop);
    case VQSceneStripCommands::kPauseTiming: return GetTimingState(index, Timing::kPause);
    default: return {};
    }
}

bool VQSceneStrip::TogglePrint(int32_t index) {
    if (!GetCommandState(index, VQSceneStripCommands::kPrintScene).enabled) return false;
    VQUndoTransaction transaction(VQPaneString(VQPaneText::kTogglePrintScene).c_str());
    // The enabled state above already proved that the layout, the scene and its context exist,
    // which is why this chain is followed without checks.
    m_layout->FindContext(GetScene(index))->ToggleFlag();
    return true;
}

std::optional<std::string> VQSceneStrip::GetPauseText(int32_t index) const {
    const VQPresentationPoint* scene = GetScene(index);
    if (!scene) return std::nullopt;
    const int32_t delay = scene->GetAutoPlayDelay();
    if (delay == 0 || delay == -1) return std::nullopt;
    return VQFormatPauseTime(delay);
}

VQSceneStrip::PauseResult VQSceneStrip::CommitPause(int32_t index, const std::string& text, std::string& message) {
    message.clear();
    VQPresentationPoint* scene = GetScene(index);
    if (!scene) return PauseResult::kUnchanged;
    const std::optional<int32_t> delay = VQParsePauseTime(text);
    if (!delay) {
        message = kPauseRangeMessage;
        return PauseResult::kRefused;
    }
    // SetDelay answers false for the delay already stored, so retyping the same time counts as
    // unchanged and not as refused.
    return SetDelay(index, *delay, VQPaneText::kChangePauseTime) ? PauseResult::kStored : PauseResult::kUnchanged;
}

void VQSceneStrip::OnChange(VQChangeObject* sender, int code, void* /*parameter*/) {
    // Only the strip's own queued notice comes without a sender; requiring that keeps an object's
    // change with the same code number from being taken for it.
    if (code == kDeferredRebuild && !sender) {
        ScenesChanged();
        return;
    }
    if (!m_presentation) return;
    VQPaneSender kind = VQPaneSender::kOther;
    // Both sides are compared as VQChangeObject pointers, since the sender arrives as that base.
    if (sender == static_cast<VQChangeObject*>(m_presentation)) kind = VQPaneSender::kPresentation;
    else if (m_layout && sender == static_cast<VQChangeObject*>(m_layout)) kind = VQPaneSender::kLayout;
    switch (VQSceneStripAction(kind, code)) {
        case VQPaneAction::kRecountAndRebuild:
            // Changes replayed by an undo or redo join one rebuild after the replay.
            if (IsUndoOrRedoInProgress() && VQQueueDeferredChange(this, nullptr, kDeferredRebuild, nullptr, 8000)) return;
            // Reached outside a replay, and also when the deferred change could not be queued, so
            // the rebuild is not lost.
            RequestRebuild();
            break;
        case VQPaneAction::kRebuild: RequestRebuild(); break;
        case VQPaneAction::kMoveHighlight:
            if (m_host) m_host->CurrentChanged();
            break;
        case VQPaneAction::kRefreshSection:
            // Another act: held at once, its scenes laid out with the operation's build.
            if (m_presentation->GetCurrentLayout() != m_layout) HoldLayout(m_presentation->GetCurrentLayout());
            RequestRebuild();
            break;
        default: break;
    }
}

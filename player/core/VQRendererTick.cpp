// Frame clocks and the tick.

#include <algorithm>
#include <cstdint>

#include "player/core/VQPlayerFrameClock.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "script/builtins/VQRenderActionSelection.h"
#include "script/exec/VQActionEngine.h"
#include "swf/timeline/VQRenderSpriteDef.h"

void VQPlayerFrameClock::Release() {
    if (--m_references > 0) return;
    m_references = 0;
    m_player->ReleaseFrameClock(this);
}

VQPlayerFrameClock* VQRenderer::GetFrameClock(int32_t rate) {
    for (auto& clock : m_clocks)
        if (clock->GetRate() == rate) return clock.get();
    m_clocks.push_back(std::make_unique<VQPlayerFrameClock>(this, rate, m_currentTime));
    return m_clocks.back().get();
}

void VQRenderer::ReleaseFrameClock(VQPlayerFrameClock* clock) {
    if (!clock || clock->GetReferences() > 0) return;
    auto it = std::find_if(m_clocks.begin(), m_clocks.end(), [clock](const auto& c) { return c.get() == clock; });
    if (it != m_clocks.end()) m_clocks.erase(it);
}

bool VQRenderer::CheckFrameClocks() {
    bool due = false;
    const int64_t now = m_currentTime;
    for (auto& clock : m_clocks) {
        const int64_t period = clock->GetPeriod();
        if (now <= 0 || now >= clock->GetDue()) {
            clock->SetReady(true);
            // Aligned to whole periods, so a late tick does not shift later frames.
            clock->SetDue((now / period + 1) * period);
            due = true;
        } else {
            clock->SetReady(false);
        }
    }
    // A clip whose sound is ahead of it catches up even between its clock's frames.
    if (!due && !IsPaused() && m_mixer && m_mixer->IsAnyClipBehindStream()) due = true;
    return due;
}

int64_t VQRenderer::GetNextDueTime() const {
    // Worked out in the player's time, as Tick decides whether it has anything to do.
    const int64_t now = m_currentTime;
    if ((m_stateFlags & kRenderAtOnce) || !m_dirtyUnion.IsEmpty() || !m_loadQueue.empty()) return now + m_timeBase;
    int64_t due = INT64_MAX;
    if (VQRenderActionSelection* selection = GetSelectionObject(); selection && selection->GetFocusedObject())
        due = m_caretDue;
    if (!IsPaused()) {
        if (m_mixer && m_mixer->IsAnyClipBehindStream()) return now + m_timeBase;
        for (const auto& clock : m_clocks) due = std::min(due, clock->GetDue());
        // A time-driven interval runs once the clock is past its time.
        for (const auto& [id, entry] : GetIntervals())
            if (!entry->m_cleared && !entry->GetFrameClock()) due = std::min(due, entry->m_dueTime + 1);
    }
    return due == INT64_MAX ? due : std::max(due, now) + m_timeBase;
}

VQRect VQRenderer::Tick(int64_t time, bool render) {
    VQRect out;
    m_currentTime = time - m_timeBase;
    VQRenderActionObject holdBase(m_baseMovie);
    bool caretWantsRedraw = false;
    if (m_currentTime >= m_caretDue) {
        if (VQRenderActionSelection* selection = GetSelectionObject()) caretWantsRedraw = selection->ToggleCaret();
        m_caretDue = m_currentTime + 500;
    }
    const bool paused = IsPaused();
    // Finished sounds run their completion callbacks here, on the player's thread.
    if (!paused && m_mixer) m_mixer->RetireFinishedChannels();
    bool frameDue = false;
    if (paused && time != 0) {
        if (!caretWantsRedraw && !(m_stateFlags & kRenderAtOnce)) {
            PurgeClearedIntervals();
            return out;
        }
    } else {
        frameDue = CheckFrameClocks();
        // A level 0 without frames stands still (nothing runs), but an empty level 0 is
        // no reason to freeze the rest: intervals, pending calls, loads and the drawing of
        // what scripts made go on.
        if (!frameDue && !caretWantsRedraw && m_dirtyUnion.IsEmpty() && m_loadQueue.empty() &&
            !HasDueIntervals())
            return out;
    }
    m_mainRasterizer.Reset();
    ++m_renderPass;
    // What input events removed since the last tick goes before the frame advances
    // (unless a queued call still waits to see it).
    if (m_pendingCalls.IsEmpty()) EmptyRemovedInstances();
    // Frame steps, newest level first, then the intervals bound to frames and the
    // queued scripts.
    {
        ConstructionBatch batch(this);
        m_levels->ForEachNewestFirst([](VQPlayerDisplayObject& level) { level.OnEnterFrame(); });
    }
    RunDueIntervals(true);
    RunPendingCalls();
    // Rollovers follow content that moved under a still pointer.
    if (frameDue && m_lastMouse.valid) {
        ReplayMouse();
        RunPendingCalls();
    }
    EmptyRemovedInstances();
    if (render) {
        const VQRect device = RenderInvalidRect();
        if (!device.IsEmpty()) {
            m_mainRasterizer.Render();
            out = VQRect(device.left / m_factor, device.top / m_factor, device.right / m_factor,
                         device.bottom / m_factor);
            m_stateFlags |= kFrameRendered;
        }
    }
    for (auto& clock : m_clocks) clock->SetReady(false);
    if (frameDue) ProcessLoadQueue();
    if (!paused && (m_timeIntervalsAtClipPass || GetNextIntervalId() != m_nextIntervalIdAtClipPass))
        RunDueIntervals(false);
    // What the loads and the timers queued (the unload handlers of the clips they removed
    // or emptied) runs in this tick, not after the next frame, and what they removed goes
    // as the tick ends.
    RunPendingCalls();
    EmptyRemovedInstances();
    PurgeClearedIntervals();
    m_stateFlags &= ~kRenderAtOnce;
    VQActionEngine::Get().SafePoint();
    return out;
}

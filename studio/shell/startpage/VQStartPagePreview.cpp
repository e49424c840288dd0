/*
 * Plays an entry's preview by joining the page's record of the playing entry with a playback view
 * that draws it. Play reads the file, marks the entry on the page and then starts the view; a
 * failure on the way undoes all of it through Stop. A stop that begins on the page arrives at
 * CloseShow through the callback set in the constructor.
 */
#include "studio/shell/startpage/VQStartPagePreview.h"

#include <utility>

#include "studio/shell/startpage/VQRecentFilePreview.h"
#include "studio/shell/startpage/VQStartPage.h"

VQStartPagePreview::VQStartPagePreview(VQStartPage& page, const VQTimerClock& clock, Timer timer,
                                       std::function<void()> repaint)
    : m_page(page), m_timer(std::move(timer)), m_repaint(std::move(repaint)), m_view(*this, clock) {
    m_page.SetPreviewStopped([this] { CloseShow(); });
}

VQStartPagePreview::~VQStartPagePreview() {
    // The callback holds this, so it must be gone before the object is.
    m_page.SetPreviewStopped(nullptr);
    m_view.Close();
}

bool VQStartPagePreview::Play(size_t index) {
    Stop();
    const auto& entries = m_page.GetEntries();
    if (index >= entries.size() || !entries[index].CanOpen()) return false;
    VQViewerFile content;
    if (VQRecentFilePreview::Read(entries[index].path, content) != VQRecentFilePreview::Status::ok) return false;
    m_content = std::move(content);
    if (!m_page.StartPreview(index) || !m_view.Play(m_content, std::string())) {
        Stop();
        return false;
    }
    m_view.OnSize(kWidth, kHeight);
    return true;
}

void VQStartPagePreview::Stop() {
    m_page.StopPreview();
    CloseShow();
}

// The page is marked before the view starts, so its index counts only while the view plays.
int32_t VQStartPagePreview::GetPlayingEntry() const { return IsPlaying() ? m_page.GetPlayingPreview() : -1; }

void VQStartPagePreview::CloseShow() {
    // Asked before Close ends the show. Stop can come here twice, through the page's callback and
    // directly; the direct call also clears content loaded for an entry the page then refused.
    const bool wasPlaying = m_view.IsPlaying();
    m_view.Close();
    m_content.Clear();
    // The snapshot comes back.
    if (wasPlaying && m_repaint) m_repaint();
}

bool VQStartPagePreview::CopyPixels(uint8_t* rgb, size_t stride) const {
    return IsPlaying() && m_view.CopyPixels(VQRect(0, 0, kWidth, kHeight), rgb, stride);
}

void VQStartPagePreview::Repaint(const VQRect&) {
    if (m_view.IsPlaying() && m_repaint) m_repaint();
}

void VQStartPagePreview::GetClientSize(int32_t& width, int32_t& height) const {
    width = kWidth;
    height = kHeight;
}

void VQStartPagePreview::StartFrameTimer(uint32_t periodMs) {
    if (m_timer.start) m_timer.start(periodMs);
}

void VQStartPagePreview::StopFrameTimer() {
    if (m_timer.stop) m_timer.stop();
}

void VQStartPagePreview::SetNextTick(int64_t dueMs) {
    if (m_timer.setNextTick) m_timer.setNextTick(dueMs);
}

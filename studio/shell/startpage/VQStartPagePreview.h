#pragma once
// The preview presentation a recent document carries, played in place of its snapshot on
// the start page. It plays through the players' own playback view at the snapshot's size;
// the window side gives it a frame timer and repaints the page when it drew something.
//
// One preview plays in the whole program: the page keeps which entry it is, and any stop
// the page makes (another preview started, the page refreshed) stops the show here too.

#include <cstdint>
#include <functional>

#include "players/view/VQPlaybackView.h"
#include "players/viewer/VQViewerFile.h"
#include "studio/shell/startpage/VQRecentFileEntry.h"

class VQStartPage;

class VQStartPagePreview : private VQPlaybackViewHost {
public:
    static constexpr int32_t kWidth = VQRecentFileEntry::kSnapshotWidth;
    static constexpr int32_t kHeight = VQRecentFileEntry::kSnapshotHeight;

    // The frame timer the window runs for the show: its ticks reach OnTick.
    struct Timer {
        std::function<void(uint32_t periodMs)> start;
        std::function<void()> stop;
        // The next tick at this time of the clock (ms).
        std::function<void(int64_t dueMs)> setNextTick;
    };

    // repaint: the preview's picture changed and the page wants drawing again.
    VQStartPagePreview(VQStartPage& page, const VQTimerClock& clock, Timer timer, std::function<void()> repaint);
    ~VQStartPagePreview() override;
    VQStartPagePreview(const VQStartPagePreview&) = delete;
    VQStartPagePreview& operator=(const VQStartPagePreview&) = delete;

    // Stops the preview that plays, then plays entry index's. False (nothing plays, the
    // snapshot stays) for no such entry, one that cannot open, or a preview that cannot
    // be read.
    bool Play(size_t index);
    void Stop();
    bool IsPlaying() const { return m_view.IsPlaying(); }
    // The entry whose preview plays; -1 when none does.
    int32_t GetPlayingEntry() const;

    void OnTick() { m_view.OnTick(); }
    // The picture, kWidth x kHeight, as 24-bit RGB rows stride bytes apart; false when
    // nothing plays.
    bool CopyPixels(uint8_t* rgb, size_t stride) const;

private:
    void CloseShow();

    // The show's host: a fixed picture in the page, never full screen, no exit.
    void Repaint(const VQRect& pixels) override;
    void SetCursorShape(VQCursorShape) override {}
    bool IsFullScreen() const override { return false; }
    void SetFullScreen(bool) override {}
    void FitClientSize(int32_t, int32_t) override {}
    void GetClientSize(int32_t& width, int32_t& height) const override;
    VQPoint GetPointerPosition() const override { return VQPoint(0, 0); }
    void StartFrameTimer(uint32_t periodMs) override;
    void StopFrameTimer() override;
    void SetNextTick(int64_t dueMs) override;
    void PostExit() override {}

    VQStartPage& m_page;
    Timer m_timer;
    std::function<void()> m_repaint;
    VQViewerFile m_content;
    VQPlaybackView m_view;
};

#pragma once
// The progress shown in the main frame's status bar while long operations run: a bar
// of at most 200 pixels with a text pane, added only when the status bar has at least
// 20 pixels free. In infinite mode every update (and every 100 ms tick of the frame's
// timer) just advances the bar; otherwise the value is clamped to 0..100.

#include <cstdint>
#include <string>

class VQStatusProgress {
public:
    static constexpr int32_t kBarId = 32782, kTextPaneId = 32781;
    static constexpr int32_t kMinimumFreeWidth = 20, kMaximumWidth = 200, kHeight = 22;
    static constexpr uint32_t kTimerPeriodMs = 100;

    // Shows (with the free width of the status bar) or hides the progress; false when
    // nothing changed (too little room). The timer runs while an infinite progress shows.
    bool Show(bool show, bool infinite, int32_t freeWidth);
    // A new value (and a text when given); nothing without the bar.
    void SetProgress(int32_t value, const std::string* text = nullptr);
    // The frame's timer: advances an infinite progress.
    void OnTimer();

    bool IsShown() const { return m_shown; }
    bool IsInfinite() const { return m_infinite; }
    bool IsTimerRunning() const { return m_shown && m_infinite; }
    int32_t GetValue() const { return m_value; }
    int32_t GetWidth() const { return m_width; }
    const std::string& GetText() const { return m_text; }

private:
    bool m_shown = false;
    bool m_infinite = true;
    int32_t m_value = 0;
    int32_t m_width = 0;
    std::string m_text;
};

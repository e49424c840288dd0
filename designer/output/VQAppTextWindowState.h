#pragma once
// What the output pane's text window shows of its line list, without the window: the
// measuring pass over new lines, the extents, the scroll bars, scrolling by bar and
// wheel, the lines to paint, and the commands of its context menu. The window keeps the
// font's metrics here and draws what this says; the measuring and scroll state belong to
// the list (each design keeps its own).

#include <cstdint>
#include <functional>
#include <string>

#include "designer/output/VQAppOutputLineList.h"

class VQAppTextWindowState {
public:
    // The width in pixels of a line's text with tabs expanded at the tab stop.
    using MeasureText = std::function<int32_t(const VQAppOutputLine& line, int32_t tabStop)>;

    enum class Bar { vertical, horizontal };
    // The scroll codes the bars send.
    enum class ScrollCode { lineBack, lineForward, pageBack, pageForward, thumbTrack, other };
    // The commands of the context menu ("Trace"): 32782 "Clear", 33240 "Save To File...".
    static constexpr uint32_t kCommandClear = 32782;
    static constexpr uint32_t kCommandSaveToFile = 33240;
    // The margin added to the widest line.
    static constexpr int32_t kWidthMargin = 50;

    struct ScrollBarState {
        bool shown = false;
        int32_t range = 0;  // 0..range
        int32_t page = 0;
        int32_t position = 0;
    };

    // The font's character width and line height ("M" in the window's font); the tab
    // stop is three characters.
    VQAppTextWindowState(int32_t charWidth, int32_t lineHeight, MeasureText measure);

    // The list shown (null: none); attaching measures it and clamps.
    void Attach(VQAppOutputLineList* list);
    VQAppOutputLineList* GetList() const { return m_list; }
    // The client area changed: the width and the visible lines follow, then a clamp.
    void Resize(int32_t width, int32_t height);
    // After new reports: measures the new lines; with scrollToEnd, the last line comes
    // into view at the left. The window then updates its bars and repaints.
    void Refresh(bool scrollToEnd);

    ScrollBarState GetScrollBar(Bar bar) const;
    // A scroll bar's code; true when the position changed.
    bool Scroll(Bar bar, ScrollCode code, int32_t trackPosition = 0);
    // The wheel: -(delta / 15) lines (8 per notch of 120); true when the top line moved.
    bool Wheel(int32_t delta);

    // The lines to paint, [first, end), one per line height from y = 0, each drawn at x
    // = -horizontal position.
    void GetPaintRange(int32_t& first, int32_t& end) const;

    // The context menu's commands.
    bool IsCommandEnabled(uint32_t command) const;
    // "Clear": the list is emptied and unmeasured, and the view goes to its end.
    void Clear();

    // "Save To File...": the name the dialog proposes, the base file name up to its last
    // full stop followed by the suffix.
    void SetBaseFileName(const std::string& name) { m_baseFileName = name; }
    void SetNameSuffix(const std::string& suffix) { m_nameSuffix = suffix; }
    std::string DefaultSaveName() const;

    int32_t GetVisibleLines() const { return m_visibleLines; }
    int32_t GetTabStop() const { return m_tabStop; }
    int32_t GetLineHeight() const { return m_lineHeight; }

private:
    void Measure();
    void Clamp();
    int32_t LastTopLine() const;
    int32_t LastScrollX() const;

    int32_t m_charWidth;
    int32_t m_lineHeight;
    int32_t m_tabStop;
    MeasureText m_measure;
    int32_t m_clientWidth = 0;
    int32_t m_visibleLines = 0;
    VQAppOutputLineList* m_list = nullptr;
    std::string m_baseFileName;
    std::string m_nameSuffix;
};

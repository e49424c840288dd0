/*
 * Works out what a text window shows of a line list: which lines to paint, how far the bars reach
 * and where they stand. Attach and Refresh run Measure, which updates the widest line and the line
 * count, and then Clamp, which copies them into the extents that the bars and scrolling read. The
 * position lives in the list, so it stays there when another list is attached. The list is held by
 * plain pointer and must outlive its attachment; Measure, Clamp, LastTopLine and LastScrollX need
 * one, which their callers check first.
 */
#include "designer/output/VQAppTextWindowState.h"

#include <algorithm>

// Both metrics are raised to at least 1, since Resize divides by the line height. The tab stop
// uses the raised m_charWidth, which works because that member is declared, and so initialized,
// before it: a width of 0 gives a tab stop of 3.
VQAppTextWindowState::VQAppTextWindowState(int32_t charWidth, int32_t lineHeight, MeasureText measure)
    : m_charWidth(std::max(1, charWidth)),
      m_lineHeight(std::max(1, lineHeight)),
      m_tabStop(3 * m_charWidth),
      m_measure(std::move(measure)) {}

void VQAppTextWindowState::Attach(VQAppOutputLineList* list) {
    m_list = list;
    if (!m_list) return;
    Measure();
    Clamp();
}

void VQAppTextWindowState::Resize(int32_t width, int32_t height) {
    m_clientWidth = std::max(0, width);
    m_visibleLines = std::max(0, height) / m_lineHeight;
    if (m_list) Clamp();
}

void VQAppTextWindowState::Measure() {
    VQAppOutputLineList& list = *m_list;
    // -1 marks a new or cleared list: scroll position and measures start from zero. An empty list
    // keeps the mark, so its first line is measured on a later pass.
    if (list.lastMeasured == -1) {
        list.widestLine = list.measuredCount = list.extentX = list.extentY = list.scrollX = list.topLine = 0;
        if (list.GetCount() == 0) return;
        list.lastMeasured = 0;
    }
    list.measuredCount = std::max(list.measuredCount, int32_t(list.GetCount()));
    // Only the lines since the last pass, and the last one again (it may have grown).
    for (int32_t i = list.lastMeasured; i < list.GetCount(); ++i) {
        const int32_t width = (m_measure ? m_measure(list.GetLine(i), m_tabStop) : 0) + kWidthMargin;
        list.widestLine = std::max(list.widestLine, width);
    }
    list.lastMeasured = list.GetCount() - 1;
}

void VQAppTextWindowState::Clamp() {
    VQAppOutputLineList& list = *m_list;
    list.extentX = list.widestLine;
    list.extentY = list.measuredCount;
    list.scrollX = std::clamp(list.scrollX, 0, list.extentX);
    list.topLine = std::clamp(list.topLine, 0, list.extentY);
}

void VQAppTextWindowState::Refresh(bool scrollToEnd) {
    if (!m_list) return;
    Measure();
    if (scrollToEnd) {
        m_list->scrollX = 0;
        m_list->topLine = std::max(0, m_list->measuredCount - m_visibleLines + 1);
    }
    Clamp();
}

VQAppTextWindowState::ScrollBarState VQAppTextWindowState::GetScrollBar(Bar bar) const {
    ScrollBarState state;
    if (!m_list) return state;
    if (bar == Bar::vertical) {
        state.shown = m_list->extentY >= 1;
        state.range = m_list->extentY;
        state.page = m_visibleLines;
        state.position = m_list->topLine;
    } else {
        state.shown = m_list->extentX > 0;
        state.range = m_list->extentX;
        state.page = m_clientWidth;
        state.position = m_list->scrollX;
    }
    if (!state.shown) state = ScrollBarState{};
    return state;
}

int32_t VQAppTextWindowState::LastTopLine() const { return std::max(0, m_list->extentY - m_visibleLines + 1); }

int32_t VQAppTextWindowState::LastScrollX() const { return std::max(0, m_list->extentX - m_clientWidth + 1); }

bool VQAppTextWindowState::Scroll(Bar bar, ScrollCode code, int32_t trackPosition) {
    if (!m_list || code == ScrollCode::other) return false;
    const bool vertical = bar == Bar::vertical;
    int32_t& position = vertical ? m_list->topLine : m_list->scrollX;
    // A horizontal step is a fifth of the client width: 100 pixels in a window 500 wide.
    const int32_t line = vertical ? 1 : m_clientWidth / 5;
    const int32_t page = vertical ? m_visibleLines : m_clientWidth;
    const int32_t last = vertical ? LastTopLine() : LastScrollX();
    const int32_t before = position;
    switch (code) {
    case ScrollCode::lineBack: position = std::max(0, position - line); break;
    case ScrollCode::lineForward: position = std::clamp(position + line, 0, last); break;
    case ScrollCode::pageBack: position = std::max(0, position - page); break;
    case ScrollCode::pageForward: position = std::clamp(position + page, 0, last); break;
    case ScrollCode::thumbTrack: position = trackPosition; break;
    case ScrollCode::other: break;
    }
    return position != before;
}

bool VQAppTextWindowState::Wheel(int32_t delta) {
    if (!m_list) return false;
    const int32_t before = m_list->topLine;
    m_list->topLine = std::clamp(m_list->topLine - delta / 15, 0, LastTopLine());
    return m_list->topLine != before;
}

void VQAppTextWindowState::GetPaintRange(int32_t& first, int32_t& end) const {
    first = end = 0;
    if (!m_list) return;
    first = std::max(0, m_list->topLine);
    // One line more than fits in full, for a row partly visible at the bottom.
    end = std::max(first, std::min(int32_t(m_list->GetCount()), m_list->topLine + m_visibleLines + 1));
}

bool VQAppTextWindowState::IsCommandEnabled(uint32_t command) const {
    if (command == kCommandClear) return true;
    if (command == kCommandSaveToFile) return m_list && m_list->GetCount() > 0;
    return false;
}

void VQAppTextWindowState::Clear() {
    if (!m_list) return;
    m_list->Clear();
    Refresh(true);
}

std::string VQAppTextWindowState::DefaultSaveName() const {
    // A full stop in a folder's name is no extension.
    const size_t slash = m_baseFileName.rfind('/');
    size_t dot = m_baseFileName.rfind('.');
    if (dot != std::string::npos && slash != std::string::npos && dot < slash) dot = std::string::npos;
    return (dot == std::string::npos ? m_baseFileName : m_baseFileName.substr(0, dot)) + m_nameSuffix;
}

#pragma once
// A read-only view of many lines of text, each in its own colour, in a fixed-pitch
// font, scrolled by the toolkit (only the visible lines are asked for and drawn), with
// a context menu. The lines belong to the program: the view asks for the count and for
// each line it paints.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"

class VQToolkitDialog;

class VQToolkitTextLines {
public:
    struct Source {
        std::function<int32_t()> count;
        std::function<std::string(int32_t line)> text;  // UTF-8
        std::function<uint32_t(int32_t line)> colour;   // 0xRRGGBB
    };
    struct MenuItem {
        std::string label;
        std::function<bool()> enabled;
        std::function<void()> chosen;
    };

    // A child of the dialog or pane at rect of its client area.
    VQToolkitTextLines(VQToolkitDialog& owner, VQToolkitRect rect, Source source);
    ~VQToolkitTextLines();
    VQToolkitTextLines(const VQToolkitTextLines&) = delete;
    VQToolkitTextLines& operator=(const VQToolkitTextLines&) = delete;

    // The lines changed: the count is read again and the view repainted; with
    // scrollToEnd the last line comes into view.
    void Refresh(bool scrollToEnd);
    // The right button's menu.
    void SetContextMenu(std::vector<MenuItem> items);
    void SetRect(VQToolkitRect rect);
    void Show(bool on);
    bool IsShown() const;
    // The first visible line and how many lines fit.
    int32_t GetTopLine() const;
    int32_t GetVisibleLines() const;

    struct Impl;

private:
    Impl* m_impl;  // the toolkit's window, owned by its parent
};

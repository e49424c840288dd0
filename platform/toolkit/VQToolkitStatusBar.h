#pragma once
// The native parts of a status bar that the program paints itself in its frame's view:
// text panes drawn over the program's pixels in the program's colour, a push button and
// a slider, each at a rectangle of the view the program gives (its own layout). Set
// again whenever the layout or a text changes; a control missing from a later set goes.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VQToolkitFrame;

struct VQToolkitStatusControl {
    enum class Kind { text, button, slider };
    uint32_t id = 0;  // the program's id; unique within a set
    Kind kind = Kind::text;
    std::string text;  // a pane's text or the button's label
    uint32_t textRgb = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;  // in view pixels
    bool visible = true;
    bool enabled = true;
    int32_t minimum = 0, maximum = 100, position = 0;  // the slider's
};

class VQToolkitStatusControls {
public:
    // onChange(id, value): a button was pressed (value 0) or a slider moved (its position).
    VQToolkitStatusControls(VQToolkitFrame& frame, std::function<void(uint32_t, int32_t)> onChange);
    ~VQToolkitStatusControls();
    VQToolkitStatusControls(const VQToolkitStatusControls&) = delete;
    VQToolkitStatusControls& operator=(const VQToolkitStatusControls&) = delete;

    void Set(const std::vector<VQToolkitStatusControl>& controls);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

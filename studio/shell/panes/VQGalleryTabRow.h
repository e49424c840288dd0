#pragma once
// The row of a gallery palette's tabs, one per asset category: side by side from the
// strip's left edge with a pixel between them, each as wide as its label and margins.
// When the row is wider than the strip the widest tabs give way first (their labels cut
// short) until it fits, so that every tab stays within the pane and within reach: a tab
// laid out beyond the strip's edge was drawn nowhere, and a click meant for it landed on
// whatever pane lay there.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VQGalleryTabRow {

constexpr int32_t kFirstX = 2;
constexpr int32_t kGap = 1;

struct Tab {
    int32_t x = 0, width = 0;
    bool operator==(const Tab&) const = default;
};

// The tabs for their natural widths in a strip stripWidth wide; none is narrower than
// minimumWidth (nor than its natural width, when that is less), even when the row then
// runs on beyond the strip.
std::vector<Tab> Layout(const std::vector<int32_t>& naturalWidths, int32_t stripWidth, int32_t minimumWidth);

// The label as it fits in room pixels (measure gives a text's width): whole when it
// fits, else its longest beginning that fits with "…" after it (whole characters only),
// else "".
std::string FitLabel(const std::string& label, int32_t room, const std::function<int32_t(const std::string&)>& measure);

}  // namespace VQGalleryTabRow

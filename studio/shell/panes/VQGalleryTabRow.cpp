#include "studio/shell/panes/VQGalleryTabRow.h"

#include <algorithm>

namespace VQGalleryTabRow {

std::vector<Tab> Layout(const std::vector<int32_t>& naturalWidths, int32_t stripWidth, int32_t minimumWidth) {
    std::vector<int32_t> widths;
    widths.reserve(naturalWidths.size());
    int64_t total = 0;
    for (int32_t width : naturalWidths) {
        widths.push_back(std::max(width, 0));
        total += widths.back();
    }
    const int64_t count = int64_t(widths.size());
    const int64_t room = int64_t(stripWidth) - kFirstX - kGap * std::max<int64_t>(count - 1, 0);
    if (total > room && count > 0) {
        // The widest give way first: every tab is held to a common cap, the largest that
        // lets the row fit (the narrow ones keep their width under it).
        std::vector<int32_t> sorted = widths;
        std::sort(sorted.begin(), sorted.end());
        int64_t cap = 0, narrower = 0;
        for (int64_t i = 0; i < count; ++i) {
            const int64_t left = count - i;  // tabs at or above sorted[i]
            const int64_t fair = (room - narrower) / left;
            if (fair <= sorted[size_t(i)]) {
                cap = fair;
                break;
            }
            narrower += sorted[size_t(i)];
            cap = sorted[size_t(i)];
        }
        for (int32_t& width : widths)
            width = int32_t(std::min<int64_t>(width, std::max<int64_t>({cap, std::min(width, minimumWidth), 0})));
    }
    std::vector<Tab> tabs;
    tabs.reserve(widths.size());
    int64_t x = kFirstX;
    for (int32_t width : widths) {
        tabs.push_back({int32_t(std::min<int64_t>(x, INT32_MAX)), width});
        x += int64_t(width) + kGap;
    }
    return tabs;
}

std::string FitLabel(const std::string& label, int32_t room,
                     const std::function<int32_t(const std::string&)>& measure) {
    if (measure(label) <= room) return label;
    static const std::string kEllipsis = "\u2026";
    // Cut points at whole UTF-8 characters, the longest beginning first.
    for (size_t end = label.size(); end > 0;) {
        do --end;
        while (end > 0 && (uint8_t(label[end]) & 0xC0) == 0x80);
        std::string cut = label.substr(0, end) + kEllipsis;
        if (end > 0 && measure(cut) <= room) return cut;
    }
    return {};
}

}  // namespace VQGalleryTabRow

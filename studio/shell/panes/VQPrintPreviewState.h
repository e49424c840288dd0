#pragma once
// What the print preview's buttons do and when they can be pressed, apart from the
// window that shows the pages: the page shown first, one or two pages, the zoom step.
// Also the count of open previews: the ribbon enters its print-preview mode with the
// first preview opened and leaves it with the last one closed.

#include <cstdint>

struct VQPrintPreviewState {
    int32_t current = 1;  // the page shown first, from 1
    int32_t count = 0;    // pages
    bool twoPages = false;
    int32_t zoom = 0;  // 0 fits, up to zoomSteps - 1
    int32_t zoomSteps = 3;

    // The pages shown: two only while there is a next page.
    int32_t Shown() const { return twoPages && current < count ? 2 : 1; }
    // The state after a print-preview command (next, previous, one/two pages, zoom in
    // and out); the same state for one that cannot be pressed now or another command.
    VQPrintPreviewState After(uint32_t command) const;
    // Whether the command's button can be pressed (print and close always can).
    bool IsEnabled(uint32_t command) const;
    bool operator==(const VQPrintPreviewState&) const = default;
};

// The process's count of open print previews.
class VQPrintPreviewCount {
public:
    // True when the preview opened is the only one: the print-preview mode begins.
    static bool Opened();
    // True when the preview closed was the last one: the mode ends.
    static bool Closed();
    static int32_t Get();
};

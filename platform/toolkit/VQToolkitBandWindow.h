#pragma once
// A drawn band window across the top of a frame, above its view: the program draws its
// pixels and hears its mouse; the window adds native controls only where the program
// asks for them (edit boxes, combo boxes, spinners, date and time pickers) and reports
// their changes. It shows a popup menu at a point and takes the program's pointer
// images. The ribbon bar is drawn this way.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkit.h"

struct VQToolkitBandControl {
    enum class Kind { edit, combo, spinner, date, time };
    Kind kind = Kind::edit;
    uint32_t command = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::string text;                // edits, combos; a spinner's value
    std::vector<std::string> items;  // combos
    int32_t selected = -1;
    bool editable = true;            // combos: the text may be typed
    int32_t minimum = 0, maximum = 0;
    int64_t milliseconds = 0;        // date and time pickers: the value, UTC
};

// What the band's native controls take besides their text, in pixels: the room around
// the text, a spinner's buttons, an editable combo box's drop-down button.
struct VQToolkitBandMetrics {
    int32_t textMargin = 0;
    int32_t spinnerButtons = 0;
    int32_t comboButton = 0;
};

struct VQToolkitPopupItem {
    std::string label;
    bool enabled = true;
    bool checked = false;
};

class VQToolkitBandClient {
public:
    virtual ~VQToolkitBandClient() = default;
    virtual void OnBandSize(int32_t width, int32_t height) = 0;
    // event: 3 move, 4 left button down, 5 left button up.
    virtual void OnBandMouse(int32_t x, int32_t y, int event, bool leftDown) = 0;
    virtual void OnBandMouseLeave() = 0;
    virtual void OnBandRightClick(int32_t x, int32_t y) = 0;
    // The tooltip at a point of the band ("title\ndescription"); empty for none.
    virtual std::string BandTooltipAt(int32_t /*x*/, int32_t /*y*/) { return std::string(); }
    virtual void CopyBandPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) = 0;
    // A native control's value: its text, a spinner's number, a picker's milliseconds (UTC).
    virtual void OnBandControlChanged(uint32_t command, const std::string& value) = 0;
};

class VQToolkitBandWindow {
public:
    VQToolkitBandWindow(VQToolkitFrame& frame, VQToolkitBandClient& client, VQToolkitCommandTable& commands);
    // Destroys the window when the frame has not taken it with it.
    ~VQToolkitBandWindow();
    VQToolkitBandWindow(const VQToolkitBandWindow&) = delete;
    VQToolkitBandWindow& operator=(const VQToolkitBandWindow&) = delete;

    bool Exists() const;
    void SetHeight(int32_t height);
    void GetSize(int32_t& width, int32_t& height) const;
    // The band's top left corner in screen pixels.
    void GetScreenPosition(int32_t& x, int32_t& y) const;
    // Paints this rectangle from CopyBandPixels now.
    void Repaint(int32_t x, int32_t y, int32_t width, int32_t height);
    // The native controls wanted now: controls of the same command and kind stay (with
    // what the user typed), are moved; the others are made or go.
    void SetControls(const std::vector<VQToolkitBandControl>& controls);
    // Measured once from a spinner and a combo box made as the band makes them.
    VQToolkitBandMetrics MeasureControls();
    // The pointer over the band (null: the arrow).
    void SetCursor(const VQToolkitCursor* cursor);
    // A popup menu at x, y of the band (an item with an empty label is a separator); the
    // index of the chosen item, -1 for none.
    int ShowPopupMenu(int32_t x, int32_t y, const std::vector<VQToolkitPopupItem>& items);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

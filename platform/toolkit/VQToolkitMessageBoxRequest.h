#pragma once
// What the toolkit's message boxes take, as plain structs with no toolkit in them, so a
// program's model of its message box can fill them without a display.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class VQToolkitMessageKind { error, information, question, warning };

// ---- a message box of the program's own buttons ----
struct VQToolkitDialogButton {
    int32_t id = 0;  // what the box answers when the button is pressed
    std::string text;
    int32_t x = 0, y = 0, width = 0, height = 0;
};
// Where the box's parts go, in pixels of its client area.
struct VQToolkitMessageBoxLayout {
    int32_t width = 0, height = 0;
    int32_t textLeft = 0, textTop = 0, textWidth = 0, textHeight = 0;
    bool textScrolls = false;
    bool iconShown = true;
    bool checkBoxShown = false;
    int32_t checkBoxX = 0, checkBoxY = 0;
    std::vector<VQToolkitDialogButton> buttons;  // the first is the default
};
struct VQToolkitMessageBoxRequest {
    std::string caption;
    std::string text;
    std::string checkBoxText;
    VQToolkitMessageKind icon = VQToolkitMessageKind::information;
    // What Escape answers.
    int32_t escapeAnswer = 0;
    // The layout for a text of textLines lines (as wrapped in the text box) of lineHeight
    // pixels, on a work area maxHeight pixels high.
    std::function<VQToolkitMessageBoxLayout(int32_t textLines, int32_t lineHeight, int32_t maxHeight)> layout;
    // The text's width in the box, to wrap it before the layout is known.
    int32_t wrapWidth = 0;
};
struct VQToolkitMessageBoxResult {
    int32_t answer = 0;
    bool checked = false;
};

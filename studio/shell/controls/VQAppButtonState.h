#pragma once
// The picture button's behaviour without its window: the button types and check state,
// hover and press, what a paint shows (the effective state and where the image, its
// shadow and the text go) and what a click sends. The window only turns toolkit events
// into these calls and draws what Paint says.

#include <cstdint>

// The low byte of the button's style (the button types).
enum class VQAppButtonType : uint8_t {
    pushButton = 0,
    defPushButton = 1,
    checkBox = 2,
    autoCheckBox = 3,
    radioButton = 4,
    threeState = 5,
    autoThreeState = 6,
    autoRadioButton = 9,
};

struct VQAppButtonPaint {
    bool selected = false, disabled = false, hot = false;
    // The ribbon button that draws the frame: enabled, highlighted, checked.
    bool frameEnabled = true, frameHighlighted = false, frameChecked = false;
    int32_t textX = 0, textY = 0;
    int32_t imageX = 0, imageTop = 0;
    // The shadow (drawn first, absent when shadowOpacity is 0) and the image.
    int32_t shadowX = 0, shadowY = 0, shadowOpacity = 0;
    bool shadowFromHoverFace = false;
    int32_t faceX = 0, faceY = 0, faceOpacity = 255;
    bool faceIsHoverFace = false;
};

class VQAppButtonState {
public:
    // Gap between image and text when the content is centred.
    static constexpr int32_t kContentGap = 5;

    explicit VQAppButtonState(VQAppButtonType type = VQAppButtonType::pushButton) : m_type(type) {}

    VQAppButtonType GetType() const { return m_type; }
    bool IsCheckType() const;
    // Check state 0, 1 or 2 (indeterminate). Stored only by check-box and radio types;
    // true when it changed (the button repaints).
    bool SetCheck(int32_t check);
    int32_t GetCheck() const { return m_check; }

    // The layout and look flags the owner sets after creating the button.
    bool manualHighlight = false, imageAboveText = false, textOverImage = false, centerContent = false;

    // Mouse: enabled is the window's state. True when the button must repaint.
    bool OnMouseMove(bool enabled, bool leftDown);
    bool OnMouseLeave();
    // Left button down: true when the button handled it itself (check types change their
    // state and repaint; the default press does not follow).
    bool OnLeftDown();
    // Left button up: true when a click is to be sent (the release lies in the button).
    bool OnLeftUp(bool insideClient);

    bool IsHover() const { return m_hover; }
    bool IsPressed() const { return m_pressed; }

    // What a paint of a button width x height shows, for an image and a text of the
    // given sizes; the item state comes from the toolkit (pressed, disabled, hot).
    VQAppButtonPaint Paint(int32_t width, int32_t height, int32_t imageWidth, int32_t imageHeight, int32_t textWidth,
                           int32_t textHeight, bool itemSelected, bool itemDisabled, bool itemHot);

private:
    VQAppButtonType m_type;
    int32_t m_check = 0;
    bool m_hover = false;
    bool m_pressed = false;
};

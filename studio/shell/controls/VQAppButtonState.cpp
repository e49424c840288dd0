/*
 * Keeps a button's check, hover and pressed state and turns it into paint values, without drawing
 * anything itself. The mouse handlers and SetCheck change the state and return a bool to the
 * caller; Paint then merges that state with the item flags passed in. Paint also writes back,
 * clearing the hover for disabled looks, so calling it can change later results.
 */
#include "studio/shell/controls/VQAppButtonState.h"

bool VQAppButtonState::IsCheckType() const {
    switch (m_type) {
        case VQAppButtonType::checkBox:
        case VQAppButtonType::autoCheckBox:
        case VQAppButtonType::radioButton:
        case VQAppButtonType::threeState:
        case VQAppButtonType::autoThreeState:
        case VQAppButtonType::autoRadioButton: return true;
        default: return false;
    }
}

bool VQAppButtonState::SetCheck(int32_t check) {
    // An unchanged value or a type without a check returns false, so true means m_check really
    // changed.
    if (!IsCheckType() || check == m_check) return false;
    m_check = check;
    // The indeterminate state looks disabled and takes no hover.
    if (check == 2) m_hover = false;
    return true;
}

bool VQAppButtonState::OnMouseMove(bool enabled, bool leftDown) {
    bool repaint = false;
    if (!m_hover && enabled) {
        m_hover = true;
        repaint = true;
    }
    // Pressed needs hover, so a disabled button that was not hovered cannot become pressed. A
    // change of pressed alone does not set the result.
    m_pressed = m_hover && leftDown;
    return repaint;
}

bool VQAppButtonState::OnMouseLeave() {
    m_hover = false;
    return true;
}

bool VQAppButtonState::OnLeftDown() {
    switch (m_type) {
        case VQAppButtonType::checkBox:
        case VQAppButtonType::autoCheckBox:
            // Toggles between 0 and 1; the indeterminate 2 stays, though the result is still true.
            if (m_check != 2) m_check = m_check == 0 ? 1 : 0;
            return true;
        case VQAppButtonType::radioButton:
        case VQAppButtonType::threeState:
        case VQAppButtonType::autoThreeState:
        case VQAppButtonType::autoRadioButton: m_check = 1; return true;
        default: return false;
    }
}

bool VQAppButtonState::OnLeftUp(bool insideClient) {
    m_pressed = false;
    // With hover cleared too, the next move over an enabled button sets it again and returns true.
    m_hover = false;
    return insideClient;
}

VQAppButtonPaint VQAppButtonState::Paint(int32_t width, int32_t height, int32_t imageWidth, int32_t imageHeight,
                                         int32_t textWidth, int32_t textHeight, bool itemSelected, bool itemDisabled,
                                         bool itemHot) {
    VQAppButtonPaint paint;
    paint.selected = itemSelected;
    paint.disabled = itemDisabled;
    paint.hot = itemHot;
    if (IsCheckType()) {
        if (m_check == 1) paint.selected = true;
        if (m_check == 2) {
            paint.disabled = true;
            // Must precede the hover test below, or the indeterminate look would turn hot from
            // m_hover.
            m_hover = false;
        }
    }
    if (m_pressed) paint.selected = true;
    if (m_hover) paint.hot = true;

    paint.frameEnabled = !paint.disabled;
    paint.frameHighlighted = paint.hot && !paint.disabled;
    paint.frameChecked = paint.selected;

    if (textOverImage)
        paint.textX = (imageWidth - textWidth) / 2;
    else if (centerContent)
        // Beside the image, image and text are centred together with the gap between.
        paint.textX = imageAboveText ? (width - textWidth) / 2
                                     : (width - textWidth - imageWidth - kContentGap) / 2 + imageWidth + kContentGap;
    else
        paint.textX = imageWidth + 2;
    // With height 60, image height 32 and text height 12, text below the image starts at 32 + 16 /
    // 2 - 1 = 39.
    paint.textY = imageAboveText ? imageHeight + (height - textHeight - imageHeight) / 2 - 1 : (height - textHeight) / 2 - 1;
    if (paint.selected) {
        ++paint.textX;
        ++paint.textY;
    }

    paint.imageX = 2;
    if (centerContent)
        paint.imageX = imageAboveText ? (width - imageWidth) / 2 : (width - textWidth - imageWidth - kContentGap) / 2;
    paint.imageTop = (height - (imageAboveText ? textHeight : 0) - imageHeight) / 2;
    const int32_t x = paint.imageX, t = paint.imageTop;

    // The face floats up and left of its faint shadow and sinks onto it when pressed.
    if (paint.selected) {
        // Against the normal look, the face moves one pixel right and down, as the text did above,
        // while the shadow keeps its place and only gets fainter.
        paint.shadowX = x + 2, paint.shadowY = t + 1, paint.shadowOpacity = 16;
        paint.shadowFromHoverFace = true;
        paint.faceX = x, paint.faceY = t - 1, paint.faceOpacity = paint.disabled ? 96 : 255;
        paint.faceIsHoverFace = true;
    } else if (paint.disabled) {
        paint.faceX = x - 1, paint.faceY = t - 2, paint.faceOpacity = 96;
        // paint.hot is already set by now; this affects the next paint.
        m_hover = false;
    } else {
        paint.shadowX = x + 2, paint.shadowY = t + 1, paint.shadowOpacity = 48;
        paint.shadowFromHoverFace = paint.hot;
        paint.faceX = x - 1, paint.faceY = t - 2, paint.faceOpacity = 255;
        paint.faceIsHoverFace = paint.hot;
    }
    return paint;
}

#pragma once
// VQAppInformationTextWindow: the pop-up label that shows values while the user drags,
// on the toolkit. Its size follows its text ("Empty" when there is none) plus 3 pixels
// each side; it pops up with its top edge at the point and its centre over it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/toolkit/VQToolkitControls.h"
#include "studio/shell/fonts/VQInformationText.h"

class VQToolkitDialog;

class VQAppInformationTextWindow {
public:
    VQAppInformationTextWindow() = default;
    // Creates the label, hidden, over the owner; its text empty ("Empty").
    bool Create(VQToolkitDialog& owner);
    void SetText(const std::string& text);
    // x, y in the owner's client pixels.
    void PopUpAt(int32_t x, int32_t y);
    void Hide();
    const VQInformationText* GetModel() const { return m_model.get(); }
    VQToolkitInfoLabel* GetLabel() const { return m_label.get(); }

private:
    std::unique_ptr<VQToolkitInfoLabel> m_label;
    std::unique_ptr<VQInformationText> m_model;
};

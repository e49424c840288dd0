#pragma once
// The Studio's own modal message box on the toolkit: one of the seven button sets, an
// icon, the message in a text box that fits it (scrolling past the work area) and,
// for one-time notices, the check box "Don't show this message again.".

#include <cstdint>
#include <string>

class VQToolkitFrame;

class VQAppMessageBox {
public:
    // templateId and iconCode as VQMessageBoxModel gives them (VQMessageBoxTemplateOf,
    // VQMessageBoxIconCodeOf).
    VQAppMessageBox(int32_t templateId, VQToolkitFrame* parent, const std::string& message,
                    const std::string& caption, uint32_t iconCode, bool offerDontShowAgain);
    // The id of the button that closed the box (or what Escape answers).
    int32_t DoModal();
    // Whether the check box was ticked when the box closed.
    bool m_bDontShowAgain = false;

private:
    int32_t m_templateId;
    VQToolkitFrame* m_parent;
    std::string m_message;
    std::string m_caption;
    uint32_t m_icon;
    bool m_offerDontShowAgain;
};

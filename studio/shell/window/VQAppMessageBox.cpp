#include "studio/shell/window/VQAppMessageBox.h"

#include "platform/toolkit/VQToolkit.h"
#include "studio/shell/dialogs/VQMessageBoxModel.h"

VQAppMessageBox::VQAppMessageBox(int32_t templateId, VQToolkitFrame* parent, const std::string& message,
                                 const std::string& caption, uint32_t iconCode, bool offerDontShowAgain)
    : m_templateId(templateId), m_parent(parent), m_message(VQMessageBoxText(message)), m_caption(caption),
      m_icon(iconCode), m_offerDontShowAgain(offerDontShowAgain) {}

int32_t VQAppMessageBox::DoModal() {
    VQToolkitMessageBoxRequest request;
    request.caption = m_caption;
    request.text = m_message;
    request.checkBoxText = "Don't show this message again.";
    switch (VQMessageBoxIconOfCode(m_icon)) {
        case VQMessageBoxIcon::stop: request.icon = VQToolkitMessageKind::error; break;
        case VQMessageBoxIcon::question: request.icon = VQToolkitMessageKind::question; break;
        case VQMessageBoxIcon::exclamation: request.icon = VQToolkitMessageKind::warning; break;
        default: request.icon = VQToolkitMessageKind::information; break;
    }
    request.escapeAnswer = VQMessageBoxEscapeAnswer(m_templateId);
    const VQMessageBoxLayout probe = VQLayoutMessageBox(m_templateId, m_icon, m_offerDontShowAgain, 3, 13, 0);
    request.wrapWidth = probe.textWidth;
    const int32_t templateId = m_templateId;
    const uint32_t icon = m_icon;
    const bool offer = m_offerDontShowAgain;
    request.layout = [templateId, icon, offer](int32_t lines, int32_t lineHeight, int32_t maxHeight) {
        const VQMessageBoxLayout model = VQLayoutMessageBox(templateId, icon, offer, lines, lineHeight, maxHeight);
        VQToolkitMessageBoxLayout layout;
        layout.width = model.width;
        layout.height = model.height;
        layout.textLeft = model.textLeft;
        layout.textTop = model.textTop;
        layout.textWidth = model.textWidth;
        layout.textHeight = model.textHeight;
        layout.textScrolls = model.textScrolls;
        layout.iconShown = model.iconShown;
        layout.checkBoxShown = model.checkBoxShown;
        layout.checkBoxX = model.checkBoxX;
        layout.checkBoxY = model.checkBoxY;
        for (const VQMessageBoxLayout::Button& b : model.buttons)
            layout.buttons.push_back({b.id, b.text, b.x, b.y, b.width, b.height});
        return layout;
    };
    const VQToolkitMessageBoxResult result = VQToolkitRunMessageBox(m_parent, request);
    m_bDontShowAgain = m_offerDontShowAgain && result.checked;
    return result.answer;
}

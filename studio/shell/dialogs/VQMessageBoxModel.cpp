/*
 * Describes the message boxes as data: a table of templates, the mappings from buttons and icons
 * to template ids and codes and back to answers, and the geometry of a box fitted to its text.
 * VQMessageBoxRequest ties these together for the toolkit. It hands over the text and a wrap width
 * first, and a callback that lays out the box once the number of wrapped lines is known.
 */
#include "studio/shell/dialogs/VQMessageBoxModel.h"

#include <algorithm>

namespace {

using namespace VQMessageBoxAnswers;

// Built on the first call and never changed afterwards, so the pointers VQFindMessageBoxTemplate
// returns into it stay valid while the program runs.
const std::vector<VQMessageBoxTemplate>& Templates() {
    static const std::vector<VQMessageBoxTemplate> templates = {
        {9670, 301, 130, {{kOk, "OK", 80}, {kCancel, "Cancel", 160}}, 91},
        {9671, 300, 130, {{kOk, "OK", 120}}, 91},
        {9672, 300, 130, {{kAbort, "Abort", 55}, {kRetry, "Retry", 120}, {kIgnore, "Ignore", 185}}, 91},
        {9673, 300, 131, {{kYes, "Yes", 55}, {kNo, "No", 120}, {kCancel, "Cancel", 185}}, 91},
        {9674, 300, 130, {{kCancel, "Cancel", 55}, {kTry, "Try", 120}, {kContinue, "Continue", 185}}, 91},
        {9675, 300, 130, {{kYes, "Yes", 78}, {kNo, "No", 158}}, 89},
        {9676, 300, 130, {{kRetry, "Retry", 80}, {kCancel, "Cancel", 160}}, 91},
    };
    return templates;
}

// The controls of every template, in dialog units.
constexpr int32_t kTextX = 40, kTextY = 10, kTextWidth = 250, kTextHeight = 70;
// The check box and button rows stand at these heights only with the template's text height; the
// layout moves both by the same difference.
constexpr int32_t kCheckBoxY = 90, kButtonY = 108, kButtonWidth = 60, kButtonHeight = 14;

}  // namespace

const VQMessageBoxTemplate* VQFindMessageBoxTemplate(int32_t templateId) {
    for (const VQMessageBoxTemplate& t : Templates())
        if (t.id == templateId) return &t;
    return nullptr;
}

// 9672 and 9675 have no Cancel button and answer with one of their own. 9671 has only OK, yet
// Escape there gives kCancel.
int32_t VQMessageBoxEscapeAnswer(int32_t templateId) {
    switch (templateId) {
        case 9672: return kAbort;
        case 9675: return kNo;
        default: return kCancel;
    }
}

// Inverse of VQMessageBoxIconCodeOf for the five codes listed; keep the two in step. The values
// are not those of the Windows MB_ICON flags, where 16 is the stop icon. An unlisted code gives
// the program icon, which counts as shown.
VQMessageBoxIcon VQMessageBoxIconOfCode(uint32_t code) {
    switch (code) {
        case 16: return VQMessageBoxIcon::none;
        case 32: return VQMessageBoxIcon::stop;
        case 48: return VQMessageBoxIcon::question;
        case 64: return VQMessageBoxIcon::exclamation;
        case 80: return VQMessageBoxIcon::information;
        default: return VQMessageBoxIcon::program;
    }
}

int32_t VQMessageBoxTemplateOf(VQMessageButtons buttons) {
    switch (buttons) {
        case VQMessageButtons::kOkCancel: return 9670;
        case VQMessageButtons::kAbortRetryIgnore: return 9672;
        case VQMessageButtons::kYesNoCancel: return 9673;
        case VQMessageButtons::kCancelTryContinue: return 9674;
        case VQMessageButtons::kYesNo: return 9675;
        case VQMessageButtons::kRetryCancel: return 9676;
        case VQMessageButtons::kOk: break;
    }
    // Outside the switch, so that a value that is no enumerator also gets the plain OK box.
    return 9671;
}

uint32_t VQMessageBoxIconCodeOf(VQMessageIcon icon) {
    switch (icon) {
        case VQMessageIcon::kNone: return 16;
        case VQMessageIcon::kStop: return 32;
        case VQMessageIcon::kQuestion: return 48;
        case VQMessageIcon::kExclamation: return 64;
        case VQMessageIcon::kInformation: break;
    }
    return 80;
}

VQMessageAnswer VQMessageBoxAnswerOf(int32_t buttonId) {
    switch (buttonId) {
        case kOk: return VQMessageAnswer::kOk;
        case kAbort: return VQMessageAnswer::kAbort;
        case kRetry: return VQMessageAnswer::kRetry;
        case kIgnore: return VQMessageAnswer::kIgnore;
        case kYes: return VQMessageAnswer::kYes;
        case kNo: return VQMessageAnswer::kNo;
        case kTry: return VQMessageAnswer::kTryAgain;
        case kContinue: return VQMessageAnswer::kContinue;
        // Takes kCancel itself and any id not listed above.
        default: return VQMessageAnswer::kCancel;
    }
}

// VQLayoutMessageBox subtracts these two line breaks from the line count, so a change here needs
// one there.
std::string VQMessageBoxText(const std::string& message) { return message + "\r\n\r\n"; }

VQMessageBoxLayout VQLayoutMessageBox(int32_t templateId, uint32_t iconCode, bool offerDontShowAgain,
                                      int32_t textLines, int32_t lineHeight, int32_t maxHeight) {
    VQMessageBoxLayout layout;
    const VQMessageBoxTemplate* t = VQFindMessageBoxTemplate(templateId);
    // An unknown template gives the default layout, without buttons.
    if (!t) return layout;
    layout.width = VQDialogUnitsX(t->width);
    layout.height = VQDialogUnitsY(t->height);
    layout.textLeft = VQDialogUnitsX(kTextX);
    layout.textTop = VQDialogUnitsY(kTextY);
    layout.textWidth = VQDialogUnitsX(kTextWidth);
    layout.iconShown = VQMessageBoxIconOfCode(iconCode) != VQMessageBoxIcon::none;
    if (!layout.iconShown) {
        // Without the icon the text's left margin equals its right margin.
        const int32_t right = layout.textLeft + layout.textWidth;
        // In dialog units, a 300 wide template has its text from 40 to 290, so the margin is 10
        // and the text becomes 280 wide.
        const int32_t margin = layout.width - right;
        layout.textLeft = margin;
        layout.textWidth = right - margin;
    }
    // The shown text ends in two line breaks: its last character opens the empty line
    // below the message, so the message's lines are all but the last two.
    lineHeight = std::max(1, lineHeight);
    // At least one line is kept, so an empty message or a count below 3 still gets a text box.
    const int32_t messageLines = std::max(1, textLines - 2);
    // Multiplied in 64 bits and capped well below the 32-bit limit, which leaves room for the
    // additions that follow.
    int32_t textHeight = int32_t(std::min<int64_t>(int64_t(messageLines) * lineHeight, INT32_MAX / 4));
    // Negative when the message is shorter than the template's text area; the box then shrinks and
    // the rows below move up.
    int32_t difference = textHeight - VQDialogUnitsY(kTextHeight);
    // The box never grows past the work area: the text box takes the cut and scrolls.
    const int32_t fixedHeight = layout.height - VQDialogUnitsY(kTextHeight);
    // A maxHeight of 0 or less means no limit. With 100 fixed pixels, 260 of text and a limit of
    // 300, the text is cut to 200 and scrolls.
    if (maxHeight > 0 && fixedHeight + textHeight > maxHeight) {
        // One line stays visible even if the limit leaves less room than that.
        textHeight = std::max(lineHeight, maxHeight - fixedHeight);
        difference = textHeight - VQDialogUnitsY(kTextHeight);
        layout.textScrolls = true;
    }
    layout.textHeight = textHeight;
    // Everything below the text moves by this same difference, so the gaps between the rows stay
    // as in the template.
    layout.height += difference;
    layout.checkBoxShown = offerDontShowAgain;
    layout.checkBoxX = VQDialogUnitsX(t->checkBoxX);
    layout.checkBoxY = VQDialogUnitsY(kCheckBoxY) + difference;
    for (const VQMessageBoxButton& b : t->buttons)
        layout.buttons.push_back({b.id, b.text, VQDialogUnitsX(b.x), VQDialogUnitsY(kButtonY) + difference,
                                  VQDialogUnitsX(kButtonWidth), VQDialogUnitsY(kButtonHeight)});
    return layout;
}

VQToolkitMessageBoxRequest VQMessageBoxRequest(int32_t templateId, uint32_t iconCode, bool offerDontShowAgain,
                                               const std::string& caption, const std::string& message) {
    VQToolkitMessageBoxRequest request;
    request.caption = caption;
    request.text = VQMessageBoxText(message);
    request.checkBoxText = "Don't show this message again.";
    // The none and program icons both come out as information here; whether an icon takes up room
    // is decided by iconShown in the layout.
    switch (VQMessageBoxIconOfCode(iconCode)) {
        case VQMessageBoxIcon::stop: request.icon = VQToolkitMessageKind::error; break;
        case VQMessageBoxIcon::question: request.icon = VQToolkitMessageKind::question; break;
        case VQMessageBoxIcon::exclamation: request.icon = VQToolkitMessageKind::warning; break;
        default: request.icon = VQToolkitMessageKind::information; break;
    }
    request.escapeAnswer = VQMessageBoxEscapeAnswer(templateId);
    // The text width depends only on the template and the icon, so the line count, line height and
    // limit passed here do not affect it. It has to be known before the text can be wrapped and
    // its lines counted.
    request.wrapWidth = VQLayoutMessageBox(templateId, iconCode, offerDontShowAgain, 3, 13, 0).textWidth;
    // Captures by value, since the callback outlives this call.
    request.layout = [templateId, iconCode, offerDontShowAgain](int32_t lines, int32_t lineHeight, int32_t maxHeight) {
        return VQLayoutMessageBox(templateId, iconCode, offerDontShowAgain, lines, lineHeight, maxHeight);
    };
    return request;
}

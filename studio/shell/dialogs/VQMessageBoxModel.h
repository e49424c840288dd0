#pragma once
// The Studio's message box without its window: the seven button sets (dialog templates
// 9670 to 9676), the icon codes, the answer Escape gives, and the size rule. The text
// box grows or shrinks to the message's lines and the box with it, but never beyond the
// screen's work area: longer text scrolls inside the box.
//
// This is the one table of the box's numbers: the models ask with the names of
// VQMessageKinds.h, and only here do they become templates, icon codes and button ids.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/messages/VQMessageKinds.h"
#include "platform/toolkit/VQToolkitMessageBoxRequest.h"

namespace VQMessageBoxAnswers {
constexpr int32_t kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7, kContinue = 11,
                  kTry = 2010;
}

struct VQMessageBoxButton {
    int32_t id;
    const char* text;
    int32_t x;  // dialog units
};

struct VQMessageBoxTemplate {
    int32_t id;
    int32_t width, height;  // dialog units
    std::vector<VQMessageBoxButton> buttons;  // the first is the default
    int32_t checkBoxX;
};

// Template 9670 to 9676; null for another id.
const VQMessageBoxTemplate* VQFindMessageBoxTemplate(int32_t templateId);
// What Escape answers: the template's negative answer (Cancel where there is one, No in
// Yes/No, Abort in Abort/Retry/Ignore; Cancel also in the OK-only box).
int32_t VQMessageBoxEscapeAnswer(int32_t templateId);

// The icon shown and the sound of an icon code.
enum class VQMessageBoxIcon { none, stop, question, exclamation, information, program };
VQMessageBoxIcon VQMessageBoxIconOfCode(uint32_t code);

// The template of a button set, the icon code of a message's icon, and the answer of a
// button id (an id no template has reads as Cancel).
int32_t VQMessageBoxTemplateOf(VQMessageButtons buttons);
uint32_t VQMessageBoxIconCodeOf(VQMessageIcon icon);
VQMessageAnswer VQMessageBoxAnswerOf(int32_t buttonId);

// Where everything goes, in pixels of the client area.
using VQMessageBoxLayout = VQToolkitMessageBoxLayout;

// Dialog units to pixels for the box's font (8-point sans): 6 x 13 base units.
constexpr int32_t VQDialogUnitsX(int32_t units) { return units * 6 / 4; }
constexpr int32_t VQDialogUnitsY(int32_t units) { return units * 13 / 8; }

// The message as the box shows it: the text with two line breaks after it.
std::string VQMessageBoxText(const std::string& message);

// Lays the box out: textLines is the number of lines the shown text (message and the two
// line breaks) takes in the text box, wrapped at its width; lineHeight in pixels;
// maxHeight the work area's height (less the window's frame). Null template: empty.
VQMessageBoxLayout VQLayoutMessageBox(int32_t templateId, uint32_t iconCode, bool offerDontShowAgain,
                                      int32_t textLines, int32_t lineHeight, int32_t maxHeight);

// What the toolkit shows for a box: the caption, the message (with its two line breaks),
// the icon, the check box's text, the answer of Escape and the layout rule.
VQToolkitMessageBoxRequest VQMessageBoxRequest(int32_t templateId, uint32_t iconCode, bool offerDontShowAgain,
                                               const std::string& caption, const std::string& message);

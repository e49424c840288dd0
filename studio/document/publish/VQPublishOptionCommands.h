#pragma once
// The publish settings the document edits from the ribbon: how printed take-aways look
// (title, fonts, colours, what is printed, the print layout), the two playback options
// of published movies and the take-away layout. They live in the presentation and are
// saved with it; every change marks the document modified (the two layouts are undo
// steps as well). The ribbon's controls are read by the shell and passed in as values.

#include <cstdint>

#include "foundation/text/VQString.h"

class VQAppThemeDoc;

namespace VQPublishOptionCommands {

enum class PrintText : uint8_t { title, body };

struct State {
    bool enabled = false;
    bool checked = false;
    bool operator==(const State&) const = default;
};

// Print title (32704).
bool SetPrintTitle(VQAppThemeDoc& doc, const VQString& title);
// Font face (32700, 32702): the family's bold and italic faces allow the bold and
// italic styles; a style the family lacks is cleared.
bool SetFontFace(VQAppThemeDoc& doc, PrintText text, const VQString& face, bool hasBold, bool hasItalic);
// The same with the faces of the installed family of that name (none: neither).
bool SetInstalledFontFace(VQAppThemeDoc& doc, PrintText text, const VQString& face);
// Font size (32701, 32703): the combo's text read as a number, fractions truncated; a
// text that is no number gives 0.
bool SetFontSizeText(VQAppThemeDoc& doc, PrintText text, const VQString& sizeText);
int32_t FontSizeOfText(const VQString& sizeText);
// Text colour (33655, 33659): a colour button's COLORREF (red in the low byte), opaque.
bool SetTextColor(VQAppThemeDoc& doc, PrintText text, uint32_t colorRef);
// The toggles: the print flags' styles and items (33648-33650, 33652-33654,
// 33656-33658) and the playback options (33729, 33730). False when nothing changed (a
// style the font lacks, a command that is none of these).
bool Toggle(VQAppThemeDoc& doc, uint32_t command);
// Enabled and checked of the toggles; off without a presentation.
State GetState(const VQAppThemeDoc& doc, uint32_t command);
// Print layout (33645) and take-away layout (33662): the gallery's index. One undo step
// when it changes; false when it is the current one or out of range.
bool SelectPrintLayout(VQAppThemeDoc& doc, int32_t index);
bool SelectTakeAwayLayout(VQAppThemeDoc& doc, int32_t index);

}  // namespace VQPublishOptionCommands

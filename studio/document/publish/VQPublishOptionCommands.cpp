/*
 * Applies the ribbon's publish settings to the document's presentation and reports whether
 * anything changed. The setters compare the new value with the stored one first, so choosing the
 * current value again returns false and leaves the document unmodified. On and off settings go
 * through one table, which Toggle and GetState share so that a button's state and its effect
 * agree. Font choice feeds that table: SetFontFace decides which style toggles are allowed.
 */
#include "studio/document/publish/VQPublishOptionCommands.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/fonts/VQFontFamily.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/shell/commands/VQCommandIds.h"

namespace VQPublishOptionCommands {

namespace {

using P = VQCPresentation;

// A flag a command toggles, and the flag that must be set for it to.
struct FlagCommand {
    uint32_t command;
    uint32_t flag;
    uint32_t allowedBy;  // 0: always
    // Selects the word that flag is read from and flipped in; allowedBy is a print flag in either
    // case.
    bool option;         // in the option word, not the print flags
};

// One row per toggle command; a new toggle needs only a row here. Bold and italic depend on an
// allow flag kept by SetFontFace, while underline needs no face of its own and is always allowed.
constexpr FlagCommand kFlagCommands[] = {
    {VQPublishCommands::kIncludeTitle, P::kPrintTitle, 0, false},
    {VQPublishCommands::kIncludePageNumbers, P::kPrintPageNumbers, 0, false},
    {VQPublishCommands::kIncludeLabels, P::kPrintLabels, 0, false},
    {VQPublishCommands::kTitleBold, P::kPrintTitleBold, P::kPrintAllowTitleBold, false},
    {VQPublishCommands::kTitleItalic, P::kPrintTitleItalic, P::kPrintAllowTitleItalic, false},
    {VQPublishCommands::kTitleUnderline, P::kPrintTitleUnderline, 0, false},
    {VQPublishCommands::kBodyBold, P::kPrintBodyBold, P::kPrintAllowBodyBold, false},
    {VQPublishCommands::kBodyItalic, P::kPrintBodyItalic, P::kPrintAllowBodyItalic, false},
    {VQPublishCommands::kBodyUnderline, P::kPrintBodyUnderline, 0, false},
    {VQPublishCommands::kPlaybackButtons, VQPresentation::kOptionPlayerControls, 0, true},
    {VQPublishCommands::kClicksAdvancePlayback, VQPresentation::kOptionClickToAdvance, 0, true},
};

const FlagCommand* FindFlagCommand(uint32_t command) {
    for (const FlagCommand& c : kFlagCommands)
        if (c.command == command) return &c;
    return nullptr;
}

// Stored with the presentation: the document is changed.
bool Changed(VQAppThemeDoc& doc) {
    doc.SetModifiedFlag(true);
    return true;
}

}  // namespace

bool SetPrintTitle(VQAppThemeDoc& doc, const VQString& title) {
    P* p = doc.GetPresentation();
    if (!p || p->GetPrintTitle() == title) return false;
    p->SetPrintTitle(title);
    return Changed(doc);
}

// Stores the face and the styles it permits together. A face that has bold only allows bold and
// does not switch it on.
bool SetFontFace(VQAppThemeDoc& doc, PrintText text, const VQString& face, bool hasBold, bool hasItalic) {
    P* p = doc.GetPresentation();
    if (!p) return false;
    const bool title = text == PrintText::title;
    const uint32_t allowBold = title ? P::kPrintAllowTitleBold : P::kPrintAllowBodyBold;
    const uint32_t allowItalic = title ? P::kPrintAllowTitleItalic : P::kPrintAllowBodyItalic;
    const uint32_t bold = title ? P::kPrintTitleBold : P::kPrintBodyBold;
    const uint32_t italic = title ? P::kPrintTitleItalic : P::kPrintBodyItalic;
    uint32_t flags = p->GetPrintFlags();
    // When the face lacks a style, both its allow flag and the style itself are cleared. A style
    // left on without its allow flag could not be switched off again, because Toggle refuses it.
    flags = hasBold ? flags | allowBold : flags & ~(allowBold | bold);
    flags = hasItalic ? flags | allowItalic : flags & ~(allowItalic | italic);
    const VQString& current = title ? p->GetTitleFontFace() : p->GetBodyFontFace();
    // The flags are compared too: the same face name may now come with other styles, and that
    // counts as a change.
    if (current == face && flags == p->GetPrintFlags()) return false;
    if (title) p->SetTitleFontFace(face);
    else p->SetBodyFontFace(face);
    p->SetPrintFlags(flags);
    return Changed(doc);
}

bool SetInstalledFontFace(VQAppThemeDoc& doc, PrintText text, const VQString& face) {
    const VQFontFamily* family = VQFindFontFamily(face.c_str());
    // A bold italic face counts for both styles, so a family with only that face allows bold and
    // italic alike. An unknown family allows neither.
    const bool hasBold = family && (family->GetBold() || family->GetBoldItalic());
    const bool hasItalic = family && (family->GetItalic() || family->GetBoldItalic());
    return SetFontFace(doc, text, face, hasBold, hasItalic);
}

// Examples: " 12.7 " gives 12, "-3.9" gives -3, "12pt" and blank text give 0, and "1e10" gives
// INT32_MAX.
int32_t FontSizeOfText(const VQString& sizeText) {
    // The script's number conversion: the whole text (blanks around it allowed) must be
    // a number; anything else is NaN, which an integer takes as 0.
    std::string text = sizeText.ToUtf8();
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return 0;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Parsing must stop exactly at the end of the trimmed text, so trailing letters reject the
    // whole of it. Infinity and NaN, which strtod accepts as words, are rejected as well.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return 0;
    // Clamped before the cast, because converting a double outside the range of int32_t is
    // undefined behaviour.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return int32_t(value);
}

bool SetFontSizeText(VQAppThemeDoc& doc, PrintText text, const VQString& sizeText) {
    P* p = doc.GetPresentation();
    if (!p) return false;
    // Compared after conversion, so changing the text from "12" to "12.5" is no change.
    const int32_t size = FontSizeOfText(sizeText);
    const bool title = text == PrintText::title;
    if ((title ? p->GetTitleFontSize() : p->GetBodyFontSize()) == size) return false;
    if (title) p->SetTitleFontSize(size);
    else p->SetBodyFontSize(size);
    return Changed(doc);
}

bool SetTextColor(VQAppThemeDoc& doc, PrintText text, uint32_t colorRef) {
    P* p = doc.GetPresentation();
    if (!p) return false;
    // Reorders the bytes from blue-green-red to red-green-blue-alpha: 0x00332211 becomes
    // 0x112233FF. The top byte of the COLORREF is ignored and alpha is always 0xFF.
    const uint32_t rgba =
        (colorRef & 0xFF) << 24 | ((colorRef >> 8) & 0xFF) << 16 | ((colorRef >> 16) & 0xFF) << 8 | 0xFF;
    const bool title = text == PrintText::title;
    if ((title ? p->GetTitleColor() : p->GetBodyColor()) == rgba) return false;
    if (title) p->SetTitleColor(rgba);
    else p->SetBodyColor(rgba);
    return Changed(doc);
}

// Flips the command's bit with an exclusive or, so a second call restores the first state.
bool Toggle(VQAppThemeDoc& doc, uint32_t command) {
    P* p = doc.GetPresentation();
    const FlagCommand* c = FindFlagCommand(command);
    if (!p || !c) return false;
    if (c->option) {
        p->SetOptions(p->GetOptions() ^ c->flag);
        return Changed(doc);
    }
    // Refuses on the same condition under which GetState reports the command as disabled.
    if (c->allowedBy && !(p->GetPrintFlags() & c->allowedBy)) return false;
    p->SetPrintFlags(p->GetPrintFlags() ^ c->flag);
    return Changed(doc);
}

State GetState(const VQAppThemeDoc& doc, uint32_t command) {
    const P* p = doc.GetPresentation();
    const FlagCommand* c = FindFlagCommand(command);
    // An unknown command reads as disabled and unchecked, the defaults of State.
    if (!p || !c) return {};
    const uint32_t word = c->option ? p->GetOptions() : p->GetPrintFlags();
    return {!c->allowedBy || (p->GetPrintFlags() & c->allowedBy) != 0, (word & c->flag) != 0};
}

bool SelectPrintLayout(VQAppThemeDoc& doc, int32_t index) {
    P* p = doc.GetPresentation();
    // The current index is turned away before the transaction opens, so selecting it again adds no
    // undo step.
    if (!p || index == p->GetPrintLayout() || index < 0 || index >= P::kPrintLayoutCount) return false;
    {
        // The braces end the transaction before the document is marked modified, so the step
        // covers the layout change alone.
        VQUndoTransaction step(u"Print Layout");
        p->SetPrintLayout(index);
    }
    return Changed(doc);
}

bool SelectTakeAwayLayout(VQAppThemeDoc& doc, int32_t index) {
    P* p = doc.GetPresentation();
    if (!p || index == p->GetTakeAwayLayout() || index < 0 || index >= P::kTakeAwayLayoutCount) return false;
    {
        // Scoped like the print layout's step, with its own name for the undo list.
        VQUndoTransaction step(u"eWayfold\u2122 Layout");
        p->SetTakeAwayLayout(index);
    }
    return Changed(doc);
}

}  // namespace VQPublishOptionCommands

// The character formats of the edited text: the current format that mirrors the
// selection, the toggles' majority rule, fonts and faces, sizes and colour.

#include <cmath>
#include <string>

#include "foundation/fonts/VQFont.h"
#include "foundation/fonts/VQFontFamily.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "player/text/VQEngineFonts.h"
#include "player/text/VQRenderActionTextField.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/text/VQTextEditHost.h"
#include "studio/document/text/VQTextEditor.h"
#include "studio/document/text/VQTextFormatTables.h"
#include "studio/document/text/VQTextStrings.h"
#include "swf/text/VQRenderFontDef.h"

using F = VQRenderActionTextFormat;

namespace {

// A property that is undefined or null gives no single value to show or flip. The commands below
// test for this and then work run by run instead.
bool IsDefined(const VQRenderActionObject& value) {
    const VQRenderActionObject* v = value.Dereference();
    return !v->IsUndefined() && !v->IsNull();
}

const VQRenderActionObject& Property(const VQRenderActionTextFormat* format, F::Property p) {
    return *format->GetProperty(p).Dereference();
}

// A font that is not a string gives an empty name, for which FamilyOf returns null, so callers
// treat it as having no family.
VQString FontText(const VQRenderActionTextFormat* format) {
    const VQRenderActionObject& font = Property(format, F::kFont);
    return font.IsString() ? font.GetString() : VQString();
}

VQFontFamily* FamilyOf(const VQString& name) {
    if (name.IsEmpty()) return nullptr;
    // The installed families are listed once, on the first use.
    static const bool listed = !VQGetFontFamilyList().IsEmpty() || VQEnumerateFontFamilies();
    (void)listed;
    return VQFindFontFamily(name.c_str());
}

// "12" for 12, "10.5" for 10.5.
VQString SizeText(double size) {
    // The 1e9 bound keeps the cast to int64_t within range; larger sizes take the decimal path
    // below.
    if (size == std::trunc(size) && std::fabs(size) < 1e9) return VQString::FromUtf8(std::to_string(int64_t(size)));
    std::string text = std::to_string(size);
    while (!text.empty() && text.back() == '0') text.pop_back();
    // std::to_string writes six decimals, so 12.0000001 becomes "12.000000", loses its zeros to
    // give "12.", and loses the point here.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return VQString::FromUtf8(text);
}

// A copy of a format made by the player, for a run.
VQRenderActionTextFormat* CopyOf(const VQRenderActionTextFormat& format) {
    // Run commands change a copy and hand it to ApplyTextFormat, so the format other characters
    // may share is not edited in place. Callers put the result in a VQCountedFormat at once to
    // hold it.
    VQRenderActionTextFormat* copy = VQRenderActionTextFormat::Create(nullptr);
    copy->CopyFrom(format);
    return copy;
}

}  // namespace

// Calls f once for each stretch of selected characters with the same format, with the end
// exclusive. For a selection 2 to 7 where characters 2 to 4 use format A and 5 to 6 use B, the
// calls are f(A, 2, 5) and f(B, 5, 7). Without a selection f is not called.
template <typename F2>
void VQTextEditor::ForEachRun(F2&& f) const {
    VQRenderActionTextField* field = GetEditedField();
    if (!field || !HasTextSelection()) return;
    const int32_t begin = field->GetSelectionBegin(), end = field->GetSelectionEnd();
    const VQTextCharList& chars = field->GetCharacters();
    VQRenderActionTextFormat* runFormat = nullptr;
    int32_t runBegin = -1, i = 0, last = -1;
    for (VQTextCharList::Node* node = chars.GetHead(); node && i < end; node = chars.Next(node)) {
        const VQRenderCharacterRecord& record = node->record;
        // Soft breaks are in the list but have no index, so they are skipped before i is raised.
        // Counting them would shift every later run against the selection.
        if (record.IsSoftBreak()) continue;
        if (i >= begin) {
            VQRenderActionTextFormat* format = field->FormatOf(record);
            // Formats are compared by pointer, so equal formats held in two objects give two runs.
            if (format != runFormat) {
                if (runFormat) f(runFormat, runBegin, last + 1);
                runFormat = format;
                runBegin = i;
            }
            last = i;
        }
        ++i;
    }
    // The last run has no format change after it to report it, so it is reported here.
    if (runFormat) f(runFormat, runBegin, last + 1);
}

bool VQTextEditor::HasTextSelection() const {
    VQRenderActionTextField* field = GetEditedField();
    return field && field->GetSelectionBegin() < field->GetSelectionEnd();
}

// With a current format and a selection, the format is read from the selected range. In the other
// cases, and when the range gives none, the format for new text is taken.
void VQTextEditor::RefreshTextFormat() {
    VQRenderActionTextField* field = GetEditedField();
    if (!field) return;
    VQCountedFormat next;
    if (m_format && HasTextSelection())
        next.Set(field->GetRangeTextFormat(field->GetSelectionBegin(), field->GetSelectionEnd()));
    if (!next) next.Set(field->NewTextFormatObject());
    SetCurrentTextFormat(next.Get());
}

// The new format is stored before anything is shown, because the state refreshes below read
// m_format. A null format returns early and leaves the boxes and style flags as they were.
void VQTextEditor::SetCurrentTextFormat(VQRenderActionTextFormat* format) {
    m_format.Set(format);
    if (!format) return;
    const VQString font = FontText(format);
    VQFontFamily* family = FamilyOf(font);
    m_host.ShowFont(kFontBox, family ? family->GetName() : font);
    const VQRenderActionObject& size = Property(format, F::kSize);
    m_host.ShowSize(kSizeBox, IsDefined(size) ? SizeText(size.ToNumber()) : VQString());
    // The shift drops the colour word's low byte: 0x336699FF is shown as 0x336699.
    m_host.ShowButtonColor(kFontColor, format->GetColorWord() >> 8);
    RefreshBoldState();
    RefreshItalicState();
    RefreshUnderlineState();
    RefreshBulletState();
    m_stageHost.RefreshCommandStates();
}

// A selection takes the format at once; with only a caret it becomes the field's format for new
// text. Callers change m_format first and then call this.
void VQTextEditor::ApplyCurrentTextFormat() {
    VQRenderActionTextField* field = GetEditedField();
    if (!field || !m_format) return;
    if (HasTextSelection()) field->ApplyTextFormat(m_format.Get(), field->GetSelectionBegin(), field->GetSelectionEnd());
    else field->SetNewTextFormat(m_format.Get(), true, true);
    RepaintEditedText();
}

void VQTextEditor::RepaintEditedText() {
    if (!GetEditedField() || m_stage.HasState(VQStageEditor::kStageAnimating)) return;
    m_stage.RequestRedraw();
}

// Weighs characters, not runs: one bold run of 3 against a plain run of 5 gives off, and a tie is
// off too. Without a selection the result is false and available is set to false.
bool VQTextEditor::MajorityOf(int property, Face face, bool* available) const {
    VQRenderActionTextField* field = GetEditedField();
    int32_t on = 0, off = 0;
    bool any = false;
    ForEachRun([&](VQRenderActionTextFormat* format, int32_t begin, int32_t end) {
        if (face != Face::kNone) {
            const VQFontFamily* family = FamilyOf(FontText(format));
            // A run whose family lacks the face counts for neither side. With 10 characters in a
            // family without bold and 4 bold ones in another, the count is 4 to 0 and bold shows
            // as on.
            if (!family || !(face == Face::kBold ? family->GetBold() : family->GetItalic())) return;
            any = true;
        }
        (Property(format, F::Property(property)).ToBoolean() ? on : off) += end - begin;
    });
    (void)field;
    if (available) *available = any;
    return on > off;
}

void VQTextEditor::RefreshBoldState() {
    if (!m_format) {
        m_boldOn = false;
        return;
    }
    // With a caret the current format decides. If its bold value is undefined the majority rule
    // below runs over no characters, giving off and unavailable.
    if (!HasTextSelection() && IsDefined(Property(m_format.Get(), F::kBold))) {
        const VQFontFamily* family = FamilyOf(FontText(m_format.Get()));
        m_boldAvailable = family && family->GetBold();
        m_boldOn = m_boldAvailable && Property(m_format.Get(), F::kBold).ToBoolean();
        return;
    }
    // MajorityOf fills m_boldAvailable before the right side of the && reads it, so the operands
    // must keep this order.
    m_boldOn = MajorityOf(F::kBold, Face::kBold, &m_boldAvailable) && m_boldAvailable;
}

void VQTextEditor::RefreshItalicState() {
    if (!m_format) {
        m_italicOn = false;
        return;
    }
    if (!HasTextSelection() && IsDefined(Property(m_format.Get(), F::kItalic))) {
        const VQFontFamily* family = FamilyOf(FontText(m_format.Get()));
        m_italicAvailable = family && family->GetItalic();
        m_italicOn = m_italicAvailable && Property(m_format.Get(), F::kItalic).ToBoolean();
        return;
    }
    m_italicOn = MajorityOf(F::kItalic, Face::kItalic, &m_italicAvailable) && m_italicAvailable;
}

// Underline needs no face of its own, so the majority is taken over all selected characters
// without a font test.
void VQTextEditor::RefreshUnderlineState() {
    if (!m_format) m_underlineOn = false;
    else if (!HasTextSelection()) m_underlineOn = Property(m_format.Get(), F::kUnderline).ToBoolean();
    else m_underlineOn = MajorityOf(F::kUnderline, Face::kNone, nullptr);
}

void VQTextEditor::RefreshBulletState() {
    if (!m_format) m_bulletOn = false;
    else if (!HasTextSelection()) m_bulletOn = Property(m_format.Get(), F::kBullet).ToBoolean();
    else m_bulletOn = MajorityOf(F::kBullet, Face::kNone, nullptr);
}

// ---- fonts ----

VQRenderFontDef* VQTextEditor::GetFontDefinition(const VQString& family, const VQFont* face) {
    // Callers may pass the result of a face lookup untested: a null face gives a null definition,
    // and they then leave the format's font definition alone.
    if (!face) return nullptr;
    const bool bold = face->IsBold(), italic = face->IsItalic();
    // The family name is tried first, then the face's full name, and a result counts only if both
    // style flags match. When neither does, the last lookup takes whatever the engine gives for
    // the family, even in another style.
    for (const VQString& name : {family, face->GetFullName()}) {
        VQRenderFontDef* font = VQFindEngineFont(name, bold, italic);
        if (font && font->IsBold() == bold && font->IsItalic() == italic) return font;
    }
    return VQFindEngineFont(family, bold, italic);
}

// Picks the face of the family chosen in the box that best keeps the format's styles. With apply
// false the format is left alone, but the availability flags are still updated. The result is null
// when no family or face is found.
const VQFont* VQTextEditor::SelectFontFace(VQRenderActionTextFormat* format, uint32_t boxId, bool apply) {
    if (!format) return nullptr;
    const VQString name = m_host.GetChosenFont(boxId);
    VQFontFamily* family = FamilyOf(name);
    if (!family) {
        m_boldAvailable = m_italicAvailable = false;
        return nullptr;
    }
    bool bold = Property(format, F::kBold).ToBoolean(), italic = Property(format, F::kItalic).ToBoolean();
    m_boldAvailable = family->GetBold() != nullptr;
    m_italicAvailable = family->GetItalic() != nullptr;
    // A style the new family lacks is dropped, so bold text moved to a family without a bold face
    // is stored as not bold.
    if (!m_boldAvailable) bold = false;
    if (!m_italicAvailable) italic = false;
    const VQFont* face = VQTextTables::ChooseFace(*family, bold, italic);
    if (!face) return nullptr;
    VQRenderFontDef* definition = GetFontDefinition(family->GetName(), face);
    if (definition && apply) {
        format->SetProperty(F::kFont, VQRenderActionObject(family->GetName()));
        format->SetProperty(F::kBold, VQRenderActionObject(bold));
        format->SetProperty(F::kItalic, VQRenderActionObject(italic));
        format->SetFontDef(definition);
        // The family name is set again so that it stands last, whatever SetFontDef does to the
        // property. The other commands here also set the name after the definition.
        format->SetProperty(F::kFont, VQRenderActionObject(family->GetName()));
        ApplyCurrentTextFormat();
        RefreshBoldState();
        RefreshItalicState();
    }
    return face;
}

void VQTextEditor::OnFont() {
    if (!m_format) return;
    const VQString chosen = m_host.GetChosenFont(kFontBox);
    if (chosen.IsEmpty() || chosen == FontText(m_format.Get())) return;
    // When bold and italic each have one value, a single face fits the whole selection. Otherwise
    // the runs below each get the new family in their own style, so a bold word in plain text
    // stays bold.
    if (IsDefined(Property(m_format.Get(), F::kBold)) && IsDefined(Property(m_format.Get(), F::kItalic))) {
        SelectFontFace(m_format.Get(), kFontBox, true);
        return;
    }
    VQFontFamily* family = FamilyOf(chosen);
    VQRenderActionTextField* field = GetEditedField();
    if (!family || !field) return;
    ForEachRun([&](VQRenderActionTextFormat* format, int32_t begin, int32_t end) {
        const bool bold = Property(format, F::kBold).ToBoolean(), italic = Property(format, F::kItalic).ToBoolean();
        VQRenderFontDef* definition = GetFontDefinition(family->GetName(), VQTextTables::ChooseFace(*family, bold, italic));
        if (!definition) return;
        VQCountedFormat copy;
        copy.Set(CopyOf(*format));
        copy->SetFontDef(definition);
        copy->SetProperty(F::kFont, VQRenderActionObject(family->GetName()));
        field->ApplyTextFormat(copy.Get(), begin, end);
    });
    // The run path changes copies and not m_format, so the current format is read back from the
    // field.
    RefreshTextFormat();
    RepaintEditedText();
}

// ---- sizes ----

void VQTextEditor::ShowSizeCapNotice() {
    // While the guard is up SetFontSize returns at once, so a size change reported during the
    // notice or by ShowSize does not start another one.
    m_sizeNoticeGuard = true;
    m_stageHost.ShowOneTimeNotice(VQTextText::kNoticeMaximumPointSize, VQTextText::kNoticeBitMaximumPointSize,
                                  VQTextStringWithNumber(VQTextText::kNoticeMaximumPointSize, m_maxPointSize));
    m_host.ShowSize(kSizeBox, SizeText(m_maxPointSize));
    m_sizeNoticeGuard = false;
}

void VQTextEditor::SetFontSize(int32_t points) {
    if (m_sizeNoticeGuard || !m_format) return;
    const VQRenderActionObject& size = Property(m_format.Get(), F::kSize);
    if (IsDefined(size) && int32_t(size.ToNumber()) == points) return;
    // A maximum below 1 means no limit. With a maximum of 72, a request for 96 shows the notice
    // and sets 72.
    if (m_maxPointSize >= 1 && m_maxPointSize < points) {
        points = m_maxPointSize;
        ShowSizeCapNotice();
    }
    m_format->SetProperty(F::kSize, VQRenderActionObject(points));
    ApplyCurrentTextFormat();
}

void VQTextEditor::OnFontSize() {
    const std::string text = m_host.GetSizeText(kSizeBox).ToUtf8();
    char* end = nullptr;
    // strtod stops at the first character that is not part of a number, so "12 pt" reads as 12.
    // Text without a leading number leaves end at the start and is refused below.
    const double value = std::strtod(text.c_str(), &end);
    // Text that is no size, or one beyond what a field can hold, is not taken.
    if (text.empty() || end == text.c_str() || !std::isfinite(value) || value < 1 || value > 10000) {
        m_stageHost.Beep();
        return;
    }
    // The range test above keeps this cast defined. Fractions are cut off, so "10.7" sets 10.
    SetFontSize(int32_t(value));
}

void VQTextEditor::GrowOrShrink(bool grow) {
    const std::span<const double> sizes = VQTextTables::ListedSizes();
    VQRenderActionTextField* field = GetEditedField();
    if (!m_format || !field) return;
    if (HasTextSelection()) {
        bool capped = false;
        // Each run steps from its own size, so text of mixed sizes keeps its differences instead
        // of taking one common size.
        ForEachRun([&](VQRenderActionTextFormat* format, int32_t begin, int32_t end) {
            const double s = Property(format, F::kSize).ToNumber();
            double next = grow ? VQTextTables::GrowSize(sizes, s) : VQTextTables::ShrinkSize(sizes, s);
            // Only growing is capped; shrinking a run that is already above the maximum moves it
            // down by one listed step.
            if (grow && m_maxPointSize >= 1 && next > m_maxPointSize) {
                next = m_maxPointSize;
                capped = true;
            }
            VQCountedFormat copy;
            copy.Set(CopyOf(*format));
                copy->SetProperty(F::kSize, VQRenderActionObject(int32_t(next)));
            field->ApplyTextFormat(copy.Get(), begin, end);
        });
        // The notice waits until all runs are done, so it is shown once however many were capped.
        // The refresh after it then puts the selection's real size in the box.
        if (capped) ShowSizeCapNotice();
        RefreshTextFormat();
        RepaintEditedText();
        return;
    }
    const double s = Property(m_format.Get(), F::kSize).ToNumber();
    if (grow) {
        const double next = VQTextTables::GrowSize(sizes, s);
        // The box first shows the uncapped size. If SetFontSize has to cap it, the notice writes
        // the maximum over it.
        m_host.ShowSize(kSizeBox, SizeText(next));
        SetFontSize(int32_t(next));
    } else {
        const double next = VQTextTables::ShrinkSize(sizes, s);
        m_format->SetProperty(F::kSize, VQRenderActionObject(int32_t(next)));
        ApplyCurrentTextFormat();
        m_host.ShowSize(kSizeBox, SizeText(next));
    }
}

// ---- colour and styles ----

void VQTextEditor::OnFontColor() {
    if (!m_format) return;
    // The mask keeps 24 bits, so the cast to int32_t cannot give a negative number.
    const uint32_t rgb = m_host.GetButtonColor(kFontColor) & 0xFFFFFF;
    m_format->SetProperty(F::kColor, VQRenderActionObject(int32_t(rgb)));
    ApplyCurrentTextFormat();
}

// Works in two ways. If font and style each have one value, the current format is flipped and
// applied; otherwise each selected run gets the new style in its own family. Nothing happens when
// the style is marked unavailable.
void VQTextEditor::ToggleStyle(bool bold) {
    const F::Property property = bold ? F::kBold : F::kItalic;
    if (!m_format || !(bold ? m_boldAvailable : m_italicAvailable)) return;
    if (IsDefined(Property(m_format.Get(), F::kFont)) && IsDefined(Property(m_format.Get(), property))) {
        m_format->SetProperty(property, VQRenderActionObject(!Property(m_format.Get(), property).ToBoolean()));
        // The family's face for the new style, from the format's own family.
        m_host.ShowFont(kFontBox, FontText(m_format.Get()));
        VQFontFamily* family = FamilyOf(FontText(m_format.Get()));
        if (family) {
            const bool b = Property(m_format.Get(), F::kBold).ToBoolean();
            const bool i = Property(m_format.Get(), F::kItalic).ToBoolean();
            // When no definition is found the format keeps its old one, but the flipped style is
            // still applied.
            if (VQRenderFontDef* definition =
                    GetFontDefinition(family->GetName(), VQTextTables::ChooseFace(*family, b, i)))
                m_format->SetFontDef(definition);
            m_format->SetProperty(F::kFont, VQRenderActionObject(family->GetName()));
        }
        ApplyCurrentTextFormat();
        RefreshBoldState();
        RefreshItalicState();
        return;
    }
    VQRenderActionTextField* field = GetEditedField();
    if (!field || !HasTextSelection()) return;
    bool& state = bold ? m_boldOn : m_italicOn;
    // The flag holds the majority, so flipping it moves all runs the same way: with 3 bold and 5
    // plain characters it was off, and the whole selection is made bold.
    state = !state;
    const bool on = state;
    ForEachRun([&](VQRenderActionTextFormat* format, int32_t begin, int32_t end) {
        VQFontFamily* family = FamilyOf(FontText(format));
        if (!family) return;
        // The style that is not being toggled is read from each run and passed on to the face
        // lookup, so italic words stay italic when bold is switched.
        const bool other = Property(format, bold ? F::kItalic : F::kBold).ToBoolean();
        const VQFont* face = bold ? (on ? family->GetBoldFont(other) : family->GetPlainFont(other))
                                  : (on ? family->GetItalicFont(other) : family->GetUprightFont(other));
        VQRenderFontDef* definition = GetFontDefinition(family->GetName(), face);
        if (!definition) return;
        VQCountedFormat copy;
        copy.Set(CopyOf(*format));
        copy->SetFontDef(definition);
        copy->SetProperty(F::kFont, VQRenderActionObject(family->GetName()));
        copy->SetProperty(property, VQRenderActionObject(on));
        field->ApplyTextFormat(copy.Get(), begin, end);
    });
    RepaintEditedText();
}

void VQTextEditor::OnUnderline() {
    if (!m_format) return;
    // One shared value is flipped in the current format. Unlike bold and italic, no font
    // definition has to be found.
    if (IsDefined(Property(m_format.Get(), F::kUnderline))) {
        m_underlineOn = !Property(m_format.Get(), F::kUnderline).ToBoolean();
        m_format->SetProperty(F::kUnderline, VQRenderActionObject(m_underlineOn));
        ApplyCurrentTextFormat();
        return;
    }
    VQRenderActionTextField* field = GetEditedField();
    if (!field || !HasTextSelection()) return;
    // For a mixed selection the majority is flipped, and since a tie counts as off,
    // half-underlined text becomes underlined throughout.
    m_underlineOn = !m_underlineOn;
    ForEachRun([&](VQRenderActionTextFormat* format, int32_t begin, int32_t end) {
        VQCountedFormat copy;
        copy.Set(CopyOf(*format));
        copy->SetProperty(F::kUnderline, VQRenderActionObject(m_underlineOn));
        field->ApplyTextFormat(copy.Get(), begin, end);
    });
    RepaintEditedText();
}

void VQTextEditor::OnClearFormatting() {
    if (VQRenderActionTextField* field = GetEditedField()) {
        // The call takes no range, so a selection does not limit it. The current format predates
        // the change and is therefore read again afterwards.
        field->ApplyNewFormatToAll();
        RefreshTextFormat();
        RepaintEditedText();
    }
}

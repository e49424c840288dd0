// The paragraph and text block formats of the edited text, and the command table of the
// text tools.

#include "player/text/VQRenderActionTextField.h"
#include "studio/document/text/VQTextEditHost.h"
#include "studio/document/text/VQTextEditor.h"
#include "studio/document/text/VQTextFormatTables.h"

using F = VQRenderActionTextFormat;

namespace {

// Looks through a reference first, so a reference to an undefined value counts as undefined too.
bool IsDefinedValue(const VQRenderActionObject& value) {
    const VQRenderActionObject* v = value.Dereference();
    return !v->IsUndefined() && !v->IsNull();
}

// Returns a reference, not a copy. The commands below compute their new value from it before they
// call SetProperty on the same property.
const VQRenderActionObject& ValueOf(const VQRenderActionTextFormat* format, F::Property p) {
    return *format->GetProperty(p).Dereference();
}

}  // namespace

// Every property starts out null, so a command can set the one it changes and hand over a format
// that says nothing about the others.
VQRenderActionTextFormat* VQTextEditor::NewEmptyFormat() const {
    VQRenderActionTextFormat* format = VQRenderActionTextFormat::Create(nullptr);
    for (int p = 0; p < F::kPropertyCount; ++p) format->SetProperty(F::Property(p), VQRenderActionObject(nullptr));
    return format;
}

// Last step of each paragraph command. The holder keeps the new format referenced while the field
// uses it, and callers do not touch the format afterwards. The repaint happens even when no field
// is being edited.
void VQTextEditor::ApplyParagraphFormat(VQRenderActionTextFormat* format) {
    VQCountedFormat hold;
    hold.Set(format);
    if (VQRenderActionTextField* field = GetEditedField()) field->SetSelectionFormat(format);
    RepaintEditedText();
}

// A value that is not a string, such as null, matches no alignment.
bool VQTextEditor::IsAlignment(const char16_t* alignment) const {
    if (!m_format) return false;
    const VQRenderActionObject& align = ValueOf(m_format.Get(), F::kAlign);
    return align.IsString() && align.GetString() == alignment;
}

// Shows the pattern the paragraph commands share: m_format, which the state queries read, gets the
// new value directly, and a second format with just that property goes to the selection. Passing
// m_format itself would also send its other properties to the selected text.
void VQTextEditor::OnAlign(const char16_t* alignment) {
    if (!m_format) return;
    const VQRenderActionObject& align = ValueOf(m_format.Get(), F::kAlign);
    // Mixed or unset alignment counts as left.
    const VQString current = align.IsString() ? align.GetString() : VQString(u"left");
    // Leaves before anything is sent when the alignment would stay the same.
    if (current == alignment) return;
    m_format->SetProperty(F::kAlign, VQRenderActionObject(alignment));
    VQRenderActionTextFormat* change = NewEmptyFormat();
    change->SetProperty(F::kAlign, VQRenderActionObject(alignment));
    ApplyParagraphFormat(change);
}

// Serves both as the enabled test in the command table and as the guard of OnDecreaseIndent.
bool VQTextEditor::CanDecreaseIndent() const {
    if (!m_format) return false;
    const VQRenderActionObject& indent = ValueOf(m_format.Get(), F::kBlockIndent);
    return IsDefinedValue(indent) && indent.ToNumber() > 0;
}

void VQTextEditor::OnIncreaseIndent() {
    if (!m_format) return;
    const VQRenderActionObject& indent = ValueOf(m_format.Get(), F::kBlockIndent);
    // ToNumber is called even for an undefined indent; IncreasedIndent ignores the number in that
    // case and answers one step, 25.
    const double next = VQTextTables::IncreasedIndent(indent.ToNumber(), IsDefinedValue(indent));
    m_format->SetProperty(F::kBlockIndent, VQRenderActionObject(next));
    VQRenderActionTextFormat* change = NewEmptyFormat();
    change->SetProperty(F::kBlockIndent, VQRenderActionObject(next));
    ApplyParagraphFormat(change);
}

void VQTextEditor::OnDecreaseIndent() {
    // This guard also covers a missing m_format, and it proves the indent is defined and above 0,
    // which is why true is passed below. From 30 the steps are 5, then 0, after which the command
    // is disabled.
    if (!CanDecreaseIndent()) return;
    const VQRenderActionObject& indent = ValueOf(m_format.Get(), F::kBlockIndent);
    const double next = VQTextTables::DecreasedIndent(indent.ToNumber(), true);
    m_format->SetProperty(F::kBlockIndent, VQRenderActionObject(next));
    VQRenderActionTextFormat* change = NewEmptyFormat();
    change->SetProperty(F::kBlockIndent, VQRenderActionObject(next));
    ApplyParagraphFormat(change);
}

void VQTextEditor::OnBullets() {
    // An undefined bullet value has no opposite to switch to, so nothing changes.
    if (!m_format || !IsDefinedValue(ValueOf(m_format.Get(), F::kBullet))) return;
    // The new state is the opposite of the bullet in m_format, not of the old m_bulletOn, which is
    // simply overwritten.
    m_bulletOn = !ValueOf(m_format.Get(), F::kBullet).ToBoolean();
    m_format->SetProperty(F::kBullet, VQRenderActionObject(m_bulletOn));
    VQRenderActionTextFormat* change = NewEmptyFormat();
    change->SetProperty(F::kBullet, VQRenderActionObject(m_bulletOn));
    ApplyParagraphFormat(change);
}

// Takes the id of a list item, not a spacing value. The item labelled 1.5 sets a leading ratio of
// 0.5 in both formats. An id outside the list, or no current format, changes nothing.
void VQTextEditor::OnLineSpacing(uint32_t itemId) {
    const VQTextTables::LineSpacingItem* item = VQTextTables::FindLineSpacing(itemId);
    if (!m_format || !item) return;
    m_format->SetLeadingRatio(item->ratio);
    VQRenderActionTextFormat* change = NewEmptyFormat();
    change->SetLeadingRatio(item->ratio);
    ApplyParagraphFormat(change);
}

// ---- the text block ----

void VQTextEditor::RefreshBackgroundButton() {
    // The field's colour keeps its RGB above the lowest byte, while the button takes plain RGB:
    // 0x11223344 is shown as 0x112233. The border button below uses the same shift.
    if (VQRenderActionTextField* field = GetEditedField())
        m_host.ShowButtonColor(kTextBlockBackground, field->GetBackgroundColor() >> 8);
}

void VQTextEditor::RefreshBorderButton() {
    if (VQRenderActionTextField* field = GetEditedField())
        m_host.ShowButtonColor(kTextBlockBorder, field->GetBorderColor() >> 8);
}

// With no edited field this is false, so the button does not appear checked.
bool VQTextEditor::HasNoBackground() const {
    VQRenderActionTextField* field = GetEditedField();
    return field && !field->GetBackgroundFlag();
}

bool VQTextEditor::HasNoBorder() const {
    VQRenderActionTextField* field = GetEditedField();
    return field && !field->HasBorder();
}

// Picking a colour also switches the background on. Flag, property and colour are set before
// Relayout, so the layout pass and the repaint after it work from the new values.
void VQTextEditor::OnTextBlockBackground() {
    VQRenderActionTextField* field = GetEditedField();
    if (!field) return;
    // The mask keeps the low 24 bits, so the cast to int32_t below cannot turn negative.
    const uint32_t rgb = m_host.GetButtonColor(kTextBlockBackground) & 0xFFFFFF;
    m_blockBackground = {true, rgb};
    field->SetBackgroundFlag(true);
    field->SetPropertyValue(VQRenderActionTextField::kBackground, VQRenderActionObject(true));
    field->SetPropertyValue(VQRenderActionTextField::kBackgroundColor, VQRenderActionObject(int32_t(rgb)));
    field->Relayout(VQRenderActionTextField::kBackgroundChanged);
    RepaintEditedText();
}

// Works as a toggle: a second use switches the background back on. The colour property is left
// alone, so the field is not given a new colour here.
void VQTextEditor::OnNoBackground() {
    VQRenderActionTextField* field = GetEditedField();
    if (!field) return;
    const bool on = !field->GetBackgroundFlag();
    field->SetBackgroundFlag(on);
    field->SetPropertyValue(VQRenderActionTextField::kBackground, VQRenderActionObject(on));
    field->Relayout(VQRenderActionTextField::kBackgroundChanged);
    RepaintEditedText();
}

// Like OnTextBlockBackground, but the border has no separate flag to set; the property alone
// switches it on.
void VQTextEditor::OnTextBlockBorder() {
    VQRenderActionTextField* field = GetEditedField();
    if (!field) return;
    const uint32_t rgb = m_host.GetButtonColor(kTextBlockBorder) & 0xFFFFFF;
    field->SetPropertyValue(VQRenderActionTextField::kBorder, VQRenderActionObject(true));
    field->SetPropertyValue(VQRenderActionTextField::kBorderColor, VQRenderActionObject(int32_t(rgb)));
    field->Relayout(VQRenderActionTextField::kBorderChanged);
    RepaintEditedText();
}

void VQTextEditor::OnNoBorder() {
    VQRenderActionTextField* field = GetEditedField();
    if (!field) return;
    // HasBorder is read before the property is written, so the new value is the opposite of the
    // old state.
    field->SetPropertyValue(VQRenderActionTextField::kBorder, VQRenderActionObject(!field->HasBorder()));
    field->Relayout(VQRenderActionTextField::kBorderChanged);
    RepaintEditedText();
}

// ---- the command table ----

// Commands that have no rule of their own ("Change Case", numbering, multilevel lists,
// paragraph spacing, themes) are not in the table: unknown ids are disabled, so none of
// them is a button that does nothing.
std::span<const VQTextEditor::Command> VQTextEditor::GetCommands() {
    using E = VQTextEditor;
    // Each row gives the id, the action, the enabled test and the checked test; a null checked
    // test marks a command without an on state. The line-spacing items have no rows because
    // RunCommand finds them through FindLineSpacing. The array is static, so the returned span
    // stays valid after the call.
    static constexpr Command kCommands[] = {
        {kFontBox, &E::OnFont, &E::HasFormat, nullptr},
        {kSizeBox, &E::OnFontSize, &E::HasFormat, nullptr},
        {kGrowFont, &E::OnGrowFont, &E::AlwaysEnabled, nullptr},
        {kShrinkFont, &E::OnShrinkFont, &E::AlwaysEnabled, nullptr},
        {kFontColor, &E::OnFontColor, &E::HasFormat, nullptr},
        {kBold, &E::OnBold, &E::CanBold, &E::IsBoldOn},
        {kItalic, &E::OnItalic, &E::CanItalic, &E::IsItalicOn},
        {kUnderline, &E::OnUnderline, &E::HasFormat, &E::IsUnderlineOn},
        {kClearFormatting, &E::OnClearFormatting, &E::AlwaysEnabled, nullptr},
        {kAlignLeft, &E::OnAlignLeft, &E::HasFormat, &E::IsAlignLeft},
        {kAlignCenter, &E::OnAlignCenter, &E::HasFormat, &E::IsAlignCenter},
        {kAlignRight, &E::OnAlignRight, &E::HasFormat, &E::IsAlignRight},
        {kJustify, &E::OnJustify, &E::HasFormat, &E::IsJustify},
        {kIncreaseIndent, &E::OnIncreaseIndent, &E::HasFormat, nullptr},
        {kDecreaseIndent, &E::OnDecreaseIndent, &E::CanDecreaseIndent, nullptr},
        {kBullets, &E::OnBullets, &E::HasFormat, &E::IsBulletOn},
        {kTextBlockBackground, &E::OnTextBlockBackground, &E::AlwaysEnabled, nullptr},
        {kNoBackground, &E::OnNoBackground, &E::AlwaysEnabled, &E::HasNoBackground},
        {kTextBlockBorder, &E::OnTextBlockBorder, &E::AlwaysEnabled, nullptr},
        {kNoBorder, &E::OnNoBorder, &E::AlwaysEnabled, &E::HasNoBorder},
    };
    return kCommands;
}

// Line-spacing ids are looked up first and skip the enabled test, since OnLineSpacing checks for a
// format itself. For the table's commands, true means the action was called, and false means the
// id is unknown or its command is disabled.
bool VQTextEditor::RunCommand(uint32_t id) {
    if (VQTextTables::FindLineSpacing(id)) {
        OnLineSpacing(id);
        return true;
    }
    for (const Command& c : GetCommands()) {
        if (c.id != id) continue;
        // Tested again at the moment of running, so a caller need not have asked IsCommandEnabled
        // first.
        if (!(this->*c.enabled)()) return false;
        (this->*c.run)();
        return true;
    }
    return false;
}

bool VQTextEditor::IsCommandEnabled(uint32_t id) const {
    // The spacing button opens the list of its items.
    if (VQTextTables::FindLineSpacing(id) || id == kLineSpacing) return true;
    for (const Command& c : GetCommands())
        if (c.id == id) return (this->*c.enabled)();
    return false;
}

bool VQTextEditor::IsCommandChecked(uint32_t id) const {
    for (const Command& c : GetCommands())
        if (c.id == id) return c.checked && (this->*c.checked)();
    return false;
}

// The order here is the order handed to the caller. Each id also has a row in GetCommands, which
// an added id needs as well for RunCommand to find it.
std::span<const uint32_t> VQTextEditor::MiniToolbarCommands() {
    static constexpr uint32_t kIds[] = {kFontBox,  kSizeBox,     kFontColor,  kGrowFont,       kShrinkFont,
                                        kBold,     kItalic,      kAlignLeft,  kAlignCenter,    kAlignRight,
                                        kJustify,  kDecreaseIndent, kIncreaseIndent, kBullets};
    return kIds;
}

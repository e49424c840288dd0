/*
 * Carries a theme's values to a set of controls and back. Attach fills the controls and starts
 * listening; Commit sends a control's id to the method that reads it and changes the theme inside
 * one undo group; OnChange rewrites the controls when undo, redo or other code changes the theme.
 * The designer's four texts share one table instead of four sets of methods. The private helpers
 * use the theme without a null check, so Attach, Commit and OnChange test it before calling them.
 */
#include "designer/settings/VQThemeSettingsForm.h"

#include <algorithm>
#include <cstdlib>

#include "assets/core/VQAssetStrings.h"
#include "assets/theme/VQCAssetTheme.h"
#include "designer/settings/VQDesignerStrings.h"
#include "designer/settings/VQDesignerUndoGroup.h"
#include "foundation/undo/VQNamedUndoObject.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/uniqueid/VQUniqueID.h"

namespace {

// Ties one edit to the theme: get and set are member pointers, called on the attached theme. The
// lookups below return the first match, so control and change must each be unique in the table.
struct DesignerField {
    int32_t control;
    int32_t change;
    uint32_t undoText;
    const VQString& (VQCAssetTheme::*get)() const;
    void (VQCAssetTheme::*set)(const VQString&);
};

constexpr DesignerField kDesignerFields[] = {
    {VQThemeSettingsForm::kDesignerName, VQCAssetTheme::kChangeDesignerName, VQAssetText::kDesignerName,
     &VQCAssetTheme::GetDesignerName, &VQCAssetTheme::SetDesignerName},
    {VQThemeSettingsForm::kDesignerCompany, VQCAssetTheme::kChangeDesignerCompany, VQAssetText::kDesignerCompany,
     &VQCAssetTheme::GetDesignerCompany, &VQCAssetTheme::SetDesignerCompany},
    {VQThemeSettingsForm::kDesignerContact, VQCAssetTheme::kChangeDesignerContact, VQAssetText::kDesignerContact,
     &VQCAssetTheme::GetDesignerContact, &VQCAssetTheme::SetDesignerContact},
    {VQThemeSettingsForm::kDesignerNotes, VQCAssetTheme::kChangeDesignerNotes, VQAssetText::kDesignerNotes,
     &VQCAssetTheme::GetDesignerNotes, &VQCAssetTheme::SetDesignerNotes},
};

const DesignerField* FieldOfControl(int32_t control) {
    for (const DesignerField& field : kDesignerFields)
        if (field.control == control) return &field;
    return nullptr;
}

const DesignerField* FieldOfChange(int code) {
    for (const DesignerField& field : kDesignerFields)
        if (field.change == code) return &field;
    return nullptr;
}

// The digits of an integer edit (digits only); an empty edit reads 0.
uint32_t ReadNumber(const std::string& text) { return uint32_t(std::strtoul(text.c_str(), nullptr, 10)); }

}  // namespace

VQThemeSettingsForm::VQThemeSettingsForm(VQThemeSettingsControls& controls) : m_controls(controls) {}

// Detaching takes the form off the theme's listeners, so the theme is not left calling a destroyed
// form.
VQThemeSettingsForm::~VQThemeSettingsForm() { Attach(nullptr); }

void VQThemeSettingsForm::Attach(VQCAssetTheme* theme) {
    // The former theme is used here, so it must still exist at this point. Removing the listener
    // first also means that attaching the same theme again does not register the form twice.
    if (m_theme) m_theme->RemoveListener(this);
    m_theme = theme;
    if (!m_theme) return;
    RefreshName();
    RefreshUniqueId();
    RefreshVersion();
    for (const DesignerField& field : kDesignerFields) RefreshDesigner(field.control);
    m_theme->AddListener(this);
}

void VQThemeSettingsForm::RefreshName() { m_controls.SetText(kThemeName, m_theme->GetName().ToUtf8()); }

void VQThemeSettingsForm::RefreshUniqueId() {
    VQString text;
    m_theme->GetThemeId().Format(&text);
    const std::string id = text.ToUtf8();
    // "xxxxxxxx-xxxx-xxxx": the three groups in their edits.
    m_controls.SetText(kIdFirst, id.substr(0, 8));
    // substr throws when its start lies past the end, hence the length tests: a short id leaves
    // the later edits empty. "12345678-9abc-def0" is split into "12345678", "9abc" and "def0".
    m_controls.SetText(kIdSecond, id.size() > 9 ? id.substr(9, 4) : std::string());
    m_controls.SetText(kIdThird, id.size() > 14 ? id.substr(14, 4) : std::string());
}

void VQThemeSettingsForm::RefreshVersion() {
    m_controls.SetText(kVersionMajor, std::to_string(m_theme->GetVersionMajor()));
    m_controls.SetText(kVersionMinor, std::to_string(m_theme->GetVersionMinor()));
    m_controls.SetText(kVersionBuild, std::to_string(m_theme->GetVersionBuild()));
    m_controls.SetChecked(kAutoIncrement, m_theme->GetThemeOptionWord() & VQCAssetTheme::kOptionIncrementBuild);
}

void VQThemeSettingsForm::RefreshDesigner(int32_t control) {
    if (const DesignerField* field = FieldOfControl(control))
        m_controls.SetText(control, (m_theme->*field->get)().ToUtf8());
}

void VQThemeSettingsForm::Commit(int32_t control) {
    if (!m_theme) return;
    switch (control) {
    case kThemeName: CommitName(); break;
    case kVersionMajor:
    case kVersionMinor:
    case kVersionBuild: CommitVersion(); break;
    case kAutoIncrement: CommitAutoIncrement(); break;
    case kGenerateId: GenerateUniqueId(); break;
    // An id without a commit of its own, such as a group box or an edit of the unique id, also
    // lands here and is dropped when the table has no row for it.
    default: CommitDesigner(control); break;
    }
}

void VQThemeSettingsForm::CommitName() {
    const VQString text = VQString::FromUtf8(m_controls.GetText(kThemeName));
    const VQString old = m_theme->GetName();
    // Leaving the edit without a change commits too; this test keeps that from adding an undo
    // step.
    if (text.Compare(old.c_str()) == 0) return;
    VQString description;
    description.Format(VQDesignerString(VQDesignerText::kChangeName).c_str(), old.c_str(), text.c_str());
    VQInUndoGroup(description, [&] { m_theme->SetName(text.c_str()); });
}

void VQThemeSettingsForm::CommitDesigner(int32_t control) {
    const DesignerField* field = FieldOfControl(control);
    if (!field) return;
    const VQString text = VQString::FromUtf8(m_controls.GetText(control));
    if (text.Compare((m_theme->*field->get)().c_str()) == 0) return;
    VQInUndoGroup(VQAssetString(field->undoText), [&] { (m_theme->*field->set)(text); });
}

// The three edits are committed as one version, whichever of them was left. With 1.2.3 in the
// theme and the minor edit changed to 5, all three are read and SetVersion gets 1, 5, 3 in one
// undo step.
void VQThemeSettingsForm::CommitVersion() {
    const uint32_t major = ReadNumber(m_controls.GetText(kVersionMajor));
    const uint32_t minor = ReadNumber(m_controls.GetText(kVersionMinor));
    const uint32_t build = ReadNumber(m_controls.GetText(kVersionBuild));
    if (major == m_theme->GetVersionMajor() && minor == m_theme->GetVersionMinor() &&
        build == m_theme->GetVersionBuild())
        return;
    VQInUndoGroup(VQAssetString(VQAssetText::kThemeVersion), [&] { m_theme->SetVersion(major, minor, build); });
}

void VQThemeSettingsForm::CommitAutoIncrement() {
    const bool on = m_controls.IsChecked(kAutoIncrement);
    // The masked option word is reduced to true or false first, because the set bit need not have
    // the value 1.
    if (on == ((m_theme->GetThemeOptionWord() & VQCAssetTheme::kOptionIncrementBuild) != 0)) return;
    VQInUndoGroup(VQDesignerString(VQDesignerText::kAutoIncrementBuild), [&] { m_theme->SetFlag(on); });
}

// There is no comparison with the old id here, so each click makes an undo step.
void VQThemeSettingsForm::GenerateUniqueId() {
    VQUniqueID id;
    id.Generate();
    uint8_t bytes[VQUniqueID::kSize] = {};
    const int length = id.GetBytes(bytes, int(sizeof bytes));
    VQInUndoGroup(VQDesignerString(VQDesignerText::kChangeUniqueId), [&] { m_theme->SetThemeId(bytes, length); });
    // OnChange passes over an id change outside undo and redo, so the new id has to be shown from
    // here.
    RefreshUniqueId();
}

void VQThemeSettingsForm::OnChange(VQChangeObject* sender, int code, void*) {
    if (!m_theme || sender != m_theme) return;
    // A version set by other code shows at once; everything else came from the form's
    // own edits unless undo or redo applies it.
    const bool replaying = IsUndoOrRedoInProgress();
    if (code == VQCAssetTheme::kChangeVersion || (replaying && code == VQCAssetTheme::kChangeOption)) {
        RefreshVersion();
        return;
    }
    if (!replaying) return;
    if (code == VQNamedUndoObject::kPropertyName) RefreshName();
    else if (code == VQCAssetTheme::kChangeThemeId) RefreshUniqueId();
    else if (const DesignerField* field = FieldOfChange(code)) RefreshDesigner(field->control);
}

// The groups keep a right margin equal to their left one, and the edits move by as much as the
// groups grow. With a left of 10 and initial rights of 300 and 290, a client width of 400 gives
// 390 and 380; a width of 200 gives 300 and 290 again.
VQThemeSettingsForm::WideRight VQThemeSettingsForm::RightEdges(int32_t clientWidth, int32_t groupLeft,
                                                               int32_t groupInitialRight, int32_t editInitialRight) {
    const int32_t groups = std::max(clientWidth - groupLeft, groupInitialRight);
    const int32_t edits = std::max(editInitialRight + (groups - groupInitialRight), editInitialRight);
    return {groups, edits};
}

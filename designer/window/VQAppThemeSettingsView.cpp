/*
 * Lays out a theme's name, version, unique id and designer details as toolkit controls and lets a
 * form object carry the values between them and the theme. The form reads and writes the controls
 * by id through four private overrides, and the window's command handler tells it when to commit
 * one. Build places the controls and records their first rectangles, FitTexts widens what the font
 * needs wider, and OnSlotSize stretches copies of those rectangles to the slot. The controls have
 * to exist before either of the last two runs, so the constructor starts with Build.
 */
#include "designer/window/VQAppThemeSettingsView.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/toolkit/VQToolkitControls.h"

namespace {

using Form = VQThemeSettingsForm;

// Dialog units of the form's 8-point font in pixels (FitTexts widens what the toolkit's
// font needs more room for).
VQToolkitRect Units(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Multiplying before dividing keeps the fraction until the end, and the integer division then
    // rounds down: Units(55, 18, 314, 12), the name edit, becomes x 82, y 29, width 471, height
    // 19.
    return {x * 3 / 2, y * 13 / 8, width * 3 / 2, height * 13 / 8};
}

// The " -" labels between the unique id's groups, moved with them.
constexpr int32_t kIdDashFirst = 2001, kIdDashSecond = 2002;

// Digits only, for the version's numbers: the edit's text after the change, or nothing.
std::optional<std::string> DigitsOnly(const std::string& text, size_t selStart, size_t selEnd,
                                      const std::string& inserted) {
    // One character that is no digit refuses the whole insertion, so a pasted "1.2" changes
    // nothing. An empty insertion, as for a deletion, passes.
    if (inserted.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    // The end of the selection is capped because substr throws when it starts past the end of the
    // text. With "120", a selection from 1 to 2 and "5" inserted, the result is "150".
    return text.substr(0, selStart) + inserted + text.substr(std::min(selEnd, text.size()));
}

// A group's title, in the dialog's font made bold.
VQToolkitTextStyle BoldText() {
    VQToolkitTextStyle style;
    style.bold = true;
    return style;
}

}  // namespace

// The 10 by 10 rectangle is only a placeholder; OnSlotSize below gives the window the page's real
// size before it is shown.
VQAppThemeSettingsView::VQAppThemeSettingsView(VQToolkitDialog& page) : m_window(page, VQToolkitRect{0, 0, 10, 10}) {
    Build();
    m_window.SetCommandHandler([this](int32_t id, int32_t code) {
        // Clicks commit for the check box and the generate button alone, as they have no text to
        // finish; the edits wait for Return or the loss of focus.
        const bool commit =
            code == VQToolkitNotify::kEnter || code == VQToolkitNotify::kKillFocus ||
            (code == VQToolkitNotify::kClicked && (id == Form::kAutoIncrement || id == Form::kGenerateId));
        if (commit) m_form.Commit(id);
    });
    // The page already has a size, so it is applied at once instead of waiting for the first
    // resize.
    int32_t width = 0, height = 0;
    page.GetClientSize(width, height);
    OnSlotSize(width, height);
    m_window.ShowPane(true);
}

// Detaches the theme while the window and this class's overrides still exist, so whatever the form
// does to its controls on detaching reaches live ones.
VQAppThemeSettingsView::~VQAppThemeSettingsView() { m_form.Attach(nullptr); }

void VQAppThemeSettingsView::Build() {
    VQToolkitDialog& w = m_window;
    w.AddText(Form::kThemeGroup, " Theme Information ", Units(5, 5, 370, 10), BoldText());
    // Labels that are not addressed again share the id -1. The group titles and the two dashes
    // have ids of their own because they are moved or resized later.
    w.AddText(-1, "Name", Units(15, 19, 35, 10));
    w.AddEdit(Form::kThemeName, "", Units(55, 18, 314, 12));
    w.AddText(-1, "Version", Units(15, 36, 35, 10));
    w.AddText(-1, "Major", Units(55, 36, 20, 10));
    w.AddText(-1, "Minor", Units(114, 36, 20, 10));
    w.AddText(-1, "Build", Units(171, 36, 18, 10));
    const VQToolkitEditFilter digits = DigitsOnly;
    w.AddEdit(Form::kVersionMajor, "", Units(77, 34, 30, 12), digits);
    w.AddEdit(Form::kVersionMinor, "", Units(134, 34, 30, 12), digits);
    w.AddEdit(Form::kVersionBuild, "", Units(189, 34, 35, 12), digits);
    w.AddCheckBox(Form::kAutoIncrement, "Auto-Increment Build Number", Units(235, 33, 134, 14));
    w.AddText(-1, "Unique ID", Units(15, 51, 38, 10));
    w.AddEdit(Form::kIdFirst, "", Units(55, 50, 44, 12));
    w.AddText(kIdDashFirst, " -", Units(100, 52, 8, 10));
    w.AddEdit(Form::kIdSecond, "", Units(108, 50, 24, 12));
    w.AddText(kIdDashSecond, " -", Units(133, 52, 8, 10));
    w.AddEdit(Form::kIdThird, "", Units(141, 50, 24, 12));
    // The id's edits are for display: the user cannot type in them, and the form fills them
    // through SetText.
    for (int32_t id : {Form::kIdFirst, Form::kIdSecond, Form::kIdThird}) w.Enable(id, false);
    w.AddButton(Form::kGenerateId, "Generate New Unique ID", Units(171, 49, 120, 14));
    w.AddText(Form::kDesignerGroup, " Designer Information ", Units(5, 74, 176, 10), BoldText());
    w.AddText(-1, "Name", Units(15, 87, 35, 10));
    w.AddEdit(Form::kDesignerName, "", Units(55, 86, 120, 12));
    w.AddText(-1, "Company", Units(15, 103, 38, 10));
    w.AddEdit(Form::kDesignerCompany, "", Units(55, 102, 120, 12));
    w.AddText(-1, "Contact", Units(15, 119, 38, 10));
    w.AddMultiLineEdit(Form::kDesignerContact, "", Units(55, 118, 120, 72));
    w.AddText(Form::kNotesGroup, " Designer Notes ", Units(187, 74, 188, 10), BoldText());
    w.AddMultiLineEdit(Form::kDesignerNotes, "", Units(193, 86, 175, 104));
    // Recorded before FitTexts runs, because it works out the group's margin from these rectangles
    // and then widens two of them in place.
    m_groupInitial = w.GetRect(Form::kThemeGroup);
    m_nameInitial = w.GetRect(Form::kThemeName);
    m_notesInitial = w.GetRect(Form::kDesignerNotes);
    m_notesGroupInitial = w.GetRect(Form::kNotesGroup);
    FitTexts();
}

// Can be run repeatedly: a control that was widened already fits the next time, so nothing moves
// twice. Both Build and OnSlotSize rely on this.
void VQAppThemeSettingsView::FitTexts() {
    VQToolkitDialog& w = m_window;
    // The check box keeps its text whole.
    VQToolkitRect check = w.GetRect(Form::kAutoIncrement);
    check.width = std::max(check.width, w.GetFittingWidth(Form::kAutoIncrement, std::string()));
    w.SetRect(Form::kAutoIncrement, check);
    // The unique id's row: each group as wide as its digits need, the dashes and the
    // button moved along by what the groups grew.
    int32_t shift = 0;
    // Listed from left to right, since each entry is moved by the growth of those before it. The
    // zeros are sample digits that stand for the longest text a group holds.
    const std::pair<int32_t, const char*> row[] = {{Form::kIdFirst, "00000000"}, {kIdDashFirst, nullptr},
                                                   {Form::kIdSecond, "0000"},    {kIdDashSecond, nullptr},
                                                   {Form::kIdThird, "0000"},     {Form::kGenerateId, nullptr}};
    for (const auto& [id, digits] : row) {
        VQToolkitRect rect = w.GetRect(id);
        rect.x += shift;
        const int32_t needed = w.GetFittingWidth(id, digits ? digits : "");
        // If the first group is 66 wide and needs 76, everything after it moves right by 10; a
        // second group growing by 4 makes that 14 for the rest. The dashes are moved but keep
        // their width.
        if (needed > rect.width && (digits || id == Form::kGenerateId)) {
            shift += needed - rect.width;
            rect.width = needed;
        }
        w.SetRect(id, rect);
    }
    // The theme group and the name edit reach past the widest row the group holds, the
    // group keeping its margin; they never narrow below that on resizing.
    const VQToolkitRect button = w.GetRect(Form::kGenerateId);
    // In the form's units the check box ends at 553, just where the name edit does. Should its
    // text need 220 pixels instead of 201, the edge becomes 572, the name edit grows to 490 and
    // the group to 574, which keeps the margin of 9.
    const int32_t right = std::max(button.x + button.width, check.x + check.width);
    const int32_t margin = m_groupInitial.x + m_groupInitial.width - (m_nameInitial.x + m_nameInitial.width);
    m_nameInitial.width = std::max(m_nameInitial.width, right - m_nameInitial.x);
    m_groupInitial.width =
        std::max(m_groupInitial.width, m_nameInitial.x + m_nameInitial.width + margin - m_groupInitial.x);
}

void VQAppThemeSettingsView::Attach(VQCAssetTheme* theme) { m_form.Attach(theme); }

void VQAppThemeSettingsView::OnSlotSize(int32_t width, int32_t height) {
    m_window.SetPaneRect({0, 0, width, height});
    // The edits know their frames' sizes only once they are on the screen.
    FitTexts();
    // The groups and the wide edits follow the width, never below their first size.
    const Form::WideRight right = Form::RightEdges(width, m_groupInitial.x, m_groupInitial.x + m_groupInitial.width,
                                                   m_nameInitial.x + m_nameInitial.width);
    // Works on copies, so each resize starts from the first rectangles and a narrow slot followed
    // by a wide one leaves no trace.
    VQToolkitRect group = m_groupInitial, name = m_nameInitial, notes = m_notesInitial,
                  notesGroup = m_notesGroupInitial;
    // RightEdges gives one right edge for the groups and one for the edits; taking away each
    // control's own x turns it into a width, so controls that start at different places still line
    // up on the right.
    group.width = right.groups - group.x;
    name.width = right.edits - name.x;
    notesGroup.width = right.groups - notesGroup.x;
    notes.width = right.edits - notes.x;
    m_window.SetRect(Form::kThemeGroup, group);
    m_window.SetRect(Form::kThemeName, name);
    m_window.SetRect(Form::kNotesGroup, notesGroup);
    m_window.SetRect(Form::kDesignerNotes, notes);
}

void VQAppThemeSettingsView::Show(bool on) { m_window.ShowPane(on); }

void VQAppThemeSettingsView::WriteState(std::ostream& out) const {
    out << "settings-version " << m_window.GetText(Form::kVersionMajor) << "." << m_window.GetText(Form::kVersionMinor)
        << "." << m_window.GetText(Form::kVersionBuild) << "\n"
        << "settings-designer " << m_window.GetText(Form::kDesignerName) << "\n";
    for (const int32_t id : {Form::kThemeName, Form::kVersionMinor, Form::kDesignerName}) {
        const VQToolkitRect rect = m_window.GetScreenRect(id);
        // A control without an area on the screen gets no line, as it has no centre to click.
        if (rect.width > 0 && rect.height > 0)
            out << "settings-field-" << id << " " << rect.x + rect.width / 2 << " " << rect.y + rect.height / 2 << "\n";
    }
    // The labels shown, and each control whose text must show whole: its width and the
    // width its text needs.
    out << "settings-labels ";
    for (const std::string& label : m_window.GetShownLabels()) out << "|" << label;
    out << "\n";
    // The same sample digits as in FitTexts, so the width needed here is the one the layout was
    // made for.
    const std::pair<int32_t, const char*> fitted[] = {{Form::kIdFirst, "00000000"},
                                                      {Form::kIdSecond, "0000"},
                                                      {Form::kIdThird, "0000"},
                                                      {Form::kAutoIncrement, ""},
                                                      {Form::kGenerateId, ""}};
    // The control's width comes first and the needed width second; the text shows whole when the
    // first is at least the second.
    for (const auto& [id, text] : fitted)
        out << "settings-fit-" << id << " " << m_window.GetRect(id).width << " " << m_window.GetFittingWidth(id, text)
            << "\n";
}

// This and the three methods below are the form's access to the controls. They are private because
// the form calls them through the VQThemeSettingsControls interface it was given at construction.
std::string VQAppThemeSettingsView::GetText(int32_t id) const { return m_window.GetText(id); }

void VQAppThemeSettingsView::SetText(int32_t id, const std::string& text) { m_window.SetText(id, text); }

bool VQAppThemeSettingsView::IsChecked(int32_t id) const { return m_window.IsChecked(id); }

void VQAppThemeSettingsView::SetChecked(int32_t id, bool on) { m_window.SetChecked(id, on); }

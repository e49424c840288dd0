/*
 * Builds a floating row of toggle buttons whose look follows a state set from outside, not the
 * user's clicks. A press runs from the button's handler to the owner's callback, and the owner
 * answers through SetState, which records the state and updates the button. Two maps keyed by
 * command number link these paths. Position queries give a result only while the bar is shown.
 */
#include "platform/toolkit/VQToolkitPopupBar.h"

#include <wx/popupwin.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <map>

#include "platform/toolkit/VQToolkitControls_p.h"

struct VQToolkitPopupBar::Impl : public wxPopupWindow {
    Impl(wxWindow* owner, const std::vector<Button>& buttons, std::function<void(uint32_t)> onCommand)
        : wxPopupWindow(owner, wxBORDER_SIMPLE), command(std::move(onCommand)) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (const Button& button : buttons) {
            auto* toggle = new wxToggleButton(this, wxID_ANY, wxString::FromUTF8(button.label), wxDefaultPosition,
                                              wxDefaultSize, wxBU_EXACTFIT);
            if (!button.tooltip.empty()) toggle->SetToolTip(wxString::FromUTF8(button.tooltip));
            // Copied because the handler outlives the caller's button list.
            const uint32_t id = button.command;
            toggle->Bind(wxEVT_TOGGLEBUTTON, [this, id, toggle](wxCommandEvent&) {
                // The button shows its command's state, not its own toggling.
                toggle->SetValue(checked[id]);
                // Called after the toggle is put back, so a SetState made inside the callback has
                // the last word: an unchecked button goes down on the click, is raised again, and
                // stays down only if the callback checks it.
                if (command) command(id);
            });
            row->Add(toggle, 0, wxALL, 1);
            byCommand[id] = toggle;
        }
        SetSizerAndFit(row);
    }

    std::function<void(uint32_t)> command;
    std::map<uint32_t, wxToggleButton*> byCommand;
    // A command without an entry reads as false, so buttons start unchecked.
    std::map<uint32_t, bool> checked;
};

// The owner's window is the bar's parent and deletes its children, so this object must be
// destroyed before the owner.
VQToolkitPopupBar::VQToolkitPopupBar(VQToolkitDialog& owner, const std::vector<Button>& buttons,
                                     std::function<void(uint32_t)> onCommand)
    : m_impl(new Impl(VQToolkitDialogWindow(owner), buttons, std::move(onCommand))) {}

VQToolkitPopupBar::~VQToolkitPopupBar() {
    // Gone at once, with its owner still there.
    delete m_impl.release();
}

void VQToolkitPopupBar::SetState(uint32_t command, bool enabled, bool checked) {
    const auto found = m_impl->byCommand.find(command);
    if (found == m_impl->byCommand.end()) return;
    m_impl->checked[command] = checked;
    found->second->Enable(enabled);
    found->second->SetValue(checked);
}

void VQToolkitPopupBar::PopUpAt(int32_t x, int32_t y) {
    // With an anchor of zero size the corner lands on the point itself, unless the bar would not
    // fit on the screen there.
    m_impl->Position(wxPoint(x, y), wxSize(0, 0));
    m_impl->Show();
}

void VQToolkitPopupBar::Hide() { m_impl->Hide(); }

bool VQToolkitPopupBar::IsShown() const { return m_impl->IsShown(); }

VQToolkitRect VQToolkitPopupBar::GetScreenRect() const {
    if (!m_impl->IsShown()) return {};
    const wxRect rect = m_impl->GetScreenRect();
    return VQToolkitRect{rect.x, rect.y, rect.width, rect.height};
}

// On false, x and y are left untouched. Halves round down: a button at 100 that is 25 wide gives
// 112.
bool VQToolkitPopupBar::GetButtonCentre(uint32_t command, int32_t& x, int32_t& y) const {
    const auto found = m_impl->byCommand.find(command);
    if (found == m_impl->byCommand.end() || !m_impl->IsShown()) return false;
    const wxRect rect = found->second->GetScreenRect();
    x = rect.x + rect.width / 2;
    y = rect.y + rect.height / 2;
    return true;
}

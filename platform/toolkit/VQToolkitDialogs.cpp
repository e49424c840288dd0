// The program's dialogs of placed controls.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/html/htmlwin.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <map>

#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitControls_p.h"
#include "platform/toolkit/VQToolkitDialogAccess_p.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "platform/toolkit/VQToolkitFrameAccess_p.h"

namespace {

// Dialogs and panes are built here from wxWidgets controls placed at pixel rectangles and
// addressed by the program's own integer ids. An Add method creates the control as a child of the
// Impl's window, ties its events to the command or focus handler, and records it in the id map;
// the getters and setters look it up there, and an unknown id does nothing or gives an empty
// answer. A dialog and a pane share this code: the pane has no wxDialog, and the modal and pane
// methods branch on that. ShowModal sets the state that the Escape and close handlers read, so
// these end a modal run but merely hide a modeless dialog. Strings cross the boundary as UTF-8.
wxString DialogText(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// HTML text that never follows its links.
class DialogHtml : public wxHtmlWindow {
public:
    DialogHtml(wxWindow* parent, int id, const wxPoint& place, const wxSize& size)
        : wxHtmlWindow(parent, id, place, size, wxHW_SCROLLBAR_AUTO | wxBORDER_THEME) {}
    // The base class would load the link's target into the window; the empty body keeps the page
    // that was set.
    void OnLinkClicked(const wxHtmlLinkInfo&) override {}
    // Asked for images as well as pages, so pictures the HTML refers to by URL are not fetched
    // either. Text given through SetPage does not pass here.
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType, const wxString&, wxString*) const override {
        return wxHTML_BLOCK;
    }
};

}  // namespace

// Event lambdas hold a raw pointer to this struct. That works because the destructor's body
// deletes the window before the members go: an event raised during the teardown, such as a lost
// focus, still finds the handlers and the map.
struct VQToolkitDialog::Impl {
    wxDialog* dialog = nullptr;  // null for a pane
    wxWindow* window = nullptr;  // the dialog, or the pane's panel: the controls' parent
    // Borrowed pointers: the parent window owns the controls. Those added with a negative id are
    // missing here.
    std::map<int32_t, wxWindow*> controls;
    std::function<void(int32_t, int32_t)> handler;
    // Called when a modeless dialog is closed by the user, after it is hidden; a modal run reports
    // through its answer instead.
    std::function<void()> onClose;
    std::function<void(int32_t, bool)> focusHandler;
    // The answer of a modal run ended by Escape or the close box. ShowModal overwrites it before
    // each run.
    int32_t escapeAnswer = 2;
    // True just while ShowModal runs; it decides whether closing ends the modal loop or hides the
    // dialog.
    bool modal = false;
    // The busy pointer lasts as long as this object does, so destroying the dialog also ends it.
    std::unique_ptr<wxBusyCursor> busy;

    Impl(wxWindow* parent, const std::string& caption, int32_t width, int32_t height, bool closeBox) {
        // No resize border is asked for: the placed controls have fixed rectangles.
        long style = wxCAPTION;
        if (closeBox) style |= wxSYSTEM_MENU | wxCLOSE_BOX;
        dialog = new wxDialog(parent, wxID_ANY, DialogText(caption), wxDefaultPosition, wxDefaultSize, style);
        window = dialog;
        // The size is that of the client area, without caption and border, so the controls'
        // rectangles fit whatever decoration the system adds.
        dialog->SetClientSize(width, height);
        // Turns off wx's own Escape handling, which would look for a cancel button; the key hook
        // below answers instead.
        dialog->SetEscapeId(wxID_NONE);
        // The hook sees a key before the focused control does, so Escape ends a modal run even
        // from inside an edit. Other keys, and Escape in a modeless dialog, must be skipped on or
        // the controls would never get them.
        dialog->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_ESCAPE && modal) dialog->EndModal(escapeAnswer);
            else event.Skip();
        });
        dialog->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            if (modal) {
                dialog->EndModal(escapeAnswer);
                return;
            }
            // The window must survive the close, since the program's dialog object owns it and may
            // show it again.
            if (event.CanVeto()) event.Veto();
            dialog->Hide();
            if (onClose) onClose();
        });
    }
    // A pane: a borderless child of the frame's view, hidden until shown.
    Impl(wxWindow* view, VQToolkitRect rect) {
        // Leaves dialog null, which is what marks a pane. The traversal style lets Tab move
        // between the pane's controls.
        window = new wxPanel(view, wxID_ANY, wxPoint(rect.x, rect.y), wxSize(rect.width, rect.height),
                             wxBORDER_NONE | wxTAB_TRAVERSAL);
        window->Hide();
    }
    // Gone at once: the clients of its controls go with the program's dialog object.
    ~Impl() { delete window; }

    // Events that arrive before a command handler is set are dropped.
    void Notify(int32_t id, int32_t code) {
        if (handler) handler(id, code);
    }
    wxWindow* Find(int32_t id) const {
        const auto found = controls.find(id);
        return found == controls.end() ? nullptr : found->second;
    }
    // Null both for an unknown id and for a control of another kind, so callers need one test.
    template <typename T>
    T* FindAs(int32_t id) const {
        return dynamic_cast<T*>(Find(id));
    }
    void Add(int32_t id, wxWindow* control) {
        // A negative id is a control nobody addresses (a form's labels share -1): each
        // stays, owned by its parent window.
        if (id < 0) return;
        // Reusing an id replaces the control. Without this the old one would stay visible in the
        // window with nothing able to address it.
        if (wxWindow* old = Find(id)) old->Destroy();
        controls[id] = control;
    }
};

// The parent may be null and is then handed on as null.
VQToolkitDialog::VQToolkitDialog(VQToolkitFrame* parent, const std::string& caption, int32_t width, int32_t height,
                                 bool closeBox)
    : m_impl(std::make_unique<Impl>(parent ? VQToolkitFrameAccess::Window(parent) : nullptr, caption, width, height,
                                    closeBox)) {}

// A pane can be the parent too, because window is set for both kinds.
VQToolkitDialog::VQToolkitDialog(VQToolkitDialog* parent, const std::string& caption, int32_t width, int32_t height,
                                 bool closeBox)
    : m_impl(std::make_unique<Impl>(parent ? parent->m_impl->window : nullptr, caption, width, height, closeBox)) {}

// Defined where Impl is complete, as deleting it through the unique_ptr requires.
VQToolkitDialog::~VQToolkitDialog() = default;

// The label keeps its rectangle when SetText changes its text, since automatic resizing is off;
// centring relies on that.
void VQToolkitDialog::AddText(int32_t id, const std::string& text, VQToolkitRect rect, VQToolkitTextStyle style) {
    auto* label = new wxStaticText(m_impl->window, wxID_ANY, DialogText(text), wxPoint(rect.x, rect.y),
                                   wxSize(rect.width, rect.height),
                                   (style.centred ? wxALIGN_CENTRE_HORIZONTAL : 0) | wxST_NO_AUTORESIZE);
    if (style.font) label->SetFont(VQToolkitMakeFont(*style.font));
    // Must follow the font choice above: bold is derived from whichever font the label has by now.
    if (style.bold) label->SetFont(label->GetFont().Bold());
    // A negative colour keeps the system's text colour. Otherwise it is 0xRRGGBB: 0xFF8000 gives
    // red 255, green 128, blue 0.
    if (style.colour >= 0)
        label->SetForegroundColour(
            wxColour((style.colour >> 16) & 0xFF, (style.colour >> 8) & 0xFF, style.colour & 0xFF));
    m_impl->Add(id, label);
}

// The wx id is left to the toolkit and the program's id travels in the lambda, so wx attaches no
// meaning of its own to the button. A press only notifies; the owner has to call EndModal to
// finish the dialog.
void VQToolkitDialog::AddButton(int32_t id, const std::string& text, VQToolkitRect rect, bool isDefault) {
    auto* button = new wxButton(m_impl->window, wxID_ANY, DialogText(text), wxPoint(rect.x, rect.y),
                                wxSize(rect.width, rect.height));
    Impl* impl = m_impl.get();
    button->Bind(wxEVT_BUTTON, [impl, id](wxCommandEvent&) { impl->Notify(id, VQToolkitNotify::kClicked); });
    if (isDefault) button->SetDefault();
    m_impl->Add(id, button);
}

void VQToolkitDialog::AddCheckBox(int32_t id, const std::string& text, VQToolkitRect rect) {
    auto* box = new wxCheckBox(m_impl->window, wxID_ANY, DialogText(text), wxPoint(rect.x, rect.y),
                               wxSize(rect.width, rect.height));
    Impl* impl = m_impl.get();
    // Sends the same code as a button. The box has already changed by then, so IsChecked gives the
    // new state.
    box->Bind(wxEVT_CHECKBOX, [impl, id](wxCommandEvent&) { impl->Notify(id, VQToolkitNotify::kClicked); });
    m_impl->Add(id, box);
}

void VQToolkitDialog::AddList(int32_t id, const std::vector<std::string>& items, VQToolkitRect rect) {
    wxArrayString texts;
    for (const std::string& item : items) texts.Add(DialogText(item));
    auto* list = new wxChoice(m_impl->window, wxID_ANY, wxPoint(rect.x, rect.y), wxSize(rect.width, rect.height), texts);
    Impl* impl = m_impl.get();
    // Raised by the user's choice only; SetSelection does not come back as a notification.
    list->Bind(wxEVT_CHOICE, [impl, id](wxCommandEvent&) { impl->Notify(id, VQToolkitNotify::kSelectionChange); });
    m_impl->Add(id, list);
}

void VQToolkitDialog::AddEdit(int32_t id, const std::string& text, VQToolkitRect rect, VQToolkitEditFilter filter,
                              bool selectAllOnEnter) {
    auto* edit = new wxTextCtrl(m_impl->window, wxID_ANY, DialogText(text), wxPoint(rect.x, rect.y),
                                wxSize(rect.width, rect.height), wxWANTS_CHARS);
    Impl* impl = m_impl.get();
    // The lambda passes on the codes for Enter and for losing the focus, so an edit reaches the
    // command handler like the other controls.
    VQToolkitBindEditFilter(
        *edit, std::move(filter), [impl, id](int32_t code) { impl->Notify(id, code); }, selectAllOnEnter);
    // Makes one handler for each direction of the focus. The inner lambda copies what it needs,
    // since it outlives this local one.
    const auto focus = [impl, id](bool focused) {
        return [impl, id, focused](wxFocusEvent& event) {
            if (impl->focusHandler) impl->focusHandler(id, focused);
            // Skipped so that the toolkit's own focus handling still runs; without it the native
            // edit can misbehave.
            event.Skip();
        };
    };
    edit->Bind(wxEVT_SET_FOCUS, focus(true));
    edit->Bind(wxEVT_KILL_FOCUS, focus(false));
    m_impl->Add(id, edit);
}

// Takes no filter, so the loss of focus is reported here directly: first to the focus handler,
// then as kKillFocus to the command handler.
void VQToolkitDialog::AddMultiLineEdit(int32_t id, const std::string& text, VQToolkitRect rect) {
    auto* edit = new wxTextCtrl(m_impl->window, wxID_ANY, DialogText(text), wxPoint(rect.x, rect.y),
                                wxSize(rect.width, rect.height), wxTE_MULTILINE | wxWANTS_CHARS);
    Impl* impl = m_impl.get();
    edit->Bind(wxEVT_SET_FOCUS, [impl, id](wxFocusEvent& event) {
        if (impl->focusHandler) impl->focusHandler(id, true);
        event.Skip();
    });
    edit->Bind(wxEVT_KILL_FOCUS, [impl, id](wxFocusEvent& event) {
        if (impl->focusHandler) impl->focusHandler(id, false);
        impl->Notify(id, VQToolkitNotify::kKillFocus);
        event.Skip();
    });
    m_impl->Add(id, edit);
}

void VQToolkitDialog::AddHtml(int32_t id, const std::string& html, VQToolkitRect rect) {
    auto* view = new DialogHtml(m_impl->window, wxID_ANY, wxPoint(rect.x, rect.y), wxSize(rect.width, rect.height));
    view->SetPage(DialogText(html));
    m_impl->Add(id, view);
}

void VQToolkitDialog::AddScrollBar(int32_t id, VQToolkitRect rect) {
    auto* bar = new wxScrollBar(m_impl->window, wxID_ANY, wxPoint(rect.x, rect.y), wxSize(rect.width, rect.height),
                                wxSB_VERTICAL);
    Impl* impl = m_impl.get();
    // Binds one scroll event to one notification code. The code alone is sent; the owner reads the
    // place with GetScrollPosition.
    const auto bind = [bar, impl, id](const wxEventTypeTag<wxScrollEvent>& type, int32_t code) {
        bar->Bind(type, [impl, id, code](wxScrollEvent&) { impl->Notify(id, code); });
    };
    bind(wxEVT_SCROLL_LINEUP, VQToolkitNotify::kScrollLineUp);
    bind(wxEVT_SCROLL_LINEDOWN, VQToolkitNotify::kScrollLineDown);
    bind(wxEVT_SCROLL_PAGEUP, VQToolkitNotify::kScrollPageUp);
    bind(wxEVT_SCROLL_PAGEDOWN, VQToolkitNotify::kScrollPageDown);
    bind(wxEVT_SCROLL_THUMBTRACK, VQToolkitNotify::kScrollThumb);
    // The release sends the drag's code once more, so the owner also sees where the thumb came to
    // rest.
    bind(wxEVT_SCROLL_THUMBRELEASE, VQToolkitNotify::kScrollThumb);
    m_impl->Add(id, bar);
}

void VQToolkitDialog::SetScrollBar(int32_t id, int32_t position, int32_t page, int32_t range, bool enabled) {
    auto* bar = m_impl->FindAs<wxScrollBar>(id);
    if (!bar) return;
    // The page serves as both thumb size and page step. The highest position is range less page:
    // range 100 with page 20 stops at 80. Zero or negative sizes are raised to 1, so an empty list
    // gives a thumb that fills the bar.
    bar->SetScrollbar(position, std::max(1, page), std::max(1, range), std::max(1, page));
    bar->Enable(enabled);
}

int32_t VQToolkitDialog::GetScrollPosition(int32_t id) const {
    auto* bar = m_impl->FindAs<wxScrollBar>(id);
    return bar ? bar->GetThumbPosition() : 0;
}

int32_t VQToolkitDialog::GetScrollBarWidth() { return wxSystemSettings::GetMetric(wxSYS_VSCROLL_X); }

// The client is held by reference and must outlive the control. The returned handle is borrowed:
// it dies with the window, which happens when the dialog goes or when the same id is added again.
VQToolkitPixelControl* VQToolkitDialog::AddPixels(int32_t id, VQToolkitRect rect, VQToolkitPixelClient& client,
                                                  bool staticEdge) {
    auto* window = new VQToolkitPixelControl::Impl(m_impl->window, wxID_ANY, rect, client, staticEdge);
    m_impl->Add(id, window);
    // The handle lives with the window: the dialog keeps it as the window's client data.
    auto* handle = new VQToolkitPixelControl(window);
    window->Bind(wxEVT_DESTROY, [handle, window](wxWindowDestroyEvent& event) {
        // Destroy events of child windows travel up to this one; without the test a child's end
        // would delete the handle while the control still lives.
        if (event.GetWindow() == window) delete handle;
        event.Skip();
    });
    return handle;
}

// An edit's content is its value and an HTML view's its page; for the rest the label is set, so
// the kind has to be tested first.
void VQToolkitDialog::SetText(int32_t id, const std::string& text) {
    wxWindow* control = m_impl->Find(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) edit->SetValue(DialogText(text));
    else if (auto* html = dynamic_cast<wxHtmlWindow*>(control)) html->SetPage(DialogText(text));
    else if (control) control->SetLabel(DialogText(text));
}

std::string VQToolkitDialog::GetText(int32_t id) const {
    wxWindow* control = m_impl->Find(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) return edit->GetValue().utf8_string();
    // Empty when nothing is selected.
    if (auto* list = dynamic_cast<wxChoice*>(control)) return list->GetStringSelection().utf8_string();
    return control ? control->GetLabel().utf8_string() : std::string();
}

void VQToolkitDialog::Enable(int32_t id, bool on) {
    if (wxWindow* control = m_impl->Find(id)) control->Enable(on);
}

// Also false while the window holding the control is disabled, since wx counts the parents.
bool VQToolkitDialog::IsEnabled(int32_t id) const {
    wxWindow* control = m_impl->Find(id);
    return control && control->IsEnabled();
}

void VQToolkitDialog::Show(int32_t id, bool on) {
    if (wxWindow* control = m_impl->Find(id)) control->Show(on);
}

// The control's own flag: a control in a hidden pane can still answer true. GetScreenRect tests
// real visibility.
bool VQToolkitDialog::IsShown(int32_t id) const {
    wxWindow* control = m_impl->Find(id);
    return control && control->IsShown();
}

void VQToolkitDialog::SetChecked(int32_t id, bool on) {
    if (auto* box = m_impl->FindAs<wxCheckBox>(id)) box->SetValue(on);
}

bool VQToolkitDialog::IsChecked(int32_t id) const {
    auto* box = m_impl->FindAs<wxCheckBox>(id);
    return box && box->GetValue();
}

void VQToolkitDialog::SetSelection(int32_t id, int32_t index) {
    if (auto* list = m_impl->FindAs<wxChoice>(id)) list->SetSelection(index);
}

// -1 means either that nothing is selected or that the id is no list.
int32_t VQToolkitDialog::GetSelection(int32_t id) const {
    auto* list = m_impl->FindAs<wxChoice>(id);
    return list ? list->GetSelection() : -1;
}

void VQToolkitDialog::SetFocus(int32_t id) {
    if (wxWindow* control = m_impl->Find(id)) control->SetFocus();
}

void VQToolkitDialog::SelectAll(int32_t id) {
    // Only the selection: showing a position moves a single-line edit's caret there,
    // which drops the selection, and typing would then append to the old text.
    if (auto* edit = m_impl->FindAs<wxTextCtrl>(id)) edit->SelectAll();
}

// Relative to the dialog's or pane's client area, and given for hidden controls too.
VQToolkitRect VQToolkitDialog::GetRect(int32_t id) const {
    wxWindow* control = m_impl->Find(id);
    if (!control) return {};
    const wxRect rect = control->GetRect();
    return {rect.x, rect.y, rect.width, rect.height};
}

// For an edit, the text's width in its font plus the edit's own margins and border. Other controls
// answer with their best size for what they hold now, and text is not used.
int32_t VQToolkitDialog::GetFittingWidth(int32_t id, const std::string& text) const {
    wxWindow* control = m_impl->Find(id);
    if (!control) return 0;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        return edit->GetSizeFromTextSize(edit->GetTextExtent(DialogText(text)).x).x;
    return control->GetBestSize().x;
}

std::vector<std::string> VQToolkitDialog::GetShownLabels() const {
    std::vector<std::string> labels;
    // Walks the window's children instead of the map, because labels sharing a negative id are not
    // in it. Labels inside nested panes are not direct children and are left out.
    for (wxWindow* child : m_impl->window->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->IsShown())
            labels.push_back(label->GetLabel().utf8_string());
    return labels;
}

VQToolkitRect VQToolkitDialog::GetScreenRect(int32_t id) const {
    wxWindow* control = m_impl->Find(id);
    if (!control || !control->IsShownOnScreen()) return {};
    const wxRect rect = control->GetScreenRect();
    return {rect.x, rect.y, rect.width, rect.height};
}

void VQToolkitDialog::SetRect(int32_t id, VQToolkitRect rect) {
    if (wxWindow* control = m_impl->Find(id)) control->SetSize(rect.x, rect.y, rect.width, rect.height);
}

void VQToolkitDialog::SetBusy(bool busy) {
    // Calls do not nest: a second true changes nothing, and one false ends the busy pointer.
    if (busy && !m_impl->busy) m_impl->busy = std::make_unique<wxBusyCursor>();
    else if (!busy) m_impl->busy.reset();
}

void VQToolkitDialog::SetCommandHandler(std::function<void(int32_t, int32_t)> handler) {
    m_impl->handler = std::move(handler);
}

void VQToolkitDialog::SetFocusHandler(std::function<void(int32_t id, bool focused)> handler) {
    m_impl->focusHandler = std::move(handler);
}

// Binds a further handler at each call, where SetCommandHandler and SetFocusHandler replace the
// old one.
void VQToolkitDialog::SetIdleHandler(std::function<void()> handler) {
    m_impl->window->Bind(wxEVT_IDLE, [handler = std::move(handler)](wxIdleEvent& event) {
        if (handler) handler();
        event.Skip();
    });
}

int32_t VQToolkitDialog::ShowModal(int32_t escapeAnswer) {
    // A pane cannot run modally and answers at once as if dismissed.
    if (!m_impl->dialog) return escapeAnswer;
    m_impl->escapeAnswer = escapeAnswer;
    // Set before the loop starts, because the Escape and close handlers and EndModal read it while
    // ShowModal blocks.
    m_impl->modal = true;
    m_impl->dialog->CentreOnParent();
    const int answer = m_impl->dialog->ShowModal();
    m_impl->modal = false;
    return answer;
}

void VQToolkitDialog::EndModal(int32_t answer) {
    // Outside a modal run the call is ignored; wx does not allow ending a loop that is not
    // running.
    if (m_impl->modal) m_impl->dialog->EndModal(answer);
}

void VQToolkitDialog::ShowModeless(std::function<void()> onClose) {
    m_impl->onClose = std::move(onClose);
    m_impl->modal = false;
    m_impl->window->Show();
}

void VQToolkitDialog::SetCaption(const std::string& caption) {
    if (m_impl->dialog) m_impl->dialog->SetTitle(DialogText(caption));
}

// Runs function from the event loop, after the current event is done. If the window is destroyed
// first, the pending call is dropped with it. The function must not be empty, as it is called
// without a test.
void VQToolkitDialog::CallAfter(std::function<void()> function) {
    m_impl->window->CallAfter([function = std::move(function)] { function(); });
}

// The panel is a wx child of the view, which deletes its children, while Impl deletes the panel
// itself; so the pane's object has to go before its parent window. The same holds for a pane in a
// dialog.
VQToolkitDialog::VQToolkitDialog(VQToolkitFrame& frame, VQToolkitRect rect)
    : m_impl(std::make_unique<Impl>(VQToolkitFrameAccess::View(&frame), rect)) {}

VQToolkitDialog::VQToolkitDialog(VQToolkitDialog& parent, VQToolkitRect rect)
    : m_impl(std::make_unique<Impl>(parent.m_impl->window, rect)) {}

void VQToolkitDialog::GetClientSize(int32_t& width, int32_t& height) const {
    const wxSize size = m_impl->window->GetClientSize();
    width = size.x;
    height = size.y;
}

// Reports the client size, not the event's outer size, since controls are laid out in client
// coordinates. Repeated calls add handlers.
void VQToolkitDialog::SetSizeHandler(std::function<void(int32_t, int32_t)> handler) {
    m_impl->window->Bind(wxEVT_SIZE, [window = m_impl->window, handler = std::move(handler)](wxSizeEvent& event) {
        const wxSize size = window->GetClientSize();
        if (handler) handler(size.x, size.y);
        event.Skip();
    });
}

bool VQToolkitDialog::IsPane() const { return m_impl->dialog == nullptr; }

void VQToolkitDialog::SetPaneRect(VQToolkitRect rect) {
    if (!m_impl->dialog) m_impl->window->SetSize(rect.x, rect.y, rect.width, rect.height);
}

void VQToolkitDialog::ShowPane(bool on) {
    // A pane already in the wanted state is left alone, neither raised nor focused; RaisePane
    // brings a shown one forward.
    if (m_impl->dialog || m_impl->window->IsShown() == on) return;
    wxWindow* pane = m_impl->window;
    if (!on) {
        // GTK leaves a window whose focus is hidden with no focus at all, and the frame's
        // shortcuts (Ctrl+Z) then reach no window: the focus goes to the pane's parent.
        wxWindow* focus = wxWindow::FindFocus();
        // Done before the pane is hidden, and only if the focus is on the pane or inside it; a
        // focus elsewhere is not disturbed.
        if (focus && (focus == pane || pane->IsDescendant(focus)) && pane->GetParent()) pane->GetParent()->SetFocus();
    }
    pane->Show(on);
    if (!on) return;
    // Panes can overlap as siblings in one view, so the newly shown one is put on top.
    pane->Raise();
    // A pane shown where the focus is nowhere or hidden takes it.
    wxWindow* focus = wxWindow::FindFocus();
    // A visible control that has the focus keeps it, so showing a pane does not interrupt typing
    // elsewhere.
    if (!focus || !focus->IsShownOnScreen()) pane->SetFocus();
}

void VQToolkitDialog::RaisePane() {
    if (!m_impl->dialog) m_impl->window->Raise();
}

bool VQToolkitDialog::IsPaneShown() const { return !m_impl->dialog && m_impl->window->IsShown(); }

// The dialog, or the panel of a pane. It stays owned by the VQToolkitDialog, and controls created
// in it are destroyed with it.
wxWindow* VQToolkitDialogWindow(VQToolkitDialog& dialog) { return dialog.GetImpl().window; }

wxWindow* VQToolkitDialogAccess::Window(VQToolkitDialog& dialog) { return dialog.GetImpl().window; }

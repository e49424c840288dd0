// The drawn band window above a frame's view, with its native controls.
#include "platform/toolkit/VQToolkitBandWindow.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/tooltip.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/toolkit/VQToolkitFrameAccess_p.h"
#include "platform/toolkit/VQToolkitPixels_p.h"

namespace {

wxString BandText(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// GTK lays a spin button's two buttons beside its entry, each as wide as a push button,
// which leaves the entry no room in the band's narrow spinners (GTK then complains of a
// negative size on every layout). The band's spinners get narrow buttons and an entry
// that asks for no width of its own.
void BandCompactSpinner(wxWindow* spinner) {
    // Built on the first call and shared by all the band's spinners after that. It is not
    // released, so it outlives every widget that uses it.
    static GtkCssProvider* const style = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css,
                                        "spinbutton button { min-width: 0; padding-left: 2px; padding-right: 2px; }"
                                        "spinbutton entry { min-width: 0; padding-left: 2px; padding-right: 2px; }",
                                        -1, nullptr);
        return css;
    }();
    auto* widget = static_cast<GtkWidget*>(spinner->GetHandle());
    if (!widget) return;
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(style),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    if (GTK_IS_ENTRY(widget)) gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
}

// One native control, what it was made as, and the program's text it was last given.
struct BandNative {
    VQToolkitBandControl::Kind kind;
    wxWindow* window = nullptr;
    std::string programText;
};

// The program's new text for a kept control (its handler answered a value, or the
// selection changed what it shows).
void BandSetText(wxWindow* window, const std::string& text) {
    // Goes by the window's real class. An edit and a combo box take the text through ChangeValue,
    // which sends no text event, so the program's own text is not handled as typing.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) {
        edit->ChangeValue(BandText(text));
    } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(window)) {
        // Text that is not a whole number leaves the spinner as it is. The clamp runs on the long,
        // before the cast to int: with a range of 0 to 100, "250" sets 100.
        long value = 0;
        if (BandText(text).ToLong(&value)) spin->SetValue(int(std::clamp<long>(value, spin->GetMin(), spin->GetMax())));
    } else if (auto* combo = dynamic_cast<wxComboBox*>(window)) {
        combo->ChangeValue(BandText(text));
    }
}

}  // namespace

// What the event handlers share. They hold a reference or pointer to this object, so it must keep
// its address and outlive the band window.
struct VQToolkitBandWindow::Impl {
    VQToolkitBandClient& client;
    VQToolkitCommandTable& commands;
    VQToolkitFrame& frame;
    wxWindow* band = nullptr;  // owned by the frame's window; null once destroyed
    // The controls now on the band, by the program's command. An entry is stored only with a
    // window, so SetControls uses the pointers without a test. The band owns the windows; the map
    // merely points to them.
    std::map<uint32_t, BandNative> natives;

    Impl(VQToolkitBandClient& c, VQToolkitCommandTable& t, VQToolkitFrame& f) : client(c), commands(t), frame(f) {}

    void Mouse(wxMouseEvent& event, int code) {
        // A press captures the pointer so that a drag keeps reporting its moves and its release
        // even outside the band. The HasCapture tests keep captures and releases paired when a
        // press or release comes twice.
        if (code == 4 && !band->HasCapture()) band->CaptureMouse();
        if (code == 5 && band->HasCapture()) band->ReleaseMouse();
        if (code == 3) {
            // The tooltip follows the part under the pointer.
            const wxString tip = wxString::FromUTF8(client.BandTooltipAt(event.GetX(), event.GetY()));
            wxToolTip* current = band->GetToolTip();
            if (tip.empty() && current) band->UnsetToolTip();
            else if (!tip.empty() && (!current || current->GetTip() != tip)) band->SetToolTip(tip);
        }
        client.OnBandMouse(event.GetX(), event.GetY(), code, event.LeftIsDown() || code == 4);
    }

    wxWindow* Make(const VQToolkitBandControl& control) {
        // Negative when the command is 0 or the table has no id left. The control then gets
        // wxID_ANY and still works, because its reports carry the command itself and not the
        // window id.
        const int id = commands.ToToolkit(control.command);
        const wxPoint position(control.x, control.y);
        const wxSize size(control.width, control.height);
        const uint32_t command = control.command;
        // Copied into each handler, with the command held by value: the control's description may
        // be gone by the time the user changes something.
        auto report = [this, command](const std::string& value) { client.OnBandControlChanged(command, value); };
        switch (control.kind) {
            case VQToolkitBandControl::Kind::edit: {
                auto* edit = new wxTextCtrl(band, id < 0 ? wxID_ANY : id, BandText(control.text), position, size,
                                            wxTE_PROCESS_ENTER);
                edit->Bind(wxEVT_TEXT_ENTER, [edit, report](wxCommandEvent&) { report(edit->GetValue().utf8_string()); });
                return edit;
            }
            case VQToolkitBandControl::Kind::combo: {
                wxArrayString items;
                for (const std::string& item : control.items) items.Add(BandText(item));
                if (!control.editable) {
                    auto* choice = new wxChoice(band, id < 0 ? wxID_ANY : id, position, size, items);
                    if (control.selected >= 0 && size_t(control.selected) < control.items.size())
                        choice->SetSelection(control.selected);
                    choice->Bind(wxEVT_CHOICE, [report](wxCommandEvent& event) { report(event.GetString().utf8_string()); });
                    return choice;
                }
                // A valid selection wins over the text: with the items "8" and "10" and selected 1
                // the box starts with "10", with selected -1 it starts with the control's text.
                const wxString value = control.selected >= 0 && size_t(control.selected) < control.items.size()
                                           ? BandText(control.items[size_t(control.selected)])
                                           : BandText(control.text);
                auto* combo = new wxComboBox(band, id < 0 ? wxID_ANY : id, value, position, size, items,
                                             wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
                combo->Bind(wxEVT_COMBOBOX, [report](wxCommandEvent& event) { report(event.GetString().utf8_string()); });
                combo->Bind(wxEVT_TEXT_ENTER, [combo, report](wxCommandEvent&) { report(combo->GetValue().utf8_string()); });
                return combo;
            }
            case VQToolkitBandControl::Kind::spinner: {
                // An empty text starts at the minimum. The upper limit is not taken below the
                // lower one: a minimum of 5 with a maximum of 0 gives the range 5 to 5, so
                // std::clamp, which needs ordered limits, stays valid.
                long value = control.minimum;
                if (!control.text.empty()) BandText(control.text).ToLong(&value);
                auto* spin = new wxSpinCtrl(band, id < 0 ? wxID_ANY : id, wxEmptyString, position, size,
                                            wxSP_ARROW_KEYS, control.minimum, std::max(control.minimum, control.maximum),
                                            int(std::clamp<long>(value, control.minimum, std::max(control.minimum, control.maximum))));
                spin->Bind(wxEVT_SPINCTRL, [report](wxSpinEvent& event) { report(std::to_string(event.GetPosition())); });
                BandCompactSpinner(spin);
                spin->SetSize(control.x, control.y, control.width, control.height);
                return spin;
            }
            case VQToolkitBandControl::Kind::date:
            case VQToolkitBandControl::Kind::time: {
                // The value counts milliseconds from the start of 1970 UTC, the scale wxDateTime
                // uses, and a change is reported as the same count in decimal digits.
                const wxDateTime value(wxLongLong(control.milliseconds));
                auto changed = [report](wxDateEvent& event) {
                    report(std::to_string(event.GetDate().GetValue().GetValue()));
                };
                if (control.kind == VQToolkitBandControl::Kind::date) {
                    auto* picker = new wxDatePickerCtrl(band, id < 0 ? wxID_ANY : id, value, position, size,
                                                        wxDP_DROPDOWN | wxDP_SHOWCENTURY);
                    picker->Bind(wxEVT_DATE_CHANGED, changed);
                    return picker;
                }
                auto* picker = new wxTimePickerCtrl(band, id < 0 ? wxID_ANY : id, value, position, size);
                picker->Bind(wxEVT_TIME_CHANGED, changed);
                return picker;
            }
        }
        return nullptr;
    }
};

VQToolkitBandWindow::VQToolkitBandWindow(VQToolkitFrame& frame, VQToolkitBandClient& client,
                                         VQToolkitCommandTable& commands)
    : m_impl(std::make_unique<Impl>(client, commands, frame)) {
    Impl& impl = *m_impl;
    wxWindow* parent = VQToolkitFrameAccess::Window(&frame);
    if (!parent) return;
    impl.band = new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 1), wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE);
    wxWindow* band = impl.band;
    band->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Destroy events travel up to the parent, so the band also hears those of its native controls.
    // The test lets only the band's own end clear the state; otherwise removing one control would
    // empty the map while SetControls walks it.
    band->Bind(wxEVT_DESTROY, [&impl](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == impl.band) {
            impl.band = nullptr;
            impl.natives.clear();
        }
        event.Skip();
    });
    band->Bind(wxEVT_PAINT, [&impl](wxPaintEvent&) {
        wxPaintDC dc(impl.band);
        for (wxRegionIterator part(impl.band->GetUpdateRegion()); part; ++part)
            VQToolkitPaintPixels(dc, part.GetRect(),
                                 [&impl](int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* rgb, size_t stride) {
                                     impl.client.CopyBandPixels(x, y, w, h, rgb, stride);
                                 });
    });
    band->Bind(wxEVT_SIZE, [&impl](wxSizeEvent& event) {
        const wxSize size = impl.band->GetClientSize();
        impl.client.OnBandSize(size.x, size.y);
        event.Skip();
    });
    band->Bind(wxEVT_MOTION, [&impl](wxMouseEvent& event) { impl.Mouse(event, 3); });
    band->Bind(wxEVT_LEFT_DOWN, [&impl](wxMouseEvent& event) { impl.Mouse(event, 4); });
    // The second press of a double click arrives as this event instead of wxEVT_LEFT_DOWN; without
    // the binding a fast second click would lose its press.
    band->Bind(wxEVT_LEFT_DCLICK, [&impl](wxMouseEvent& event) { impl.Mouse(event, 4); });
    band->Bind(wxEVT_LEFT_UP, [&impl](wxMouseEvent& event) { impl.Mouse(event, 5); });
    band->Bind(wxEVT_RIGHT_UP, [&impl](wxMouseEvent& event) { impl.client.OnBandRightClick(event.GetX(), event.GetY()); });
    band->Bind(wxEVT_LEAVE_WINDOW, [&impl](wxMouseEvent&) {
        // During a drag the captured pointer still belongs to the band, so its leaving is not
        // reported.
        if (!impl.band->HasCapture()) impl.client.OnBandMouseLeave();
    });
    // wxWidgets wants a handler for this event from any window that captures the mouse, and
    // asserts without one.
    band->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    // Comes last, with the handlers bound, so that a size or paint event it brings about reaches
    // the client.
    VQToolkitFrameAccess::HostBand(&frame, band);
}

VQToolkitBandWindow::~VQToolkitBandWindow() {
    // Runs while m_impl still exists, which the destroy handler needs to clear band. When the
    // frame took the window first, that handler has already made band null and nothing is left to
    // destroy.
    if (m_impl->band) m_impl->band->Destroy();
}

bool VQToolkitBandWindow::Exists() const { return m_impl->band != nullptr; }

void VQToolkitBandWindow::SetHeight(int32_t height) {
    wxWindow* band = m_impl->band;
    if (!band || band->GetMinSize().y == height) return;
    // A width of its own, so that the native controls never make the frame wider.
    band->SetMinSize(wxSize(1, height));
    if (wxWindow* parent = band->GetParent()) parent->Layout();
}

void VQToolkitBandWindow::GetSize(int32_t& width, int32_t& height) const {
    width = height = 0;
    if (!m_impl->band) return;
    const wxSize size = m_impl->band->GetClientSize();
    width = size.x;
    height = size.y;
}

VQToolkitBandMetrics VQToolkitBandWindow::MeasureControls() {
    VQToolkitBandMetrics metrics;
    wxWindow* band = m_impl->band;
    if (!band) return metrics;
    // Each control's width for a text of 100 pixels, less the text; the margin is the
    // plain edit's.
    constexpr int kText = 100;
    // Temporary children of the band, gone before this returns. The spinner gets the narrow style
    // first, or its buttons would measure wider than those SetControls shows.
    auto* edit = new wxTextCtrl(band, wxID_ANY);
    auto* spin = new wxSpinCtrl(band, wxID_ANY);
    BandCompactSpinner(spin);
    auto* combo =
        new wxComboBox(band, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN);
    // With widths of 118 for the edit, 150 for the spinner and 146 for the combo box, editExtra is
    // 18, textMargin 9, spinnerButtons 32 and comboButton 28. The floor of 0 keeps a control that
    // asks for less from giving negative room.
    const int editExtra = std::max(0, edit->GetSizeFromTextSize(kText).x - kText);
    metrics.textMargin = editExtra / 2;
    metrics.spinnerButtons = std::max(0, spin->GetSizeFromTextSize(kText).x - kText - editExtra);
    metrics.comboButton = std::max(0, combo->GetSizeFromTextSize(kText).x - kText - editExtra);
    edit->Destroy();
    spin->Destroy();
    combo->Destroy();
    return metrics;
}

void VQToolkitBandWindow::GetScreenPosition(int32_t& x, int32_t& y) const {
    x = y = 0;
    // Not on the screen yet: no place to tell.
    if (!m_impl->band || !m_impl->band->IsShownOnScreen()) return;
    const wxPoint point = m_impl->band->GetScreenPosition();
    x = point.x;
    y = point.y;
}

void VQToolkitBandWindow::Repaint(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!m_impl->band || width <= 0 || height <= 0) return;
    // Marks the rectangle as stale; the paint handler fetches the pixels when the event loop gets
    // to it, so the client must still be able to give them then.
    m_impl->band->RefreshRect(wxRect(x, y, width, height), false);
}

void VQToolkitBandWindow::SetControls(const std::vector<VQToolkitBandControl>& controls) {
    Impl& impl = *m_impl;
    if (!impl.band) return;
    // Matches the wanted controls with the present ones by command. Those found move from natives
    // to kept, so what is left in natives at the end is no longer wanted. The list must be
    // complete: a control missing from it is destroyed.
    std::map<uint32_t, BandNative> kept;
    for (const VQToolkitBandControl& control : controls) {
        // Command 0 names no control, and of two controls with the same command the first wins.
        if (control.command == 0 || kept.count(control.command)) continue;
        auto found = impl.natives.find(control.command);
        BandNative native{control.kind, nullptr, {}};
        // On a change of kind the old entry stays in natives: the new window is made now and the
        // old one destroyed at the end.
        if (found != impl.natives.end() && found->second.kind == control.kind) {
            native = found->second;
            impl.natives.erase(found);
            native.window->SetSize(control.x, control.y, control.width, control.height);
            // A picker takes the program's value (the other picker of a date and a time
            // changed it); an edit keeps what the user typed until the program gives it
            // a text of its own.
            if (control.text != native.programText) BandSetText(native.window, control.text);
            const wxDateTime value{wxLongLong(control.milliseconds)};
            if (auto* date = dynamic_cast<wxDatePickerCtrl*>(native.window)) {
                if (date->GetValue() != value) date->SetValue(value);
            } else if (auto* time = dynamic_cast<wxTimePickerCtrl*>(native.window)) {
                if (time->GetValue() != value) time->SetValue(value);
            }
        } else {
            native.window = impl.Make(control);
            // A click into a control gives it the keyboard: the band's own clicks leave
            // the focus where it was, and the control would not take it from there.
            if (wxWindow* window = native.window) {
                window->Bind(wxEVT_LEFT_DOWN, [window](wxMouseEvent& event) {
                    window->SetFocus();
                    event.Skip();
                });
            }
        }
        if (native.window) {
            // Records what the program said, not what the control shows. Say the program gave "12"
            // and the user typed "15" in an edit: another call with "12" leaves "15" alone, while
            // one with "14" replaces it.
            native.programText = control.text;
            native.window->Show();
            kept[control.command] = native;
        }
    }
    for (auto& [command, native] : impl.natives) native.window->Destroy();
    impl.natives = std::move(kept);
}

void VQToolkitBandWindow::SetCursor(const VQToolkitCursor* cursor) {
    if (!m_impl->band) return;
    m_impl->band->SetCursor(cursor ? cursor->GetImpl().cursor : wxCursor(wxCURSOR_ARROW));
}

int VQToolkitBandWindow::ShowPopupMenu(int32_t x, int32_t y, const std::vector<VQToolkitPopupItem>& items) {
    if (!m_impl->band || items.empty()) return -1;
    // The menu's own ids, never command ids: the items are told apart by their index.
    constexpr int kFirstItem = 100;
    wxMenu menu;
    for (size_t i = 0; i < items.size(); ++i) {
        // The id follows the index, and a separator uses up its number too: with "Cut", "" and
        // "Paste" the ids are 100 and 102, and choosing "Paste" returns 2.
        const int id = kFirstItem + int(i);
        if (items[i].label.empty()) {
            menu.AppendSeparator();
            continue;
        }
        wxMenuItem* item = items[i].checked ? menu.AppendCheckItem(id, BandText(items[i].label))
                                            : menu.Append(id, BandText(items[i].label));
        if (items[i].checked) item->Check(true);
        item->Enable(items[i].enabled);
    }
    const int chosen = m_impl->band->GetPopupMenuSelectionFromUser(menu, wxPoint(x, y));
    if (chosen == wxID_NONE || chosen < kFirstItem || chosen >= kFirstItem + int(items.size())) return -1;
    return chosen - kFirstItem;
}

// The pixel control and the filtered edit.
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/dnd.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/toolkit/VQToolkitBandWindow.h"
#include "platform/toolkit/VQToolkitControls_p.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "platform/toolkit/VQToolkitFrameAccess_p.h"
#include "platform/toolkit/VQToolkitInputEvent_p.h"

namespace {

// Paints a rectangle of the client's pixels.
void PixelControlPaint(wxDC& dc, const wxRect& rect, VQToolkitPixelClient& client) {
    if (rect.width <= 0 || rect.height <= 0) return;
    // Three bytes a pixel and no padding between rows, the layout wxImage expects: a part of 10 by
    // 4 pixels has a stride of 30 and takes 120 bytes. calloc zeroes them, so a pixel the client
    // leaves out is drawn black.
    const size_t stride = size_t(rect.width) * 3;
    // wxImage takes the buffer and frees it with free().
    auto* rgb = static_cast<unsigned char*>(calloc(stride * size_t(rect.height), 1));
    if (!rgb) return;
    client.CopyPixels(rect.x, rect.y, rect.width, rect.height, rgb, stride);
    wxImage image(rect.width, rect.height, rgb, false);
    dc.DrawBitmap(wxBitmap(image), rect.x, rect.y, false);
}

wxCursor PixelControlCursor(VQToolkitPointer pointer) {
    switch (pointer) {
        case VQToolkitPointer::hand:
        case VQToolkitPointer::grab: return wxCursor(wxCURSOR_HAND);
        case VQToolkitPointer::text: return wxCursor(wxCURSOR_IBEAM);
        case VQToolkitPointer::dragVertical:
        case VQToolkitPointer::sizeVertical: return wxCursor(wxCURSOR_SIZENS);
        case VQToolkitPointer::sizeSlash: return wxCursor(wxCURSOR_SIZENESW);
        case VQToolkitPointer::sizeBackslash: return wxCursor(wxCURSOR_SIZENWSE);
        case VQToolkitPointer::sizeHorizontal: return wxCursor(wxCURSOR_SIZEWE);
        case VQToolkitPointer::move: return wxCursor(wxCURSOR_SIZING);
        // The toolkit has no turning pointer of its own; a cross marks the turn's zone.
        case VQToolkitPointer::rotate: return wxCursor(wxCURSOR_CROSS);
        default: return wxCursor(wxCURSOR_ARROW);
    }
}

// The UTF-8 text of a part of an edit's text.
std::string EditPart(const wxString& text, long from, long to) {
    if (from < 0) from = 0;
    if (to < from) to = from;
    return text.Mid(size_t(from), size_t(to - from)).utf8_string();
}

}  // namespace

VQToolkitFont VQToolkitGetInterfaceFont() {
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    VQToolkitFont result;
    result.face = font.GetFaceName().utf8_string();
    // Points to screen pixels at the screen's resolution (96 when it gives none).
    const wxSize ppi = wxGetDisplayPPI();
    // For a 10 point font at 96 pixels an inch this is 10 * 96 / 72 = 13.33, which rounds to 13
    // and is stored as -13. The height is at least one pixel, since 0 would mean the system's size
    // to VQToolkitMakeFont.
    const double pixels = font.GetFractionalPointSize() * (ppi.y > 0 ? ppi.y : 96) / 72.0;
    result.height = -std::max(1, int32_t(std::lround(pixels)));
    result.weight = font.GetNumericWeight();
    result.italic = font.GetStyle() != wxFONTSTYLE_NORMAL;
    return result;
}

wxFont VQToolkitMakeFont(const VQToolkitFont& font) {
    // Starts from the system's interface font, so an empty face or a height of 0 keeps that font's
    // own. The sign of the height makes no difference here: -13 and 13 both give 13 pixels.
    wxFont made = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (!font.face.empty()) made.SetFaceName(wxString::FromUTF8(font.face.c_str()));
    if (font.height < 0) made.SetPixelSize(wxSize(0, -font.height));
    else if (font.height > 0) made.SetPixelSize(wxSize(0, font.height));
    made.SetNumericWeight(std::clamp(font.weight, 1, 1000));
    made.SetStyle(font.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    return made;
}

int32_t VQToolkitMeasureFontHeight(const VQToolkitFont& font) {
    wxScreenDC dc;
    dc.SetFont(VQToolkitMakeFont(font));
    return int32_t(dc.GetCharHeight());
}

// The control's window, which turns wxWidgets events into calls on the client. It keeps a
// reference to the client, so the client must outlive the window. The points and sizes it hands on
// are those of the client area, inside the border if there is one.
VQToolkitPixelControl::Impl::Impl(wxWindow* parent, int id, VQToolkitRect rect, VQToolkitPixelClient& c,
                                  bool staticEdge)
    : wxWindow(parent, id, wxPoint(rect.x, rect.y), wxSize(rect.width, rect.height),
               (staticEdge ? wxBORDER_STATIC : wxBORDER_NONE) | wxFULL_REPAINT_ON_RESIZE),
      client(c) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        for (wxRegionIterator part(GetUpdateRegion()); part; ++part) PixelControlPaint(dc, part.GetRect(), client);
        // The overlay texts come after the pixels, which would cover them otherwise, and are all
        // drawn again at every paint. The transparent text background lets the pixels show between
        // the letters.
        dc.SetBackgroundMode(wxTRANSPARENT);
        for (const VQToolkitOverlayText& text : overlays) {
            // A fresh copy for each text, so bold does not carry over to the next one. The colour
            // is 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0.
            wxFont font = GetFont();
            if (text.bold) font.MakeBold();
            dc.SetFont(font);
            dc.SetTextForeground(wxColour((text.rgb >> 16) & 0xFF, (text.rgb >> 8) & 0xFF, text.rgb & 0xFF));
            dc.DrawText(wxString::FromUTF8(text.text), text.x, text.y);
        }
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        const wxSize size = GetClientSize();
        client.OnSize(size.x, size.y);
        event.Skip();
    });
    // Shared by the mouse handlers: 3 is a move, 4 a press, 5 a release. A press takes the capture
    // so that a drag goes on outside the control, and a release gives it back before the client is
    // called. Only a control with a key handler takes the focus on a press.
    auto mouse = [this](wxMouseEvent& event, int code) {
        if (code == 4) {
            if (keys && !HasFocus()) SetFocus();
            if (!HasCapture()) CaptureMouse();
        } else if (code == 5 && HasCapture()) {
            ReleaseMouse();
        }
        if (code == 3) {
            // Tells the leave handler that the pointer was seen inside; a leave with no move
            // before it is not reported.
            tracking = true;
            // The tooltip follows the part under the pointer.
            const wxString tip = wxString::FromUTF8(client.TooltipAt(event.GetX(), event.GetY()));
            wxToolTip* current = GetToolTip();
            if (tip.empty() && current) UnsetToolTip();
            else if (!tip.empty() && (!current || current->GetTip() != tip)) SetToolTip(tip);
        }
        const VQToolkitInputEventScope keysOfEvent(event);
        client.OnMouse(event.GetX(), event.GetY(), code, event.LeftIsDown() || code == 4);
        event.Skip();
    };
    Bind(wxEVT_MOTION, [mouse](wxMouseEvent& event) { mouse(event, 3); });
    Bind(wxEVT_LEFT_DOWN, [mouse](wxMouseEvent& event) { mouse(event, 4); });
    Bind(wxEVT_LEFT_DCLICK, [this, mouse](wxMouseEvent& event) {
        // Focus and capture are taken as for a press, since the second press of a double click
        // comes as this event alone. When the client declines it, the same event goes on as an
        // ordinary press, whose own focus and capture tests then find nothing left to do.
        if (keys && !HasFocus()) SetFocus();
        if (!HasCapture()) CaptureMouse();
        const VQToolkitInputEventScope keysOfEvent(event);
        if (client.OnDoubleClick(event.GetX(), event.GetY())) event.Skip();
        else mouse(event, 4);
    });
    Bind(wxEVT_LEFT_UP, [mouse](wxMouseEvent& event) { mouse(event, 5); });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        // A captured pointer that leaves still belongs to the control.
        if (tracking && !HasCapture()) {
            tracking = false;
            client.OnMouseLeave();
        }
        event.Skip();
    });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
        // Whole lines: a fine wheel's parts add up until they make one.
        const int delta = std::max(1, event.GetWheelDelta());
        wheelRest += event.GetWheelRotation() * std::max(1, event.GetLinesPerAction());
        const int lines = wheelRest / delta;
        wheelRest -= lines * delta;
        if (lines != 0 && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
            client.OnWheel(event.GetX(), event.GetY(), lines);
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        // The menu key gives no point: the menu opens in the middle.
        const wxPoint at = event.GetPosition() == wxDefaultPosition
                               ? wxPoint(GetClientSize().x / 2, GetClientSize().y / 2)
                               : ScreenToClient(event.GetPosition());
        client.OnContextMenu(at.x, at.y);
    });
    auto key = [this](wxKeyEvent& event, bool down) {
        const VQToolkitInputEventScope keysOfEvent(event);
        if (keys && !event.AltDown()) keys(event.GetKeyCode(), down);
        // Skipping is needed even after the handler ran: wxWidgets makes the wxEVT_CHAR that feeds
        // chars only from a key press that was passed on.
        event.Skip();
    };
    Bind(wxEVT_KEY_DOWN, [key](wxKeyEvent& event) { key(event, true); });
    Bind(wxEVT_KEY_UP, [key](wxKeyEvent& event) { key(event, false); });
    Bind(wxEVT_CHAR, [this](wxKeyEvent& event) {
        // Keys that make no character, and those with Alt, go on to the rest of the window's
        // handling; a character given to chars stops here.
        if (!chars || event.AltDown() || event.GetUnicodeKey() == WXK_NONE) {
            event.Skip();
            return;
        }
        const VQToolkitInputEventScope keysOfEvent(event);
        chars(uint32_t(event.GetUnicodeKey()));
    });
}

void VQToolkitPixelControl::Repaint(int32_t x, int32_t y, int32_t width, int32_t height, bool now) {
    if (width <= 0 || height <= 0) return;
    // RefreshRect only marks the area for a later paint. With now, Update paints before returning,
    // so the client's CopyPixels runs inside this call and its pixels must be ready.
    m_impl->RefreshRect(wxRect(x, y, width, height), false);
    if (now) m_impl->Update();
}

void VQToolkitPixelControl::RepaintAll(bool now) {
    m_impl->Refresh(false);
    if (now) m_impl->Update();
}

void VQToolkitPixelControl::GetSize(int32_t& width, int32_t& height) const {
    const wxSize size = m_impl->GetClientSize();
    width = size.x;
    height = size.y;
}

void VQToolkitPixelControl::SetSize(int32_t width, int32_t height) { m_impl->SetClientSize(width, height); }

void VQToolkitPixelControl::SetPointer(VQToolkitPointer pointer) { m_impl->SetCursor(PixelControlCursor(pointer)); }

void VQToolkitPixelControl::SetCursor(const VQToolkitCursor& cursor) { m_impl->SetCursor(cursor.GetImpl().cursor); }

void VQToolkitPixelControl::SetKeyHandler(std::function<void(int keyCode, bool down)> handler) {
    m_impl->keys = std::move(handler);
}

void VQToolkitPixelControl::SetCharHandler(std::function<void(uint32_t character)> handler) {
    m_impl->chars = std::move(handler);
    // Enter and Tab are the control's too, not the window's default button or navigation.
    m_impl->SetWindowStyleFlag(m_impl->GetWindowStyleFlag() | wxWANTS_CHARS);
}

void VQToolkitPixelControl::TakeFocus() { m_impl->SetFocus(); }

void VQToolkitPixelControl::Enable(bool on) { m_impl->Enable(on); }

bool VQToolkitPixelControl::IsEnabled() const { return m_impl->IsEnabled(); }

// Removing the tooltip hides it; the next move over a part that has one sets it again, because the
// move handler finds none on the control.
void VQToolkitPixelControl::PopTooltipDown() { m_impl->UnsetToolTip(); }

void VQToolkitPixelControl::SetOverlayText(const std::string& text, int32_t x, int32_t y, uint32_t rgb) {
    // Replaces all the texts, and an empty one leaves none. Nothing is repainted here: the change
    // shows at the next paint, so a caller who wants it seen asks for a repaint.
    m_impl->overlays.clear();
    if (!text.empty()) m_impl->overlays.push_back({text, x, y, rgb, false});
}

void VQToolkitPixelControl::SetOverlayTexts(std::vector<VQToolkitOverlayText> texts) {
    m_impl->overlays = std::move(texts);
}

void VQToolkitPixelControl::MeasureText(const std::string& text, int32_t& width, int32_t& height) const {
    const wxSize size = m_impl->GetTextExtent(wxString::FromUTF8(text));
    width = size.x;
    height = size.y;
}

void VQToolkitPixelControl::GetScreenPosition(int32_t& x, int32_t& y) const {
    const wxPoint point = m_impl->GetScreenPosition();
    x = point.x;
    y = point.y;
}

bool VQToolkitCanWarpPointer() { return wxGetDisplayInfo().type == wxDisplayX11; }

bool VQToolkitPixelControl::WarpPointer(int32_t x, int32_t y) {
    if (!VQToolkitCanWarpPointer()) return false;
    m_impl->WarpPointer(x, y);
    return true;
}

int VQToolkitPixelControl::ShowPopupMenu(int32_t x, int32_t y, const std::vector<std::string>& labels) {
    if (labels.empty()) return -1;
    // The pointer belongs to the menu while it is open.
    if (m_impl->HasCapture()) m_impl->ReleaseMouse();
    // The menu's own ids, never command ids: the items are told apart by their index.
    constexpr int kFirstItem = 100;
    wxMenu menu;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].empty()) menu.AppendSeparator();
        else menu.Append(kFirstItem + int(i), wxString::FromUTF8(labels[i]));
    }
    const int chosen = m_impl->GetPopupMenuSelectionFromUser(menu, wxPoint(x, y));
    if (chosen == wxID_NONE || chosen < kFirstItem || chosen >= kFirstItem + int(labels.size())) return -1;
    return chosen - kFirstItem;
}

int VQToolkitPixelControl::ShowPopupMenu(int32_t x, int32_t y, const std::vector<VQToolkitPopupItem>& items) {
    if (items.empty()) return -1;
    if (m_impl->HasCapture()) m_impl->ReleaseMouse();
    constexpr int kFirstItem = 100;
    wxMenu menu;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].label.empty()) {
            menu.AppendSeparator();
            continue;
        }
        const int id = kFirstItem + int(i);
        const wxString label = wxString::FromUTF8(items[i].label);
        wxMenuItem* item = items[i].checked ? menu.AppendCheckItem(id, label) : menu.Append(id, label);
        if (items[i].checked) item->Check(true);
        item->Enable(items[i].enabled);
    }
    const int chosen = m_impl->GetPopupMenuSelectionFromUser(menu, wxPoint(x, y));
    if (chosen < kFirstItem || chosen >= kFirstItem + int(items.size())) return -1;
    return chosen - kFirstItem;
}

void VQToolkitBindEditFilter(wxTextCtrl& edit, VQToolkitEditFilter filter, std::function<void(int32_t)> notify,
                             bool selectAllOnEnter) {
    // The last text that passed, kept in shared storage so that it lasts as long as the handler
    // that holds it. It starts as the text already in the edit, which is not put to the filter.
    auto accepted = std::make_shared<std::string>(edit.GetValue().utf8_string());
    wxTextCtrl* control = &edit;
    edit.Bind(wxEVT_CHAR, [control, filter, notify, selectAllOnEnter](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
            notify(VQToolkitNotify::kEnter);
            if (selectAllOnEnter) control->SelectAll();
            return;  // the edit takes no line break
        }
        const wxChar typed = event.GetUnicodeKey();
        if (!filter || typed == WXK_NONE || typed < 32 || typed == 127 || event.ControlDown() || event.AltDown()) {
            event.Skip();  // Backspace, Tab, moves and shortcuts (a paste is checked as a change)
            return;
        }
        long from = 0, to = 0;
        control->GetSelection(&from, &to);
        const wxString text = control->GetValue();
        // The filter gets byte offsets into the UTF-8 text, while GetSelection counts characters,
        // so the parts are converted and their lengths taken. In "é5" with the caret after the
        // first letter, from is 1 but the offset passed is 2.
        const std::string before = EditPart(text, 0, from);
        const std::string selected = EditPart(text, from, to);
        if (filter(text.utf8_string(), before.size(), before.size() + selected.size(), wxString(typed).utf8_string()))
            event.Skip();
        else
            VQToolkitBeep();
    });
    // Every change of the whole text (typing, a paste, a drop, the program) is checked
    // again: a refused text goes back to the last one accepted.
    edit.Bind(wxEVT_TEXT, [control, filter, accepted](wxCommandEvent& event) {
        const std::string now = control->GetValue().utf8_string();
        if (!filter || filter(*accepted, 0, accepted->size(), now)) {
            *accepted = now;
            event.Skip();
            return;
        }
        // ChangeValue sends no text event, so putting the old text back does not run this handler
        // again. The caret stays where it was unless the text is now too short: with "12" accepted
        // and "12ab" pasted, it goes from 4 to 2. The refused event is not skipped, so it goes no
        // further than this handler.
        const long caret = control->GetInsertionPoint();
        control->ChangeValue(wxString::FromUTF8(*accepted));
        control->SetInsertionPoint(std::min<long>(caret, control->GetLastPosition()));
        VQToolkitBeep();
    });
    edit.Bind(wxEVT_KILL_FOCUS, [notify](wxFocusEvent& event) {
        notify(VQToolkitNotify::kKillFocus);
        event.Skip();
    });
}

void VQToolkitBeep() { wxBell(); }

// ---- the information label ----
struct VQToolkitInfoLabel::Impl : public wxPopupWindow {
    // A popup is a window of its own, so the label can reach past the edges of its owner. Its
    // painter fills everything itself, in the system's tooltip colours, from the text and textAt
    // that SetText stores.
    explicit Impl(wxWindow* owner) : wxPopupWindow(owner, wxBORDER_SIMPLE), owner(owner) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
            dc.Clear();
            dc.SetFont(GetFont());
            dc.SetBackgroundMode(wxTRANSPARENT);
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
            dc.DrawText(text, textAt);
        });
    }
    wxWindow* owner;
    wxString text;
    wxPoint textAt;
};

VQToolkitInfoLabel::VQToolkitInfoLabel(VQToolkitDialog& owner) {
    m_impl.reset(new Impl(VQToolkitDialogWindow(owner)));
}

// The label has to go before its owner: a wxWidgets window deletes its children, and the popup is
// one, so this would otherwise delete it a second time.
VQToolkitInfoLabel::~VQToolkitInfoLabel() {
    // Gone at once, with its owner still there.
    delete m_impl.release();
}

void VQToolkitInfoLabel::SetFont(const VQToolkitFont& font) { m_impl->SetFont(VQToolkitMakeFont(font)); }

void VQToolkitInfoLabel::MeasureText(const std::string& text, int32_t& width, int32_t& height) const {
    const wxSize size = m_impl->GetTextExtent(wxString::FromUTF8(text));
    width = size.x;
    height = size.y;
}

// The size comes from the caller; nothing is fitted to the text. Update paints at once, so a label
// already on the screen does not keep the old text until the event loop runs.
void VQToolkitInfoLabel::SetText(const std::string& text, int32_t textX, int32_t textY, int32_t width,
                                 int32_t height) {
    m_impl->text = wxString::FromUTF8(text);
    m_impl->textAt = wxPoint(textX, textY);
    m_impl->SetSize(width, height);
    m_impl->Refresh(true);
    m_impl->Update();
}

void VQToolkitInfoLabel::PopUpAt(int32_t left, int32_t top) {
    // The point is in the owner's client area, while a popup is placed in screen coordinates.
    // Moving it first keeps it from appearing at its old place.
    m_impl->Move(m_impl->owner->ClientToScreen(wxPoint(left, top)));
    m_impl->Show();
}

void VQToolkitInfoLabel::Hide() { m_impl->Hide(); }

bool VQToolkitInfoLabel::IsShown() const { return m_impl->IsShown(); }

VQToolkitRect VQToolkitInfoLabel::GetScreenRect() const {
    if (!m_impl->IsShown()) return {};
    const wxRect rect = m_impl->GetScreenRect();
    return {rect.x, rect.y, rect.width, rect.height};
}

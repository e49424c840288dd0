/*
 * Shows the program's lines in a wxVListBox that stores no text: painting calls the source's
 * callbacks for each line as it is drawn. The outer class forwards to this window, which the
 * dialog's window parents. When the number of lines changes, Refresh must run, since the list
 * keeps the count it was last given.
 */
#include "platform/toolkit/VQToolkitTextLines.h"

#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

#include "platform/toolkit/VQToolkitDialogAccess_p.h"

struct VQToolkitTextLines::Impl : public wxVListBox {
    Impl(wxWindow* parent, VQToolkitRect rect, Source lines)
        : wxVListBox(parent, wxID_ANY, wxPoint(rect.x, rect.y), wxSize(rect.width, rect.height),
                     wxBORDER_STATIC | wxLB_SINGLE),
          source(std::move(lines)),
          font(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)) {
        SetFont(font);
        SetBackgroundColour(*wxWHITE);
        // Measured after SetFont so that it fits the fixed-pitch font; at least 1 because
        // GetVisibleLines divides by it.
        lineHeight = std::max(1, GetCharHeight());
        // A missing or negative count becomes 0, as a negative one cast to size_t would be huge.
        SetItemCount(size_t(std::max(0, source.count ? source.count() : 0)));
        Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { ShowMenu(); });
    }

    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t line) const override {
        const uint32_t rgb = source.colour ? source.colour(int32_t(line)) : 0;
        dc.SetFont(font);
        // 0xFF8000 unpacks to red 255, green 128, blue 0.
        dc.SetTextForeground(wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        const std::string text = source.text ? source.text(int32_t(line)) : std::string();
        dc.DrawText(wxString::FromUTF8(text.c_str()), rect.x + 2, rect.y);
    }
    // Lines are never drawn selected: the view is read-only.
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t) const override {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
    }
    wxCoord OnMeasureItem(size_t) const override { return lineHeight; }

    void ShowMenu() {
        if (items.empty()) return;
        wxMenu menu;
        for (size_t i = 0; i < items.size(); ++i) {
            // Ids start at 1, so id 1 is items[0]; a dismissed menu returns a negative id, which
            // the range check below drops.
            menu.Append(int(i) + 1, wxString::FromUTF8(items[i].label.c_str()));
            // Asked anew at each opening; an entry without the callback stays enabled.
            menu.Enable(int(i) + 1, !items[i].enabled || items[i].enabled());
        }
        const int chosen = GetPopupMenuSelectionFromUser(menu);
        if (chosen >= 1 && size_t(chosen) <= items.size() && items[size_t(chosen) - 1].chosen)
            items[size_t(chosen) - 1].chosen();
    }

    Source source;
    wxFont font;
    wxCoord lineHeight = 1;
    std::vector<MenuItem> items;
};

VQToolkitTextLines::VQToolkitTextLines(VQToolkitDialog& owner, VQToolkitRect rect, Source source)
    : m_impl(new Impl(VQToolkitDialogAccess::Window(owner), rect, std::move(source))) {}

VQToolkitTextLines::~VQToolkitTextLines() { m_impl->Destroy(); }

void VQToolkitTextLines::Refresh(bool scrollToEnd) {
    const int32_t count = m_impl->source.count ? m_impl->source.count() : 0;
    m_impl->SetItemCount(size_t(std::max(0, count)));
    // Puts the last full page in view: with 100 lines and 20 fitting, row 80 goes to the top; with
    // 5 lines, row 0.
    if (scrollToEnd && count > 0) m_impl->ScrollToRow(size_t(std::max(0, count - GetVisibleLines())));
    m_impl->Refresh();
}

void VQToolkitTextLines::SetContextMenu(std::vector<MenuItem> items) { m_impl->items = std::move(items); }

void VQToolkitTextLines::SetRect(VQToolkitRect rect) { m_impl->SetSize(rect.x, rect.y, rect.width, rect.height); }

void VQToolkitTextLines::Show(bool on) { m_impl->Show(on); }

bool VQToolkitTextLines::IsShown() const { return m_impl->IsShown(); }

int32_t VQToolkitTextLines::GetTopLine() const { return int32_t(m_impl->GetVisibleRowsBegin()); }

int32_t VQToolkitTextLines::GetVisibleLines() const {
    // Rounds down, so a partly visible last line isn't counted.
    return std::max(1, m_impl->GetClientSize().GetHeight() / m_impl->lineHeight);
}

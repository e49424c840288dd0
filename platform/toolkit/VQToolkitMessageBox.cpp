// The program's own message box: its buttons, the check box and the size the program
// lays out; Escape answers what the program says.
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitFrameAccess_p.h"

namespace {

wxString BoxText(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// The lines the text takes wrapped at width pixels, words kept whole where they fit.
int32_t WrappedLineCount(wxDC& dc, const wxString& text, int32_t width) {
    int32_t lines = 0;
    wxString paragraph;
    auto countParagraph = [&](const wxString& p) {
        int32_t count = 1;
        wxString line;
        wxString word;
        auto place = [&](const wxString& w) {
            const wxString candidate = line.empty() ? w : line + " " + w;
            if (line.empty() || dc.GetTextExtent(candidate).x <= width) {
                line = candidate;
            } else {
                ++count;
                line = w;
            }
        };
        for (wxUniChar c : p) {
            if (c == ' ') {
                place(word);
                word.clear();
            } else {
                word += c;
            }
        }
        place(word);
        return count;
    };
    for (wxUniChar c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines += countParagraph(paragraph);
            paragraph.clear();
        } else {
            paragraph += c;
        }
    }
    return lines + countParagraph(paragraph);
}

wxArtID IconOf(VQToolkitMessageKind kind) {
    switch (kind) {
        case VQToolkitMessageKind::error: return wxART_ERROR;
        case VQToolkitMessageKind::question: return wxART_QUESTION;
        case VQToolkitMessageKind::warning: return wxART_WARNING;
        default: return wxART_INFORMATION;
    }
}

}  // namespace

VQToolkitMessageBoxResult VQToolkitRunMessageBox(VQToolkitFrame* parent, const VQToolkitMessageBoxRequest& request) {
    VQToolkitMessageBoxResult result;
    wxWindow* owner = parent ? VQToolkitFrameAccess::Window(parent) : nullptr;
    // A frame not on the screen yet (a message during start-up) has no place to centre
    // on: the box goes to the middle of the screen instead of where the frame will be.
    if (owner && !owner->IsShownOnScreen()) owner = nullptr;
    // A caption and no close box: the box ends with its buttons or Escape only.
    wxDialog dialog(owner, wxID_ANY, BoxText(request.caption), wxDefaultPosition, wxDefaultSize, wxCAPTION);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    dialog.SetBackgroundColour(window);
    dialog.SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));

    auto* text = new wxTextCtrl(&dialog, wxID_ANY, BoxText(request.text), wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxBORDER_NONE);
    text->SetBackgroundColour(window);
    wxClientDC dc(text);
    dc.SetFont(text->GetFont());
    const int32_t lineHeight = dc.GetCharHeight() + 2;
    const int32_t lines = WrappedLineCount(dc, BoxText(request.text), std::max(1, request.wrapWidth - 8));
    const int32_t workArea = wxDisplay(owner ? wxDisplay::GetFromWindow(owner) : 0u).GetClientArea().height;
    // The window's frame takes some of the work area.
    const VQToolkitMessageBoxLayout layout =
        request.layout ? request.layout(lines, lineHeight, std::max(100, workArea - 60)) : VQToolkitMessageBoxLayout{};

    dialog.SetClientSize(layout.width, layout.height);
    text->SetSize(layout.textLeft, layout.textTop, layout.textWidth, layout.textHeight);
    if (!layout.textScrolls) text->SetWindowStyleFlag(text->GetWindowStyleFlag() | wxTE_NO_VSCROLL);
    if (layout.iconShown) {
        const wxBitmap icon = wxArtProvider::GetBitmap(IconOf(request.icon), wxART_MESSAGE_BOX, wxSize(32, 32));
        new wxStaticBitmap(&dialog, wxID_ANY, icon, wxPoint(15, 16), wxSize(32, 32));
    }
    wxCheckBox* check = nullptr;
    if (layout.checkBoxShown) {
        check = new wxCheckBox(&dialog, wxID_ANY, BoxText(request.checkBoxText), wxPoint(layout.checkBoxX, layout.checkBoxY));
    }
    wxButton* first = nullptr;
    for (const VQToolkitDialogButton& b : layout.buttons) {
        auto* button = new wxButton(&dialog, wxID_ANY, BoxText(b.text), wxPoint(b.x, b.y), wxSize(b.width, b.height));
        const int32_t answer = b.id;
        button->Bind(wxEVT_BUTTON, [&dialog, answer](wxCommandEvent&) { dialog.EndModal(answer); });
        if (!first) first = button;
    }
    dialog.SetEscapeId(wxID_NONE);
    const int32_t escape = request.escapeAnswer;
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog, escape](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) dialog.EndModal(escape);
        else event.Skip();
    });
    if (first) {
        first->SetDefault();
        first->SetFocus();
    }
    if (owner) dialog.CentreOnParent();
    else dialog.CentreOnScreen();
    result.answer = dialog.ShowModal();
    result.checked = check && check->GetValue();
    return result;
}

namespace {

// The plain box's answers.
enum : int32_t { kAnswerOk = 1, kAnswerYes, kAnswerNo };

// The plain box: the icon at the top left, the text beside it wrapped at a fixed width,
// OK (or Yes and No) at the bottom right.
VQToolkitMessageBoxLayout PlainBoxLayout(bool question, int32_t textLines, int32_t lineHeight, int32_t maxHeight) {
    constexpr int32_t kTextLeft = 62, kTextTop = 16, kTextWidth = 360, kMargin = 12;
    constexpr int32_t kButtonWidth = 88, kButtonHeight = 28, kButtonGap = 8;
    VQToolkitMessageBoxLayout layout;
    layout.textLeft = kTextLeft;
    layout.textTop = kTextTop;
    layout.textWidth = kTextWidth;
    layout.textHeight = std::max(32, textLines * lineHeight + 4);
    const int32_t rest = kTextTop + 16 + kButtonHeight + kMargin;
    if (layout.textHeight + rest > maxHeight) {
        layout.textHeight = std::max(32, maxHeight - rest);
        layout.textScrolls = true;
    }
    layout.width = kTextLeft + kTextWidth + 16;
    const int32_t buttonTop = kTextTop + layout.textHeight + 16;
    layout.height = buttonTop + kButtonHeight + kMargin;
    const std::vector<std::pair<int32_t, std::string>> buttons =
        question ? std::vector<std::pair<int32_t, std::string>>{{kAnswerYes, "&Yes"}, {kAnswerNo, "&No"}}
                 : std::vector<std::pair<int32_t, std::string>>{{kAnswerOk, "OK"}};
    int32_t x = layout.width - kMargin - int32_t(buttons.size()) * (kButtonWidth + kButtonGap) + kButtonGap;
    for (const auto& [id, text] : buttons) {
        layout.buttons.push_back({id, text, x, buttonTop, kButtonWidth, kButtonHeight});
        x += kButtonWidth + kButtonGap;
    }
    return layout;
}

}  // namespace

// The toolkit's own message dialog shows no icon under GTK 3: the program's box does.
bool VQToolkitMessageBox(VQToolkitFrame* parent, const std::string& text, const std::string& caption,
                         VQToolkitMessageKind kind) {
    const bool question = kind == VQToolkitMessageKind::question;
    VQToolkitMessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = kind;
    request.escapeAnswer = question ? kAnswerNo : kAnswerOk;
    request.wrapWidth = 360;
    request.layout = [question](int32_t lines, int32_t lineHeight, int32_t maxHeight) {
        return PlainBoxLayout(question, lines, lineHeight, maxHeight);
    };
    return VQToolkitRunMessageBox(parent, request).answer == kAnswerYes;
}

// The modal box of a live picture (the About box's movie), and of a still one.
#include "platform/toolkit/VQToolkitMovieBox.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitFrameAccess_p.h"
#include "platform/toolkit/VQToolkitPixels_p.h"

// The picture and the button are children of the dialog, which deletes them, so the plain pointer
// needs no cleanup here. The client is held by reference and has to outlive the box. The handlers
// capture this, which stays valid because the object sits behind a unique_ptr and does not move.
struct VQToolkitMovieBox::Impl {
    VQToolkitMovieBoxClient& client;
    wxDialog dialog;
    wxWindow* picture = nullptr;
    // True only while ShowModal runs; Repaint does nothing at other times.
    bool running = false;

    Impl(VQToolkitFrame* parent, const std::string& title, int32_t width, int32_t height,
         VQToolkitMovieBoxClient& c)
        : client(c),
          dialog(parent ? VQToolkitFrameAccess::Window(parent) : nullptr, wxID_ANY, wxString::FromUTF8(title.c_str())) {
        picture = new wxWindow(&dialog, wxID_ANY, wxDefaultPosition, wxSize(width, height));
        // The paint handler covers the whole damaged area itself, so the background is not erased
        // first, which would flicker between a movie's frames.
        picture->SetBackgroundStyle(wxBG_STYLE_PAINT);
        picture->SetMinSize(wxSize(width, height));
        picture->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(picture);
            // The client is asked only for the damaged rectangles, one call for each, in picture
            // coordinates.
            for (wxRegionIterator part(picture->GetUpdateRegion()); part; ++part)
                VQToolkitPaintPixels(dc, part.GetRect(),
                                     [this](int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* rgb, size_t stride) {
                                         client.CopyPixels(x, y, w, h, rgb, stride);
                                     });
        });
        picture->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) { Mouse(event, 3); });
        picture->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) { Mouse(event, 4); });
        // The second press of a double click comes as this event instead of LEFT_DOWN. Sent as 4
        // too, a double click reaches the client as 4, 5, 4, 5, with a press for each release.
        picture->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) { Mouse(event, 4); });
        picture->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) { Mouse(event, 5); });
        // wxWidgets expects a window that captures the mouse to handle losing it and asserts
        // otherwise; there is nothing to undo here.
        picture->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
        // The standard id lets the dialog close itself on this button, without a handler here.
        auto* ok = new wxButton(&dialog, wxID_OK, "OK");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(picture, 0, 0);
        sizer->Add(ok, 0, wxEXPAND);
        dialog.SetSizerAndFit(sizer);
        dialog.CentreOnParent();
        ok->SetFocus();
        // Drawn again once the box is on screen: a paint before that can be lost.
        dialog.Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
            if (event.IsShown()) picture->CallAfter([this] { picture->Refresh(false); });
            event.Skip();
        });
    }
    // The capture keeps moves and the release coming while the button is held outside the picture,
    // so the client can get coordinates outside it, such as x = -5. Both capture calls are
    // guarded, because capturing twice or releasing without a capture is an error in wxWidgets.
    void Mouse(wxMouseEvent& event, int code) {
        if (code == 4 && !picture->HasCapture()) picture->CaptureMouse();
        if (code == 5 && picture->HasCapture()) picture->ReleaseMouse();
        client.OnMouse(event.GetX(), event.GetY(), code, event.LeftIsDown() || code == 4);
        event.Skip();
    }
};

VQToolkitMovieBox::VQToolkitMovieBox(VQToolkitFrame* parent, const std::string& title, int32_t width, int32_t height,
                                     VQToolkitMovieBoxClient& client)
    : m_impl(std::make_unique<Impl>(parent, title, width, height, client)) {}

VQToolkitMovieBox::~VQToolkitMovieBox() = default;

void VQToolkitMovieBox::Repaint(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!m_impl->running || width <= 0 || height <= 0) return;
    // Painted at once, as the movie's frame timer expects: the next tick may follow
    // directly, and a paint left for later would wait behind it.
    m_impl->picture->RefreshRect(wxRect(x, y, width, height), false);
    // Runs the paint handler now, so CopyPixels is called back before Repaint returns: the
    // client's new pixels must be ready before it calls.
    m_impl->picture->Update();
}

void VQToolkitMovieBox::RunModal() {
    m_impl->running = true;
    m_impl->dialog.ShowModal();
    m_impl->running = false;
}

// A still picture is a movie box whose picture never changes.
void VQToolkitShowPictureBox(VQToolkitFrame* parent, const std::string& title, int32_t width, int32_t height,
                             const std::function<void(int32_t, int32_t, int32_t, int32_t, uint8_t*, size_t)>& copyPixels) {
    class StillPicture : public VQToolkitMovieBoxClient {
    public:
        explicit StillPicture(const std::function<void(int32_t, int32_t, int32_t, int32_t, uint8_t*, size_t)>& copy)
            : m_copy(copy) {}
        void CopyPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* rgb, size_t stride) override {
            m_copy(x, y, w, h, rgb, stride);
        }
        void OnMouse(int32_t, int32_t, int, bool) override {}

    private:
        // A reference is enough: RunModal blocks, so the caller's function outlives each paint
        // that uses it.
        const std::function<void(int32_t, int32_t, int32_t, int32_t, uint8_t*, size_t)>& m_copy;
    } still(copyPixels);
    VQToolkitMovieBox box(parent, title, width, height, still);
    box.RunModal();
}

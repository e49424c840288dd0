// The screen's size, yielding to the loop, and the splash window.
#include <memory>
#include <utility>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "platform/toolkit/VQToolkit.h"

void VQToolkitGetScreenSize(int32_t& width, int32_t& height) {
    const wxRect area = wxDisplay(0u).GetGeometry();
    width = area.width;
    height = area.height;
}

void VQToolkitGetWorkArea(int32_t& width, int32_t& height) {
    const wxRect area = wxDisplay(0u).GetClientArea();
    width = area.width;
    height = area.height;
}

void VQToolkitYield() {
    if (wxTheApp) wxTheApp->Yield(true);
}

namespace {

// What the picture's paint handler uses: it lives as long as the handler does, since a
// closed splash's frame is deleted only when the loop is next idle and may be painted
// until then (a message box's loop right after the close did that).
struct SplashPicture {
    wxBitmap bitmap;
    std::function<void()> onFirstPaint;
};

}  // namespace

struct VQToolkitSplashWindow::Impl {
    wxFrame* frame = nullptr;
    std::shared_ptr<SplashPicture> picture = std::make_shared<SplashPicture>();
};

VQToolkitSplashWindow::VQToolkitSplashWindow(int32_t width, int32_t height, std::vector<uint8_t> rgb,
                                             std::function<void()> onFirstPaint)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->picture->onFirstPaint = std::move(onFirstPaint);
    if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height) * 3) return;
    // wxImage frees its buffer with free().
    auto* pixels = static_cast<unsigned char*>(malloc(rgb.size()));
    if (!pixels) return;
    std::copy(rgb.begin(), rgb.end(), pixels);
    m_impl->picture->bitmap = wxBitmap(wxImage(width, height, pixels, false));
    m_impl->frame = new wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP);
    // The picture is a child of the picture's size: the frame fits itself around it.
    auto* picture = new wxWindow(m_impl->frame, wxID_ANY, wxPoint(0, 0), wxSize(width, height));
    picture->SetBackgroundStyle(wxBG_STYLE_PAINT);
    picture->SetMinSize(wxSize(width, height));
    picture->Bind(wxEVT_PAINT, [state = m_impl->picture, picture](wxPaintEvent&) {
        wxPaintDC dc(picture);
        dc.DrawBitmap(state->bitmap, 0, 0, false);
        // After the loop has finished the paint, so the picture is on the screen.
        if (state->onFirstPaint) VQToolkitCallAfter(std::exchange(state->onFirstPaint, {}));
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(picture, 0, 0);
    m_impl->frame->SetSizerAndFit(sizer);
    m_impl->frame->CentreOnScreen();
    m_impl->frame->Show();
    m_impl->frame->Update();
}

VQToolkitSplashWindow::~VQToolkitSplashWindow() {
    // A paint between now and the frame's deletion tells the owner nothing any more.
    m_impl->picture->onFirstPaint = {};
    if (m_impl->frame) {
        m_impl->frame->Hide();
        m_impl->frame->Destroy();
    }
}

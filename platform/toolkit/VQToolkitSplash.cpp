// The screen's size, yielding to the loop, and the splash window.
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

struct VQToolkitSplashWindow::Impl {
    wxFrame* frame = nullptr;
    wxBitmap bitmap;
    std::function<void()> onFirstPaint;
};

VQToolkitSplashWindow::VQToolkitSplashWindow(int32_t width, int32_t height, std::vector<uint8_t> rgb,
                                             std::function<void()> onFirstPaint)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->onFirstPaint = std::move(onFirstPaint);
    if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height) * 3) return;
    // wxImage frees its buffer with free().
    auto* pixels = static_cast<unsigned char*>(malloc(rgb.size()));
    if (!pixels) return;
    std::copy(rgb.begin(), rgb.end(), pixels);
    m_impl->bitmap = wxBitmap(wxImage(width, height, pixels, false));
    m_impl->frame = new wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP);
    // The picture is a child of the picture's size: the frame fits itself around it.
    auto* picture = new wxWindow(m_impl->frame, wxID_ANY, wxPoint(0, 0), wxSize(width, height));
    picture->SetBackgroundStyle(wxBG_STYLE_PAINT);
    picture->SetMinSize(wxSize(width, height));
    Impl* impl = m_impl.get();
    picture->Bind(wxEVT_PAINT, [impl, picture](wxPaintEvent&) {
        wxPaintDC dc(picture);
        dc.DrawBitmap(impl->bitmap, 0, 0, false);
        // After the loop has finished the paint, so the picture is on the screen.
        if (impl->onFirstPaint) VQToolkitCallAfter(std::exchange(impl->onFirstPaint, {}));
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(picture, 0, 0);
    m_impl->frame->SetSizerAndFit(sizer);
    m_impl->frame->CentreOnScreen();
    m_impl->frame->Show();
    m_impl->frame->Update();
}

VQToolkitSplashWindow::~VQToolkitSplashWindow() {
    if (m_impl->frame) m_impl->frame->Destroy();
}

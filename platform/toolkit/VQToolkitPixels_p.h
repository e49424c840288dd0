#pragma once
// Painting a program's pixels into a toolkit window, shared by the toolkit's windows.

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

// Paints a rectangle of pixels that a callback gives (x, y, width, height, RGB rows,
// stride).
inline void VQToolkitPaintPixels(
    wxDC& dc, const wxRect& rect,
    const std::function<void(int32_t, int32_t, int32_t, int32_t, uint8_t*, size_t)>& copy) {
    if (rect.width <= 0 || rect.height <= 0) return;
    const size_t stride = size_t(rect.width) * 3;
    // wxImage takes the buffer and frees it with free().
    auto* rgb = static_cast<unsigned char*>(malloc(stride * size_t(rect.height)));
    if (!rgb) return;
    copy(rect.x, rect.y, rect.width, rect.height, rgb, stride);
    wxImage image(rect.width, rect.height, rgb, false);
    dc.DrawBitmap(wxBitmap(image), rect.x, rect.y, false);
}

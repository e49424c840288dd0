#pragma once
// The toolkit window behind a frame, for the toolkit layer's own dialogs and the band
// window the frame hosts above its view; and the pieces the toolkit's windows share.

#include <wx/cursor.h>
#include <wx/dc.h>
#include <wx/window.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/toolkit/VQToolkit.h"

class VQToolkitFrame;

struct VQToolkitFrameAccess {
    static wxWindow* Window(VQToolkitFrame* frame);
    // Lays the band (a child of the frame's window) out above the view, as tall as its
    // minimum height; the view takes the rest.
    static void HostBand(VQToolkitFrame* frame, wxWindow* band);
};

struct VQToolkitCursor::Impl {
    wxCursor cursor;
};

// Paints a rectangle of pixels that a callback gives, as RGB rows.
void VQToolkitPaintPixels(wxDC& dc, const wxRect& rect,
                          const std::function<void(int32_t, int32_t, int32_t, int32_t, uint8_t*, size_t)>& copy);

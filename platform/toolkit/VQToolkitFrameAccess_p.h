#pragma once
// The toolkit windows behind a frame, for the toolkit layer's own dialogs and controls
// and the band window the frame hosts above its view; and the pointer image's toolkit side.

#include <wx/cursor.h>
#include <wx/window.h>

#include "platform/toolkit/VQToolkit.h"

class VQToolkitFrame;

struct VQToolkitFrameAccess {
    static wxWindow* Window(VQToolkitFrame* frame);
    // The view the program's pixels are painted into (null once the frame is gone).
    static wxWindow* View(VQToolkitFrame* frame);
    // Lays the band (a child of the frame's window) out above the view, as tall as its
    // minimum height; the view takes the rest.
    static void HostBand(VQToolkitFrame* frame, wxWindow* band);
};

struct VQToolkitCursor::Impl {
    wxCursor cursor;
};


#pragma once
// The toolkit windows behind a frame, for the toolkit layer's own dialogs and controls.

#include <wx/window.h>

class VQToolkitFrame;

struct VQToolkitFrameAccess {
    static wxWindow* Window(VQToolkitFrame* frame);
    // The view the program's pixels are painted into (null once the frame is gone).
    static wxWindow* View(VQToolkitFrame* frame);
};

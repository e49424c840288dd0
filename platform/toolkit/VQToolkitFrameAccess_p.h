#pragma once
// The toolkit window behind a frame, for the toolkit layer's own dialogs.

#include <wx/window.h>

class VQToolkitFrame;

struct VQToolkitFrameAccess {
    static wxWindow* Window(VQToolkitFrame* frame);
};

#pragma once
// The toolkit windows behind the controls, for the dialogs that hold them.

#include <wx/font.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <functional>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"

class VQToolkitDialog;
// The toolkit's font for a description (the interface font's face when the name is empty).
wxFont VQToolkitMakeFont(const VQToolkitFont& font);
// The toolkit window of a dialog, for the controls placed in it.
wxWindow* VQToolkitDialogWindow(VQToolkitDialog& dialog);

struct VQToolkitPixelControl::Impl : public wxWindow {
    Impl(wxWindow* parent, int id, VQToolkitRect rect, VQToolkitPixelClient& client, bool staticEdge);

    VQToolkitPixelClient& client;
    bool tracking = false;  // the pointer is over the control
    std::vector<VQToolkitOverlayText> overlays;  // drawn over the pixels
    std::function<void(int, bool)> keys;  // the control's key handler, if any
    int wheelRest = 0;                    // wheel rotation short of a line
    std::function<void(uint32_t)> chars;  // the control's character handler, if any
};

// Makes a plain edit a filtered one: every typed character, paste and drop goes through
// the filter; Enter and losing the focus are reported through notify(code). With
// selectAllOnEnter, Enter also selects the whole text.
void VQToolkitBindEditFilter(wxTextCtrl& edit, VQToolkitEditFilter filter, std::function<void(int32_t)> notify,
                             bool selectAllOnEnter = false);

#pragma once
// What the side panes' windows share: the pane's own window inside the slot's (so that
// its controls go with the pane's object), and a text centred over a pixel control.

#include <memory>
#include <string>

#include "platform/toolkit/VQToolkitControls.h"

class VQToolkitDialog;

// A shown window filling the slot's window.
std::unique_ptr<VQToolkitDialog> VQMakePaneOwnWindow(VQToolkitDialog& slot);

// The text in black in the middle of the control (a pane's empty text).
VQToolkitOverlayText VQCentredPaneText(const VQToolkitPixelControl& control, const std::string& text);

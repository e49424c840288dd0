#pragma once
// The toolkit window behind a dialog or pane: the parent of controls kept in files of
// their own.

#include <wx/window.h>

class VQToolkitDialog;

struct VQToolkitDialogAccess {
    static wxWindow* Window(VQToolkitDialog& dialog);
};

// The Save dialog.
#include <wx/filedlg.h>
#include <wx/filename.h>

#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitFrameAccess_p.h"

// Splits the proposed path into folder and file name, since the dialog takes them apart, and runs
// modally. Path is both input and result: it is overwritten only on OK, so a cancel leaves the
// proposal as it was.
bool VQToolkitChooseSaveFile(VQToolkitFrame* parent, const std::string& title, const std::string& filter,
                             std::string& path) {
    const wxFileName proposed(wxString::FromUTF8(path.c_str()));
    wxFileDialog dialog(parent ? VQToolkitFrameAccess::Window(parent) : nullptr, wxString::FromUTF8(title.c_str()),
                        proposed.GetPath(), proposed.GetFullName(), wxString::FromUTF8(filter.c_str()),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath().utf8_string();
    return true;
}

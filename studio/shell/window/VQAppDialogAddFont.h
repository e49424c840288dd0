#pragma once
// VQAppDialogAddFont: the Add Font dialog on the toolkit. The caller sets m_pThemeFonts
// (may be null), runs DoModal and, on OK (1), takes m_pFontDefinition (one reference of
// its own, released by the dialog's destructor). The sample shows the chosen face; a
// face the theme already has disables OK and shows the red warning.

#include <cstdint>
#include <memory>
#include <string>

class VQFont;
class VQFontFamilyList;
class VQRenderFontDef;
class VQToolkitDialog;
class VQToolkitFrame;
class VQAppFontDisplayWindow;

class VQAppDialogAddFont {
public:
    VQAppDialogAddFont(VQToolkitFrame* parent, std::string versionText);
    ~VQAppDialogAddFont();
    // 1 OK, 2 Cancel (also Escape and the close box).
    int32_t DoModal();

    const VQFontFamilyList* m_pThemeFonts = nullptr;
    const VQFont* m_pFont = nullptr;                 // the chosen face, not owned
    VQRenderFontDef* m_pFontDefinition = nullptr;    // handed back, one reference

    // The placeholder the sample is fitted into, and the sample's rectangle in it.
    static constexpr int32_t kPlaceholderX = 10, kPlaceholderY = 44, kPlaceholderWidth = 440, kPlaceholderHeight = 240;

private:
    void UpdateSelection();
    void OnOK();

    VQToolkitFrame* m_parent;
    std::string m_versionText;
    std::unique_ptr<VQToolkitDialog> m_dialog;
    std::unique_ptr<VQAppFontDisplayWindow> m_wndSample;
};

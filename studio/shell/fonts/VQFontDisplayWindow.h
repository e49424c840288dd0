#pragma once
// VQFontDisplayWindow: the add-font dialog's sample pane, without the window. It shows a
// movie of its own in which it builds, for the font asked for, a font definition, a page
// of sample text (the font's name and notices in the label font, the alphabet and a
// pangram at six sizes in the font itself) and a one-frame clip that places the page.
// The sample font holds only the glyphs the sample text uses, so a font of tens of
// thousands of glyphs shows at once. Nothing renders until the window's player does.

#include <cstdint>
#include <string>
#include <vector>

#include "studio/shell/renderer/VQRendererWindow.h"

class VQFont;
class VQRenderFontDef;

class VQFontDisplayWindow {
public:
    // RGB(200, 203, 208), opaque, red in the high byte.
    static constexpr uint32_t kBackground = 0xC8CBD0FF;
    static constexpr const char16_t* kClipName = u"mFontDisplayMC";

    VQFontDisplayWindow(VQRendererWindowHost& host, const VQTimerClock& clock, std::string versionText);
    ~VQFontDisplayWindow();
    VQFontDisplayWindow(const VQFontDisplayWindow&) = delete;
    VQFontDisplayWindow& operator=(const VQFontDisplayWindow&) = delete;

    // The window is created: an empty movie on the grey-blue background, and the label
    // font ("Arial" or its substitute, regular) when there is one.
    void Create();
    // Builds and shows the sample page of an installed face, replacing the previous one.
    void ShowFont(const VQFont& face);

    VQRendererWindow& GetRendererWindow() { return m_window; }
    VQRenderFontDef* GetLabelFont() const { return m_labelFont; }
    // The font being shown (its definition as built), or null.
    VQRenderFontDef* GetSampleFont() const { return m_sampleFont; }

    // The characters the sample text shows in the sample font.
    static std::vector<uint32_t> SampleCharacters();

private:
    void LoadLabelFont();
    VQRenderFontDef* BuildFont(const VQFont& face, const std::vector<uint32_t>* onlyCodes);
    void RemovePage();

    VQRendererWindow m_window;
    VQRenderFontDef* m_labelFont = nullptr;   // one reference
    VQRenderFontDef* m_sampleFont = nullptr;  // one reference
};

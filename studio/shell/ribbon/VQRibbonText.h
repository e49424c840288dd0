#pragma once
// The ribbon's labels drawn into a look surface: one sans-serif face (found through
// fontconfig) at the ribbon's text size, its glyphs anti-aliased by FreeType. The same
// text gives the same pixels on screen and in a buffer drawn without a display.

#include <cstdint>
#include <string>

#include "foundation/fonts/VQInterfaceFace.h"
#include "foundation/geometry/VQRect.h"
#include "studio/shell/looks/VQLookSurface.h"

class VQRibbonText {
public:
    static constexpr int32_t kPixelSize = 11;

    // The face is opened on first use; without one, texts measure 0 and draw nothing.
    static VQRibbonText& Get();
    VQRibbonText(const VQRibbonText&) = delete;
    VQRibbonText& operator=(const VQRibbonText&) = delete;

    bool HasFace() const { return m_face.HasFace(); }
    // The width of a single line of UTF-8 text in pixels ("&" mnemonics are not shown).
    int32_t Measure(const std::string& text);
    // The height of a line (ascent + descent).
    int32_t GetLineHeight() const { return m_face.LineHeight(); }
    // Draws one line with its top at y, clipped to clip.
    void Draw(VQLookSurface& surface, int32_t x, int32_t y, const std::string& text, uint32_t rgb, const VQRect& clip);

private:
    VQRibbonText();
    VQInterfaceFace m_face;
};

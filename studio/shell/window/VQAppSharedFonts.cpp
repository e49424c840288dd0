#include "studio/shell/window/VQAppSharedFonts.h"

#include "foundation/text/VQString.h"

VQToolkitFont VQToolkitFontOf(const VQLogFont& font) {
    VQToolkitFont result;
    result.face = VQString(font.lfFaceName).ToUtf8();
    result.height = font.lfHeight;
    result.weight = font.lfWeight;
    result.italic = font.lfItalic != 0;
    return result;
}

VQLogFont VQLogFontOf(const VQToolkitFont& font) {
    VQLogFont result;
    result.lfHeight = font.height;
    result.lfWeight = font.weight;
    result.lfItalic = font.italic ? 1 : 0;
    result.lfCharSet = 1;  // the default character set
    const VQString face = VQString::FromUtf8(font.face);
    for (int i = 0; i < face.GetLength() && i < VQLogFont::kFaceNameLength - 1; ++i) result.lfFaceName[i] = face[i];
    return result;
}

void VQMakeSharedFonts() {
    // Measured on the screen as the toolkit draws them: asking the installed faces would
    // read the whole font list on the user-interface thread at start-up.
    VQSharedFonts().Make(VQLogFontOf(VQToolkitGetInterfaceFont()),
                         [](const VQLogFont& font) { return VQToolkitMeasureFontHeight(VQToolkitFontOf(font)); });
}

VQToolkitFont VQSharedToolkitFont(VQSharedFontPlace place) {
    if (!VQSharedFonts().IsMade()) VQMakeSharedFonts();
    return VQToolkitFontOf(VQSharedFonts().Get(VQSharedFontEntryFor(place)).logFont);
}

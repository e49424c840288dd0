#pragma once
// The shared interface fonts on the toolkit: made from the toolkit's regular interface
// font, and handed to the windows that draw with them.

#include "platform/toolkit/VQToolkitControls.h"
#include "studio/shell/frame/VQSharedFonts.h"

// Makes the program's shared fonts from the toolkit's interface font, once (the main frame
// does this as it is created), each line height measured on the screen.
void VQMakeSharedFonts();
// The shared font a place draws with (made first when no frame made them yet).
VQToolkitFont VQSharedToolkitFont(VQSharedFontPlace place);
// A shared font entry as the toolkit's description, and back.
VQToolkitFont VQToolkitFontOf(const VQLogFont& font);
VQLogFont VQLogFontOf(const VQToolkitFont& font);

#pragma once
// The document's commands on the theme's own aspects and its default background colour
// (the "Theme Aspects" panel of the theme author): the default aspect, adding, editing
// and deleting an aspect, and the canvas colour. Each is one undo step; the presentation
// follows the theme's default aspect and colour so that the author sees them at once.
// The ribbon's controls are read by the shell and passed in as values.

#include <cstdint>
#include <vector>

#include "foundation/text/VQString.h"

class VQAppThemeDoc;
class VQPresentationAspect;

namespace VQThemeAspectEdits {

// The default-aspect combo: every theme aspect by name; selected is the theme's default
// aspect (same object, or same id and size), else the first.
struct AspectEntry {
    VQString name;
    VQPresentationAspect* aspect;
};
std::vector<AspectEntry> DefaultAspectEntries(const VQAppThemeDoc& doc, int& selected);

// Default aspect (33381): the theme's default and the presentation's aspect become the
// chosen one of the theme's list; the scenes' actions move to stay centred. False when
// it is the default already or not the theme's.
bool SetDefaultAspect(VQAppThemeDoc& doc, VQPresentationAspect& chosen);

// Add aspect (33379): a new aspect of that name and pixel size appended to the theme's
// list. False for a size of 0 or less or without a theme.
bool AddAspect(VQAppThemeDoc& doc, const VQString& name, int32_t widthPixels, int32_t heightPixels);

// Edit aspect (33378): the theme's default aspect takes the name and pixel size, and the
// presentation takes it (its actions moved to stay centred). False when nothing changes.
bool EditDefaultAspect(VQAppThemeDoc& doc, const VQString& name, int32_t widthPixels, int32_t heightPixels);

// Delete aspect (33380): the default aspect leaves the list, the first remaining one
// becomes the default; only while the theme has at least two.
bool CanDeleteDefaultAspect(const VQAppThemeDoc& doc);
bool DeleteDefaultAspect(VQAppThemeDoc& doc);

// Canvas colour (33269): a colour button's COLORREF (red in the low byte) becomes the
// theme's default background and the presentation's background. False (the caller
// beeps) when it is the theme's colour already.
bool SetThemeBackgroundColor(VQAppThemeDoc& doc, uint32_t colorRef);
// The theme's default background as a COLORREF, for the colour button; white without a
// theme.
uint32_t ThemeBackgroundColorRef(const VQAppThemeDoc& doc);

}  // namespace VQThemeAspectEdits

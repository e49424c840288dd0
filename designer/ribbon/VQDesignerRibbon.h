#pragma once
// The Designer's changes to the Studio's ribbon: a "Theme" category after "Home" (the
// design's file and edit commands, the theme's aspects and background colour, and
// "Publish for Studio"), which moves the Studio's main categories one place on, and a
// "Settings" category without the presentation's display settings but with the Output
// pane's toggle.

class VQStudioRibbon;

namespace VQDesignerRibbon {

// The main categories of the Designer, by index.
inline constexpr int kHomeCategory = 0, kThemeCategory = 1, kPresentationCategory = 2, kSettingsCategory = 3,
                     kPublishCategory = 4;

// Applies the changes once to a ribbon the Studio built; false when it has them already.
bool Apply(VQStudioRibbon& ribbon);

}  // namespace VQDesignerRibbon

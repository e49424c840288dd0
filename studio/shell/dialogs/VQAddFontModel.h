#pragma once
// The Add Font dialog without its window: the sample's place in the placeholder (the
// largest 4:3 rectangle at its top left corner), the face that the family and the two
// check boxes choose, and whether the theme already has that face.

#include <cstdint>

class VQFont;
class VQFontFamily;
class VQFontFamilyList;

class VQAddFontModel {
public:
    static constexpr int32_t kTemplateId = 314;
    static constexpr int32_t kFamilyCombo = 1035, kBoldCheck = 1073, kItalicCheck = 1074, kSamplePlaceholder = 1076,
                             kWarningText = 1059;
    static constexpr uint32_t kWarningColour = 0xFF0000;  // red, as 0xRRGGBB

    // The sample's size in a placeholder of width x height (the width is truncated).
    static void FitSample(int32_t width, int32_t height, int32_t& sampleWidth, int32_t& sampleHeight);

    struct Choice {
        const VQFont* face = nullptr;
        bool boldEnabled = false, italicEnabled = false;
        bool boldTicked = false, italicTicked = false;
        bool okEnabled = true;
        bool warningShown = false;
    };
    // A selection update: the family (null: none chosen), the boxes as ticked, and the
    // theme's families (may be null). Boxes of faces the family lacks are disabled and
    // untick; a family without a regular face ticks and disables what its face implies.
    static Choice Update(const VQFontFamily* family, bool bold, bool italic, const VQFontFamilyList* themeFonts);
    // The face OK takes: the boxes as they stand, without the adjustments.
    static const VQFont* FaceForOk(const VQFontFamily* family, bool bold, bool italic);
    // The theme has a family of this family's name with a face named like face.
    static bool IsInTheme(const VQFontFamilyList* themeFonts, const VQFontFamily& family, const VQFont& face);
};

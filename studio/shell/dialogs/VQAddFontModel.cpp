/*
 * Works out what the font dialog shows from the chosen family and the two style boxes, without
 * keeping state. Update first drops ticks the family cannot honour, then asks FaceForOk for the
 * face, falls back to another face when that finds none, and last asks IsInTheme whether the
 * result is already there.
 */
#include "studio/shell/dialogs/VQAddFontModel.h"

#include "foundation/fonts/VQFontFamily.h"

void VQAddFontModel::FitSample(int32_t width, int32_t height, int32_t& sampleWidth, int32_t& sampleHeight) {
    if (width <= 0 || height <= 0) {
        sampleWidth = sampleHeight = 0;
        return;
    }
    // Compares the two shapes by cross-multiplying in 64 bits, which avoids rounding and overflow.
    // A 200 x 90 area is wider than 4:3 (600 >= 360) and gives 120 x 90; 100 x 90 is narrower and
    // gives 100 x 75.
    if (int64_t(width) * 3 >= int64_t(height) * 4) {
        sampleWidth = int32_t(int64_t(height) * 4 / 3);
        sampleHeight = height;
    } else {
        sampleWidth = width;
        sampleHeight = int32_t(int64_t(width) * 3 / 4);
    }
}

const VQFont* VQAddFontModel::FaceForOk(const VQFontFamily* family, bool bold, bool italic) {
    if (!family) return nullptr;
    if (bold && !italic && family->GetBold()) return family->GetBold();
    if (italic && !bold && family->GetItalic()) return family->GetItalic();
    if (bold && italic && family->GetBoldItalic()) return family->GetBoldItalic();
    // A missing style falls back to the regular face: bold and italic together without a bold
    // italic face do not give bold. The result is null when there is no regular face either.
    return family->GetRegular();
}

bool VQAddFontModel::IsInTheme(const VQFontFamilyList* themeFonts, const VQFontFamily& family, const VQFont& face) {
    if (!themeFonts) return false;
    const VQString familyName = family.GetDisplayName();
    const VQPosition pos = themeFonts->FindByName(familyName.c_str());
    if (!pos) return false;
    const VQString faceName = face.GetDisplayName();
    return themeFonts->GetFamilyAt(pos)->Matches(faceName.c_str());
}

VQAddFontModel::Choice VQAddFontModel::Update(const VQFontFamily* family, bool bold, bool italic,
                                              const VQFontFamilyList* themeFonts) {
    Choice choice;
    if (!family) return choice;
    choice.boldEnabled = family->GetBold() != nullptr;
    choice.italicEnabled = family->GetItalic() != nullptr;
    choice.boldTicked = bold && choice.boldEnabled;
    choice.italicTicked = italic && choice.italicEnabled;
    choice.face = FaceForOk(family, choice.boldTicked, choice.italicTicked);
    if (!choice.face) {
        // No regular face: the face the family has decides the boxes.
        if (family->GetBold() && !family->GetItalic() && !family->GetBoldItalic()) {
            choice.face = family->GetBold();
            choice.boldTicked = true, choice.boldEnabled = false;
        } else if (family->GetItalic() && !family->GetBoldItalic()) {
            choice.face = family->GetItalic();
            choice.italicTicked = true, choice.italicEnabled = false;
        } else if (family->GetBoldItalic()) {
            choice.face = family->GetBoldItalic();
            choice.boldTicked = choice.italicTicked = true;
            choice.boldEnabled = choice.italicEnabled = false;
        }
    }
    // Tested after the fallback, so that the face finally chosen is the one looked up.
    if (choice.face && IsInTheme(themeFonts, *family, *choice.face)) {
        choice.okEnabled = false;
        choice.warningShown = true;
    }
    return choice;
}

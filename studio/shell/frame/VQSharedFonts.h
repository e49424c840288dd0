#pragma once
// The interface fonts the Studio's windows draw their labels with: fourteen variations of
// the regular interface font, made once with the main frame, each kept with the height of
// a line of its text so that labels are laid out without measuring again. Each entry
// changes the description left by the one before it (weights, italics, and twice a
// larger size), so the order of the entries is the order of the changes.

#include <array>
#include <cstdint>
#include <functional>

#include "foundation/fonts/VQFontRecords.h"

class VQSharedFontTable {
public:
    enum Entry : int {
        kRegular,
        kMedium,
        kSemibold,
        kBold,
        kBoldItalic,
        kItalic,
        kLarger,
        kBoldLarger,
        kItalicLarger,
        kBoldItalicLarger,
        kBoldLargest,
        kBoldLargestToo,  // the same as kBoldLargest
        kBoldItalicLargest,
        kItalicLargest,
        kCount
    };
    // How much larger the characters of the larger and the largest entries are (pixels).
    static constexpr int32_t kLargerStep = 3;
    static constexpr int32_t kLargestStep = 8;

    struct Font {
        VQLogFont logFont;
        int32_t textHeight = 0;  // a line of text: ascent and descent, in pixels
    };
    // The height of a line of a font's text in pixels.
    using Measure = std::function<int32_t(const VQLogFont&)>;

    // Makes the fourteen fonts from the regular interface font once; a second call changes
    // nothing and answers false.
    bool Make(const VQLogFont& regular, const Measure& measure);
    bool IsMade() const { return m_made; }
    const Font& Get(Entry entry) const { return m_fonts[size_t(entry)]; }

private:
    std::array<Font, kCount> m_fonts{};
    bool m_made = false;
};

// The height of a line of an installed font's text in pixels, as the font's own ascent
// and descent for the screen give it at the font's size: a negative height is the size
// of the characters, a positive one the height of the line. 0 when no installed face
// answers to the name.
int32_t VQMeasureInstalledFontHeight(const VQLogFont& font);

// The places that draw with the shared fonts, and the entry each one takes.
enum class VQSharedFontPlace {
    informationText,  // the pop-up value label: measured and drawn in the regular font
    termsTitle,       // the terms of use dialog's heading: the bold font
};
VQSharedFontTable::Entry VQSharedFontEntryFor(VQSharedFontPlace place);

// The program's table: the main frame makes it when it is created; until then it is empty.
// User-interface thread only.
VQSharedFontTable& VQSharedFonts();

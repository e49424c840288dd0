#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "foundation/fonts/VQInstalledFonts.h"
#include "studio/shell/frame/VQSharedFonts.h"

namespace {

VQLogFont FontOf(const char16_t* face, int32_t height, int32_t weight, bool italic) {
    VQLogFont font;
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    font.lfCharSet = 1;
    for (int i = 0; face[i] && i < VQLogFont::kFaceNameLength - 1; ++i) font.lfFaceName[i] = face[i];
    return font;
}

}  // namespace

// Each entry keeps the changes of the ones before it: the weights, the italics and the
// two larger sizes come out in the table's order, every font measured once.
TEST(SharedFonts, EachEntryChangesTheFontLeftByTheOneBefore) {
    using Font = std::tuple<int32_t, int32_t, bool>;  // height, weight, italic
    const std::vector<Font> expected = {
        {-12, 400, false}, {-12, 500, false}, {-12, 600, false}, {-12, 700, false}, {-12, 700, true},
        {-12, 400, true},  {-15, 400, false}, {-15, 700, false}, {-15, 400, true},  {-15, 700, true},
        {-23, 700, false}, {-23, 700, false}, {-23, 700, true},  {-23, 400, true},
    };
    std::vector<Font> measured;
    VQSharedFontTable table;
    EXPECT_FALSE(table.IsMade());
    ASSERT_TRUE(table.Make(FontOf(u"Interface Sans", -12, 400, false), [&](const VQLogFont& font) {
        measured.emplace_back(font.lfHeight, font.lfWeight, font.lfItalic != 0);
        return int32_t(100 + measured.size());
    }));
    EXPECT_TRUE(table.IsMade());
    EXPECT_EQ(measured, expected);
    for (int entry = 0; entry < VQSharedFontTable::kCount; ++entry) {
        const VQSharedFontTable::Font& font = table.Get(VQSharedFontTable::Entry(entry));
        EXPECT_EQ(Font(font.logFont.lfHeight, font.logFont.lfWeight, font.logFont.lfItalic != 0),
                  expected[size_t(entry)])
            << entry;
        EXPECT_EQ(font.textHeight, 101 + entry) << entry;
        // What the entries do not change is the regular font's.
        EXPECT_EQ(std::u16string(font.logFont.lfFaceName), u"Interface Sans") << entry;
        EXPECT_EQ(font.logFont.lfCharSet, 1) << entry;
    }

    // Made once: a second call changes nothing.
    EXPECT_FALSE(table.Make(FontOf(u"Other", -30, 100, true), [](const VQLogFont&) { return 1; }));
    EXPECT_EQ(table.Get(VQSharedFontTable::kItalicLargest).logFont.lfHeight, -23);
    EXPECT_EQ(table.Get(VQSharedFontTable::kRegular).textHeight, 101);
}

// A line of DejaVu Sans (2048 units to the em, ascent 1901 and descent 483 for the
// screen): each part rounded at the size of the characters.
TEST(SharedFonts, TheTextHeightIsTheInstalledFontsAscentAndDescentAtItsSize) {
    const VQInstalledFace* face = VQFindInstalledFace(VQString(u"DejaVu Sans"), false, false);
    if (!face || face->family != VQString(u"DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
    struct Case {
        int32_t height;
        int32_t expected;
    };
    for (const Case& c : {Case{-12, 14}, Case{-15, 18}, Case{-23, 26}, Case{14, 14}, Case{-1, 1}})
        EXPECT_EQ(VQMeasureInstalledFontHeight(FontOf(u"DejaVu Sans", c.height, 400, false)), c.expected) << c.height;
    EXPECT_EQ(VQMeasureInstalledFontHeight(FontOf(u"DejaVu Sans", 0, 400, false)), 0);

    // The table made from it measures the larger entries taller.
    VQSharedFontTable table;
    ASSERT_TRUE(table.Make(FontOf(u"DejaVu Sans", -12, 400, false), VQMeasureInstalledFontHeight));
    EXPECT_EQ(table.Get(VQSharedFontTable::kRegular).textHeight, 14);
    EXPECT_EQ(table.Get(VQSharedFontTable::kBoldLarger).textHeight, 18);
    EXPECT_EQ(table.Get(VQSharedFontTable::kBoldLargest).textHeight, 26);
}

// Which font each place draws with: the value label the regular font, the terms' heading
// the bold one, both of the regular font's face and size.
TEST(SharedFonts, EachPlaceDrawsWithItsEntry) {
    VQSharedFontTable table;
    ASSERT_TRUE(table.Make(FontOf(u"Interface Sans", -12, 400, false), [](const VQLogFont&) { return 15; }));
    struct Case {
        VQSharedFontPlace place;
        VQSharedFontTable::Entry entry;
        int32_t height, weight;
        bool italic;
    };
    const Case cases[] = {
        {VQSharedFontPlace::informationText, VQSharedFontTable::kRegular, -12, 400, false},
        {VQSharedFontPlace::termsTitle, VQSharedFontTable::kBold, -12, 700, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VQSharedFontEntryFor(c.place), c.entry) << int(c.place);
        const VQLogFont& font = table.Get(VQSharedFontEntryFor(c.place)).logFont;
        EXPECT_EQ(font.lfHeight, c.height) << int(c.place);
        EXPECT_EQ(font.lfWeight, c.weight) << int(c.place);
        EXPECT_EQ(font.lfItalic != 0, c.italic) << int(c.place);
        EXPECT_EQ(std::u16string(font.lfFaceName), u"Interface Sans") << int(c.place);
    }
}

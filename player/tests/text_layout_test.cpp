// Text layout: paragraphs, wrapping with and without blanks, alignment with justify,
// bullets, tab stops, auto-size, the text metrics and the scroll limits.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "player/tests/text_test_support.h"
#include "script/builtins/VQRenderActionArray.h"

namespace {

using Field = VQRenderActionTextField;
using TF = VQRenderActionTextFormat;

class TextLayout : public ::testing::Test {
protected:
    // A field whose lines have room for 9 letters: 53 pixels wide is 1060 twips, the text
    // area 980 and the width left for glyphs 900.
    Field* NarrowField(const char16_t* text, bool wrap = true) {
        Field* field = player.AddField("f", 1, 53, 200);
        field->SetPropertyValue(Field::kWordWrap, VQRenderActionObject(wrap));
        field->SetText(text);
        return field;
    }
    void Apply(Field* field, TF::Property p, const VQRenderActionObject& value, int32_t begin = 0, int32_t end = -1) {
        VQRenderActionObject held(TF::Create(&player));
        TF::From(&held)->SetProperty(p, value);
        field->ApplyTextFormat(TF::From(&held), begin, end);
    }

    TextPlayer player;
};

TEST_F(TextLayout, LineFeedsAndCarriageReturnsBothEndParagraphs) {
    const struct {
        const char16_t* text;
        std::vector<std::string> lines;
        int length;
    } cases[] = {
        {u"a\nb", {"a|", "b$"}, 3},
        {u"a\rb", {"a|", "b$"}, 3},
        {u"a\r\nb", {"a|", "|", "b$"}, 4},
        {u"", {"$"}, 0},
    };
    for (const auto& c : cases) {
        Field* field = NarrowField(c.text);
        EXPECT_EQ(LineTexts(*field), c.lines) << VQString(c.text).ToUtf8();
        // "length" counts paragraph breaks, not the end marker.
        EXPECT_EQ(NumberOf(*field, Field::kLength), c.length);
        // Both read back as line feeds.
        EXPECT_EQ(TextOf(*field).find('\r'), std::string::npos);
    }
}

TEST_F(TextLayout, WrappingBreaksAfterTheLastBlankThatFitsWhichTakesNoWidth) {
    Field* field = NarrowField(u"aaa bbb ccc");
    EXPECT_EQ(LineTexts(*field), (std::vector<std::string>{"aaa bbb_/", "ccc$"}));
    // The blank at the break keeps its place but no width; the next line starts at the
    // text area's left.
    EXPECT_EQ(field->GetLines()[0].rightX, 650);
    EXPECT_EQ(LineXs(*field, 1).front(), 40);
    // Soft breaks are the layout's: "length" and "text" do not see them.
    EXPECT_EQ(NumberOf(*field, Field::kLength), 11);
    EXPECT_EQ(TextOf(*field), "aaa bbb ccc");
    // A wider field lays the same records out again on one line.
    field->SetWidth(200);
    EXPECT_EQ(LineTexts(*field), (std::vector<std::string>{"aaa bbb ccc$"}));
}

TEST_F(TextLayout, AWordLongerThanTheLineBreaksBeforeTheLetterThatDoesNotFit) {
    Field* field = NarrowField(u"aaaaaaaaaaaa");
    EXPECT_EQ(LineTexts(*field), (std::vector<std::string>{"aaaaaaaaa/", "aaa$"}));
    // Without wrapping the line runs on.
    field->SetPropertyValue(Field::kWordWrap, VQRenderActionObject(false));
    EXPECT_EQ(LineTexts(*field), (std::vector<std::string>{"aaaaaaaaaaaa$"}));
}

TEST_F(TextLayout, AGlyphWiderThanTheFieldStandsOnALineOfItsOwn) {
    // Regression: the wrap loop inserted a break before a glyph that fits on no line, on
    // every line, for ever.
    Field* field = player.AddField("f", 1, 8, 100);
    field->SetPropertyValue(Field::kWordWrap, VQRenderActionObject(true));
    field->SetText(u"aWb");
    EXPECT_EQ(LineTexts(*field), (std::vector<std::string>{"a/", "W/", "b$"}));
}

TEST_F(TextLayout, AlignmentShiftsLinesWithinTheTextArea) {
    Field* field = NarrowField(u"aaa");
    // The area runs from 40 to 1020 twips.
    const struct {
        const char16_t* align;
        int32_t firstX;
    } cases[] = {{u"left", 40}, {u"right", 1020 - 300}, {u"center", 40 + (980 - 300) / 2}};
    for (const auto& c : cases) {
        Apply(field, TF::kAlign, VQRenderActionObject(c.align));
        EXPECT_EQ(LineXs(*field, 0).front(), c.firstX) << VQString(c.align).ToUtf8();
    }
}

TEST_F(TextLayout, JustifySpreadsTheRoomOverTheInnerBlanksButNotOnAParagraphsLastLine) {
    Field* field = NarrowField(u"aa bb cc dd\rxx yy");
    Apply(field, TF::kAlign, VQRenderActionObject(u"justify"));
    ASSERT_EQ(LineTexts(*field), (std::vector<std::string>{"aa bb cc_/", "dd|", "xx yy$"}));
    // The line was 700 twips; the area 980: two gaps of 140 more each, and the line ends
    // at the area's right.
    EXPECT_EQ(LineXs(*field, 0), (std::vector<int32_t>{40, 140, 240, 430, 530, 630, 820, 920, 1020, 1020}));
    EXPECT_EQ(field->GetLines()[0].right, 1020);
    // The last line of each paragraph stays left-aligned.
    EXPECT_EQ(LineXs(*field, 2), (std::vector<int32_t>{40, 140, 240, 290, 390, 490}));
    // Laid out again, the stretched blanks are not stretched twice.
    field->Relayout(Field::kLayoutFormats);
    field->LayoutPass(false);
    EXPECT_EQ(LineXs(*field, 0)[3], 430);
}

TEST_F(TextLayout, ALineWhoseOnlyBlanksTrailIsNotStretched) {
    Field* field = NarrowField(u"aaaaaaaa bbbbbbbbb");
    Apply(field, TF::kAlign, VQRenderActionObject(u"justify"));
    ASSERT_EQ(LineTexts(*field), (std::vector<std::string>{"aaaaaaaa_/", "bbbbbbbbb$"}));
    EXPECT_EQ(LineXs(*field, 0).front(), 40);
    EXPECT_EQ(LineXs(*field, 0)[7], 740);
}

TEST_F(TextLayout, ABulletStandsBeforeEveryLineOfItsParagraph) {
    Field* field = NarrowField(u"aaa bbb ccc ddd");
    Apply(field, TF::kBullet, VQRenderActionObject(true));
    // The bullet is centred 500 twips right of the block indent; the text follows it by
    // its width and 500 twips, on the wrapped lines too.
    const auto& lines = field->GetLines();
    ASSERT_GE(lines.size(), 2u);
    ASSERT_TRUE(lines[0].bullet);
    EXPECT_EQ(lines[0].bullet->code, 0x2022);
    EXPECT_EQ(lines[0].bullet->x, 40 + 500 - 50);
    EXPECT_EQ(LineXs(*field, 0).front(), 40 + 600);
    EXPECT_FALSE(lines[1].bullet);
    EXPECT_EQ(LineXs(*field, 1).front(), 40 + 600);
    EXPECT_EQ(field->GetLines()[0].left, 40 + 450);
}

TEST_F(TextLayout, TabsRunToTheNextTabStopOrTakeNoWidth) {
    Field* field = NarrowField(u"a\tb\tc", false);
    VQRenderActionObject stops(VQRenderActionArray::Create(&player));
    VQRenderActionArray::From(&stops)->AppendValue(VQRenderActionObject(20));  // pixels
    Apply(field, TF::kTabStops, stops);
    // The first tab reaches the stop at 400 twips; the second has no stop beyond it.
    EXPECT_EQ(LineXs(*field, 0), (std::vector<int32_t>{40, 140, 440, 540, 540, 640}));
}

TEST_F(TextLayout, MarginsAndTheFirstLineIndentNarrowTheLines) {
    Field* field = NarrowField(u"aaa bbb ccc");
    Apply(field, TF::kLeftMargin, VQRenderActionObject(1));
    Apply(field, TF::kRightMargin, VQRenderActionObject(2));
    Apply(field, TF::kIndent, VQRenderActionObject(3));
    // 900 twips less 20, 40 and (on the first line) 60: "aaa bbb " then "ccc".
    EXPECT_EQ(LineTexts(*field), (std::vector<std::string>{"aaa bbb_/", "ccc$"}));
    EXPECT_EQ(LineXs(*field, 0).front(), 40 + 20 + 60);
    EXPECT_EQ(LineXs(*field, 1).front(), 40 + 20);
}

TEST_F(TextLayout, TextWidthAndHeightComeFromTheLaidOutLines) {
    Field* field = NarrowField(u"aaa\rbb");
    // The widest line ends at 340 twips in field coordinates; two lines of 200.
    EXPECT_EQ(NumberOf(*field, Field::kTextWidth), (340 + 10) / 20);
    EXPECT_EQ(NumberOf(*field, Field::kTextHeight), (400 + 10) / 20);
    Apply(field, TF::kLeading, VQRenderActionObject(5));
    // Leading between the lines, not after the last.
    EXPECT_EQ(NumberOf(*field, Field::kTextHeight), (500 + 10) / 20);
    // An empty field: the area's left, and no lines' height... but one line for the end marker.
    Field* empty = player.AddField("e", 2, 100, 100);
    EXPECT_EQ(NumberOf(*empty, Field::kTextWidth), 2);
}

TEST_F(TextLayout, AutoSizeFitsTheBoundsToTheTextAndKeepsTheAnchoredEdge) {
    const struct {
        const char16_t* mode;
        int32_t left, right;
    } cases[] = {
        // "aaa" is 300 twips wide: the box fits it and keeps its left edge, its right edge
        // or its centre.
        {u"left", 0, 40 + 300 + 40},
        {u"right", 2000 - 380, 2000},
        {u"center", 1000 - 190, 1000 + 190},
    };
    for (const auto& c : cases) {
        Field* field = player.AddField("f", 1, 100, 100);
        field->SetText(u"aaa");
        field->SetPropertyValue(Field::kAutoSize, VQRenderActionObject(c.mode));
        EXPECT_EQ(field->GetBounds().left, c.left) << VQString(c.mode).ToUtf8();
        EXPECT_EQ(field->GetBounds().right, c.right) << VQString(c.mode).ToUtf8();
        // The height follows the one line.
        EXPECT_EQ(field->GetBounds().bottom - field->GetBounds().top, 200 + 80);
    }
    // Text wider than the field: right keeps the right edge, centre the centre.
    for (const auto& [mode, right, centre] : {std::tuple{u"right", 2000, -1}, std::tuple{u"center", -1, 1000}}) {
        Field* field = player.AddField("g", 2, 100, 100);
        field->SetText(u"aaaaaaaaaaaaaaaaaaaaaaaaa");
        field->SetPropertyValue(Field::kAutoSize, VQRenderActionObject(mode));
        const VQRect bounds = field->GetBounds();
        EXPECT_GT(bounds.right - bounds.left, 2500);
        if (right >= 0) {
            EXPECT_EQ(bounds.right, right);
        }
        if (centre >= 0) {
            EXPECT_EQ((bounds.left + bounds.right) / 2, centre);
        }
    }
}

TEST_F(TextLayout, ScrollLimitsFollowTheLinesThatFit) {
    // 30 pixels: a text area of 520 twips holds two lines of 200.
    Field* field = player.AddField("f", 1, 100, 30);
    field->SetText(u"a\rb\rc\rd\re");
    EXPECT_EQ(NumberOf(*field, Field::kMaxScroll), 4);
    const struct {
        double set;
        int scroll, bottom;
    } cases[] = {{0, 1, 2}, {3, 3, 4}, {10, 4, 5}, {-2, 1, 2}};
    for (const auto& c : cases) {
        field->SetPropertyValue(Field::kScroll, VQRenderActionObject(c.set));
        EXPECT_EQ(NumberOf(*field, Field::kScroll), c.scroll) << c.set;
        EXPECT_EQ(NumberOf(*field, Field::kBottomScroll), c.bottom) << c.set;
        // The top line starts at the text area's top.
        EXPECT_EQ(field->GetLines()[size_t(c.scroll - 1)].top + field->GetTranslation().y, 40);
    }
    // Setting the text keeps a script's scroll until the text changes again.
    field->SetPropertyValue(Field::kScroll, VQRenderActionObject(3));
    field->Relayout(Field::kLayoutFormats);
    field->LayoutPass(false);
    EXPECT_EQ(NumberOf(*field, Field::kScroll), 3);
}

TEST_F(TextLayout, HorizontalScrollStopsAtMaxHScroll) {
    Field* field = player.AddField("f", 1, 50, 30);
    field->SetText(u"aaaaaaaaaaaaaaaaaaaa");
    // 2000 twips of text in an area of 920: 1080 twips over, 54 pixels.
    EXPECT_EQ(NumberOf(*field, Field::kMaxHScroll), 54);
    field->SetPropertyValue(Field::kHScroll, VQRenderActionObject(100));
    EXPECT_EQ(NumberOf(*field, Field::kHScroll), 54);
    EXPECT_EQ(field->GetTranslation().x, -54 * 20);
    field->SetPropertyValue(Field::kHScroll, VQRenderActionObject(-5));
    EXPECT_EQ(NumberOf(*field, Field::kHScroll), 0);
    field->SetPropertyValue(Field::kWordWrap, VQRenderActionObject(true));
    EXPECT_EQ(NumberOf(*field, Field::kMaxHScroll), 0);
}

// A stored scroll value becomes a 32-bit integer as the engine makes one: the fraction is
// dropped and a number past the int32 range wraps, so 2^31 lands below 0 and is held to
// the lower limit instead of scrolling to the end.
TEST_F(TextLayout, ScrollValuesWrapToThirtyTwoBitsBeforeTheyAreHeld) {
    Field* wide = player.AddField("h", 1, 50, 30);
    wide->SetText(u"aaaaaaaaaaaaaaaaaaaa");
    std::u16string lines = u"a";
    for (int i = 0; i < 40; ++i) lines += u"\ra";
    Field* tall = NarrowField(lines.c_str());
    ASSERT_EQ(NumberOf(*wide, Field::kMaxHScroll), 54);
    ASSERT_GT(NumberOf(*tall, Field::kMaxScroll), 2);
    const double maxScroll = NumberOf(*tall, Field::kMaxScroll);
    const struct {
        double set;
        double hscroll, scroll;
    } cases[] = {
        {2147483647.0, 54, maxScroll},
        {2147483648.0, 0, 1},
        {4294967298.0, 2, 2},
        {-4294967294.0, 2, 2},
        {1.9, 1, 1},
        {std::numeric_limits<double>::infinity(), 0, 1},
    };
    for (const auto& c : cases) {
        wide->SetPropertyValue(Field::kHScroll, VQRenderActionObject(c.set));
        EXPECT_EQ(NumberOf(*wide, Field::kHScroll), c.hscroll) << c.set;
        tall->SetPropertyValue(Field::kScroll, VQRenderActionObject(c.set));
        EXPECT_EQ(NumberOf(*tall, Field::kScroll), c.scroll) << c.set;
    }
}

TEST_F(TextLayout, APointFindsTheRecordUnderIt) {
    Field* field = NarrowField(u"abc\rde");
    const struct {
        VQPoint point;
        int32_t index;
    } cases[] = {
        {VQPoint(40 + 150, 100), 1},   // inside "b"
        {VQPoint(0, 100), 0},          // left of the first line
        {VQPoint(900, 100), 3},        // right of the first line: its last record (the break)
        {VQPoint(40 + 50, 300), 4},    // "d"
        {VQPoint(0, 0), 0},            // above the text
        {VQPoint(900, 300), 7},        // right of the last line: the record count
    };
    for (const auto& c : cases) EXPECT_EQ(field->CharIndexAtPoint(c.point), c.index) << c.point.x << "," << c.point.y;
}

}  // namespace

namespace {
TEST_F(TextLayout, HugeFormatValuesLayOutWithinBounds) {
    // Regression: margins, indents, leading and sizes near the limits of a number made
    // positions, line heights and scroll offsets overflow 32 bits.
    Field* field = NarrowField(u"aaa bbb\rccc\tddd");
    for (TF::Property p : {TF::kLeftMargin, TF::kIndent, TF::kBlockIndent, TF::kLeading, TF::kRightMargin})
        for (double value : {2e9, -2e9}) Apply(field, p, VQRenderActionObject(value));
    Apply(field, TF::kSize, VQRenderActionObject(1e9));
    Apply(field, TF::kLetterSpacing, VQRenderActionObject(1e9));
    field->SetMember(u"autoSize", VQRenderActionObject(u"center"));
    field->SetMember(u"scroll", VQRenderActionObject(3));
    field->SetMember(u"hscroll", VQRenderActionObject(1e9));
    for (const auto& line : field->GetLines()) {
        EXPECT_LE(std::abs(int64_t(line.bottom)), int64_t(1) << 28);
        EXPECT_LE(std::abs(int64_t(line.right)), int64_t(1) << 28);
    }
    EXPECT_FALSE(field->GetLines().empty());
}
}  // namespace

namespace {
TEST_F(TextLayout, AdvancesAndHeightsNeverWrapWhateverTheSizeOrSpacing) {
    // Regression: advances were cut to 16 bits, so a size of 3000 or a letter spacing of
    // 1e9 gave negative widths, and a negative size gave negative line heights.
    const struct {
        TF::Property property;
        double value;
        bool wider;  // wider than the same text at size 10 without spacing
    } cases[] = {
        {TF::kSize, 3000, true},        {TF::kSize, 1e9, true},          {TF::kSize, -5, false},
        {TF::kSize, -1e9, false},       {TF::kLetterSpacing, 1e9, true}, {TF::kLetterSpacing, 40000, true},
    };
    for (const auto& c : cases) {
        Field* field = NarrowField(u"WaW", false);
        Apply(field, c.property, VQRenderActionObject(c.value));
        const std::string at = std::to_string(c.property) + " " + std::to_string(c.value);
        for (const VQTextCharList::Node* node = field->GetCharacters().GetHead(); node; node = field->GetCharacters().Next(node)) {
            const VQRenderCharacterRecord& record = node->record;
            if (record.IsEndMarker()) continue;
            EXPECT_GE(field->SizeOf(record), 0) << at;
            if (c.wider) {
                EXPECT_GT(record.advance, record.code == u'W' ? 200 : 100) << at;
                EXPECT_GE(field->InkWidthOf(record), record.advance) << at;
            }
        }
        for (const auto& line : field->GetLines()) {
            EXPECT_GE(line.height, 0) << at;
            EXPECT_GE(line.bottom, line.top) << at;
        }
        EXPECT_GE(MemberOf(field, u"textWidth").ToNumber(), 0) << at;
        EXPECT_GE(MemberOf(field, u"textHeight").ToNumber(), 0) << at;
    }
}

TEST_F(TextLayout, LineIndexesHoldMoreThan65535Lines) {
    // Regression: line indexes were 16 bits, so the caret on line 65,536 and later lost
    // its line (Up went to the wrong line).
    constexpr int kLines = 65540;
    Field* field = player.AddField("f", 1, 100, 100);
    field->SetMember(u"type", VQRenderActionObject(u"input"));
    field->SetText(VQString(std::u16string(kLines - 1, u'\n')));
    ASSERT_EQ(field->GetLines().size(), size_t(kLines));
    EXPECT_EQ(field->LineIndexOf(field->GetCharacters().GetTail()->record), kLines - 1);
    field->SetCaretRecord(field->GetCharacters().GetTail());
    field->MoveCaretToLine(field->LineIndexOf(field->GetCaret()->record) - 1);
    EXPECT_EQ(field->LineIndexOf(field->GetCaret()->record), kLines - 2);
    EXPECT_EQ(field->GetCaretIndex(), kLines - 2);
}

// A record's left edge is found three ways: for its line at once (drawing), for it alone
// (the caret and hit tests), and in the glyph records drawn; they agree for every
// alignment, on wrapped and justified lines, with tabs and a bullet.
TEST_F(TextLayout, ARecordStandsInOnePlaceHoweverItsPlaceIsAskedFor) {
    for (const char16_t* align : {u"left", u"right", u"center", u"justify"}) {
        for (bool bullet : {false, true}) {
            Field* field = NarrowField(u"aa b\tc dd eeeeeeeeeeeeee f g\rhh i");
            Apply(field, TF::kAlign, VQRenderActionObject(align));
            if (bullet) Apply(field, TF::kBullet, VQRenderActionObject(true));
            field->LayoutPass(false);
            const std::string what = VQString(align).ToUtf8() + (bullet ? " with a bullet" : "");
            ASSERT_GE(field->GetLines().size(), 4u) << what;
            for (size_t l = 0; l < field->GetLines().size(); ++l) {
                const std::vector<int32_t> xs = LineXs(*field, l);
                const std::vector<VQTextGlyphRecord>& glyphs = field->GetCharRecords(int32_t(l));
                ASSERT_EQ(glyphs.size(), xs.size()) << what;
                size_t i = 0;
                for (const VQTextCharList::Node* node : field->GetLines()[l].characters) {
                    EXPECT_EQ(field->XOf(node->record), xs[i]) << what << ", line " << l << ", record " << i;
                    EXPECT_EQ(glyphs[i].x, xs[i]) << what << ", line " << l << ", record " << i;
                    EXPECT_EQ(field->GetRecordRect(node->record, true).left - field->GetTranslation().x, xs[i]) << what;
                    ++i;
                }
            }
        }
    }
}

}  // namespace

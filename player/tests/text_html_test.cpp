// htmlText: the tags and attributes a field honours, formats that reach only the text
// between a start tag and its end tag, and the string read back as it was assigned.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "player/tests/text_test_support.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/value/VQActionHeap.h"

namespace {

using Field = VQRenderActionTextField;
using TF = VQRenderActionTextFormat;
using Value = VQRenderActionObject;

class TextHtml : public ::testing::Test {
protected:
    Field* Parse(const char16_t* html) {
        if (!field) field = player.AddField("f", 1, 400, 200, 12);
        field->SetMember(u"htmlText", Value(html));
        return field;
    }
    // A property of each character's format, as text.
    std::vector<std::string> Each(TF::Property p) const {
        std::vector<std::string> values;
        for (const VQTextCharList::Node* node = field->GetCharacters().GetHead(); node && !node->record.IsEndMarker();
             node = field->GetCharacters().Next(node)) {
            const TF* format = field->GetCharacters().FormatOf(node->record);
            values.push_back(format ? format->GetProperty(p).ToText().ToUtf8() : "none");
        }
        return values;
    }

    TextPlayer player;
    Field* field = nullptr;
};

TEST_F(TextHtml, ParagraphsAndBreaksMakeParagraphBreaksButALeadingParagraphDoesNot) {
    Parse(u"<p>one</p><br>two<p>three</p><sbr/>four");
    EXPECT_EQ(TextOf(*field), "one\ntwo\nthree\nfour");
    EXPECT_EQ(LineTexts(*field).size(), 4u);
    EXPECT_EQ(MemberOf(field, u"htmlText").ToText(), VQString(u"<p>one</p><br>two<p>three</p><sbr/>four"));
}

TEST_F(TextHtml, OnlyLowerCaseTagNamesAreHonoured) {
    Parse(u"a<B>b</B><b>c</b><FONT size=\"30\">d</FONT><a href=\"x\">e</a>");
    EXPECT_EQ(Each(TF::kBold), (std::vector<std::string>{"false", "false", "true", "false", "false"}));
    EXPECT_EQ(Each(TF::kSize), (std::vector<std::string>{"12", "12", "12", "12", "12"}));
    EXPECT_EQ(TextOf(*field), "abcde");
}

TEST_F(TextHtml, AFormatReachesOnlyTheTextBetweenItsTags) {
    // Regression: a tag changed the format of every character made since the last face
    // change, so "a" and "c" turned bold with "b".
    Parse(u"a<b>b</b>c<i>d<u>e</u>f</i>g");
    EXPECT_EQ(Each(TF::kBold), (std::vector<std::string>{"false", "true", "false", "false", "false", "false", "false"}));
    EXPECT_EQ(Each(TF::kItalic), (std::vector<std::string>{"false", "false", "false", "true", "true", "true", "false"}));
    EXPECT_EQ(Each(TF::kUnderline),
              (std::vector<std::string>{"false", "false", "false", "false", "true", "false", "false"}));
    // Characters under one format share it.
    EXPECT_EQ(FormatAt(*field, 3), FormatAt(*field, 5));
    field = nullptr;
    Parse(u"<b>x</b><font face=\"_serif\">y</font>");
    EXPECT_EQ(Each(TF::kBold), (std::vector<std::string>{"true", "false"}));
    field = nullptr;
    Parse(u"<p align=\"left\"><font face=\"_serif\" size=\"30\"><b>B</b><font face=\"_serif\"> a</font></font></p>");
    EXPECT_EQ(Each(TF::kBold), (std::vector<std::string>{"true", "false", "false"}));
}

TEST_F(TextHtml, NestedFontsRestoreTheOuterFontAtTheirEnd) {
    Parse(u"<font size=\"20\">a<font size=\"30\" color=\"#00FF00\">b</font>c</font>d");
    EXPECT_EQ(Each(TF::kSize), (std::vector<std::string>{"20", "30", "20", "12"}));
    EXPECT_EQ(Each(TF::kColor), (std::vector<std::string>{"0", "65280", "0", "0"}));
    // An end tag without its start tag changes nothing.
    Parse(u"<b>a</i>b</b>c");
    EXPECT_EQ(Each(TF::kBold), (std::vector<std::string>{"true", "true", "false"}));
}

TEST_F(TextHtml, FontSizesAreAbsoluteOrRelativeToTheDefaultSize) {
    const struct {
        const char16_t* html;
        const char* size;
    } cases[] = {{u"<font size=\"+4\">x</font>", "16"}, {u"<font size=\"-2\">x</font>", "10"},
                 {u"<font size=\"12\">x</font>", "12"}, {u"<font size=\"7pt\">x</font>", "7"}};
    for (const auto& c : cases) {
        field = nullptr;
        Parse(c.html);
        EXPECT_EQ(Each(TF::kSize).front(), c.size) << VQString(c.html).ToUtf8();
    }
}

TEST_F(TextHtml, AColourIsTakenOnlyWhenTheAttributeIsAColourAndNeverRecoloursEarlierText) {
    Parse(u"a<font color=\"#FF0000\">b<font color=\"oops\">c</font></font>d");
    EXPECT_EQ(Each(TF::kColor), (std::vector<std::string>{"0", "16711680", "16711680", "0"}));
    // The red characters draw in the map's red.
    EXPECT_EQ(FormatAt(*field, 1)->GetColorWord(), 0xFF0000FFu);
    const int32_t red = field->FindColorIndex(0xFF0000FF);
    ASSERT_GE(red, 0);
    EXPECT_EQ(field->ColorIndexOf(field->GetCharacters().NodeAt(1)->record), red);
    EXPECT_EQ(field->ColorIndexOf(field->GetCharacters().NodeAt(0)->record), field->FindColorIndex(0x000000FF));
}

TEST_F(TextHtml, ParagraphAlignmentTakesLeftRightAndCentre) {
    Parse(u"<p align=\"right\">r</p><p align=\"center\">c</p><p align=\"justify\">j</p>");
    // A paragraph's break belongs to the text before the next paragraph's tag.
    EXPECT_EQ(Each(TF::kAlign), (std::vector<std::string>{"right", "left", "center", "left", "left"}));
    EXPECT_EQ(field->GetLines()[0].alignment, 1);
    EXPECT_EQ(field->GetLines()[1].alignment, 2);
    EXPECT_EQ(FormatAt(*field, 0)->GetAlignmentCode(), 1);
}

TEST_F(TextHtml, TextFormatTagsSetMarginsIndentsLeadingAndTabStops) {
    Parse(u"<textformat leftmargin=\"1\" rightmargin=\"2\" indent=\"3\" blockindent=\"4\" leading=\"5\" "
          u"tabstops=\"10,20\">x<tab/>y</textformat>z");
    EXPECT_EQ(Each(TF::kLeftMargin).front(), "1");
    EXPECT_EQ(Each(TF::kRightMargin).front(), "2");
    EXPECT_EQ(Each(TF::kIndent).front(), "3");
    EXPECT_EQ(Each(TF::kBlockIndent).front(), "4");
    EXPECT_EQ(Each(TF::kLeading).front(), "5");
    EXPECT_EQ(FormatAt(*field, 0)->GetTabStops(), (std::vector<int32_t>{200, 400}));
    // The tab record reaches the next stop; the text after the tag has the field's own.
    EXPECT_EQ(field->GetCharacters().NodeAt(1)->record.code, 9);
    EXPECT_EQ(Each(TF::kLeftMargin).back(), "0");
}

TEST_F(TextHtml, BulletsLetterSpacingAndKerningAreTakenFromTheirTags) {
    Parse(u"<li>item</li><font letterSpacing=\"1.5\" kerning=\"1\">k</font>");
    EXPECT_EQ(Each(TF::kBullet).front(), "true");
    ASSERT_FALSE(field->GetLines().empty());
    EXPECT_TRUE(field->GetLines().front().bullet);
    EXPECT_EQ(Each(TF::kLetterSpacing).back(), "30");
    EXPECT_EQ(Each(TF::kKerning).back(), "true");
}

TEST_F(TextHtml, EntitiesAreResolvedAndWhiteSpaceKept) {
    Parse(u"a&lt;b&amp;c  d");
    EXPECT_EQ(TextOf(*field), "a<b&c  d");
}

TEST_F(TextHtml, AFaceNamesTheFontOfTheTextUpToItsEnd) {
    Parse(u"a<font face=\"_serif\">b</font>c");
    EXPECT_EQ(Each(TF::kFont), (std::vector<std::string>{"_serif", "_serif", "_serif"}));
    ASSERT_NE(FormatAt(*field, 1)->GetFontDef(), nullptr);
    // A face no font answers falls back to a font that draws.
    Parse(u"<font face=\"No Such Font\">x</font>");
    EXPECT_NE(FormatAt(*field, 0)->GetFontDef(), nullptr);
    EXPECT_GT(field->GetCharacters().GetHead()->record.advance, 0);
}

TEST_F(TextHtml, AttributesStayWithTheirTextAndNeverReachTheDefaultFormat) {
    // Regression: every honoured attribute was written to the default format too, so the
    // next htmlText or text started big, red and bold.
    const char16_t* before[] = {
        u"<font size='30' color='#ff0000'><b>big</b></font>small",
        u"<font size='30' color='#ff0000' face='_serif'><b><i><u>big",  // never closed
        u"<p align='right'><textformat leftmargin='9' indent='4' leading='7'><li>x</li></textformat></p>",
    };
    for (const char16_t* html : before) {
        for (const char16_t* property : {u"htmlText", u"text"}) {
            field = nullptr;
            Parse(html);
            field->SetMember(property, Value(u"plain"));
            const std::string at = VQString(html).ToUtf8() + " then " + VQString(property).ToUtf8();
            EXPECT_EQ(Each(TF::kSize), std::vector<std::string>(5, "12")) << at;
            EXPECT_EQ(Each(TF::kColor), std::vector<std::string>(5, "0")) << at;
            for (TF::Property p : {TF::kBold, TF::kItalic, TF::kUnderline, TF::kBullet})
                EXPECT_EQ(Each(p), std::vector<std::string>(5, "false")) << at << " " << p;
            EXPECT_EQ(Each(TF::kAlign), std::vector<std::string>(5, "left")) << at;
            EXPECT_EQ(Each(TF::kLeftMargin), std::vector<std::string>(5, "0")) << at;
            EXPECT_EQ(Each(TF::kLeading), std::vector<std::string>(5, "0")) << at;
            TF& defaults = field->GetDefaultFormat();
            EXPECT_EQ(defaults.GetProperty(TF::kSize).Dereference()->ToNumber(), 12) << at;
            EXPECT_EQ(defaults.GetColorWord(), 0x000000FFu) << at;
        }
    }
}

TEST_F(TextHtml, TabStopsOfATagReplaceThoseOfTheTextAroundIt) {
    // Regression: the stops were appended, to the tag's format and to the default format,
    // so ten assignments of a thousand stops left ten thousand.
    std::u16string stops;
    for (int i = 1; i <= 1000; ++i) {
        if (i > 1) stops += u',';
        for (char c : std::to_string(i)) stops += char16_t(c);
    }
    const std::u16string html = u"<textformat tabstops='" + stops + u"'>x</textformat>y";
    for (int i = 0; i < 10; ++i) Parse(html.c_str());
    EXPECT_EQ(FormatAt(*field, 0)->GetTabStops().size(), 1000u);
    EXPECT_TRUE(FormatAt(*field, 1)->GetTabStops().empty());
    EXPECT_TRUE(field->GetDefaultFormat().GetTabStops().empty());
    Parse(u"<textformat tabstops='10,20'><textformat tabstops='30'>x</textformat>y</textformat>");
    EXPECT_EQ(FormatAt(*field, 0)->GetTabStops(), (std::vector<int32_t>{600}));
    EXPECT_EQ(FormatAt(*field, 1)->GetTabStops(), (std::vector<int32_t>{200, 400}));
}

TEST_F(TextHtml, MarkupThatRepeatsAFewFormatsMakesAFewFormatObjects) {
    // Regression: every tag made a format of its own, a thousand bytes or more each, so a
    // megabyte of markup took hundreds of megabytes.
    std::u16string html;
    for (int i = 0; i < 2000; ++i) html += u"<b>a</b><font size='20' color='#00ff00'>b<i>c</i></font>d<br>";
    Parse(u"");
    // Nor does the parse leave thousands of formats behind for the next safe point.
    const size_t objects = VQGetActionHeap().GetObjectCount();
    Parse(html.c_str());
    EXPECT_LT(VQGetActionHeap().GetObjectCount(), objects + 100);
    std::set<const TF*> formats;
    for (const VQTextCharList::Node* node = field->GetCharacters().GetHead(); node; node = field->GetCharacters().Next(node))
        if (field->GetCharacters().FormatOf(node->record)) formats.insert(field->GetCharacters().FormatOf(node->record));
    EXPECT_LE(formats.size(), 5u);
    EXPECT_EQ(Each(TF::kBold)[0], "true");
    EXPECT_EQ(Each(TF::kSize)[1], "20");
    EXPECT_EQ(Each(TF::kItalic)[2], "true");
    EXPECT_EQ(Each(TF::kItalic)[3], "false");
}

TEST_F(TextHtml, NumbersBeyondTheirRangeInAttributesStayWithinBounds) {
    // Regression: these overflowed integers or converted non-finite numbers (undefined
    // behaviour that the sanitizer stops at).
    const char16_t* cases[] = {
        u"<font size='+2147483647'>W</font>",   u"<font size='-2147483648'>W</font>",
        u"<font size='99999999999999'>W</font>", u"<font size='-5'>W</font>",
        u"<font letterSpacing='1e300'>W</font>", u"<font letterSpacing='-1e300'>W</font>",
        u"<font letterSpacing='nan'>W</font>",   u"<font letterSpacing='inf'>W</font>",
        u"<textformat leading='2147483647' indent='-2147483648' tabstops='2147483647,-2147483648'>W<tab/>W</textformat>",
    };
    for (const char16_t* html : cases) {
        Parse(html);
        player.Frames(1);
        const VQRenderCharacterRecord& record = field->GetCharacters().GetHead()->record;
        EXPECT_GE(field->SizeOf(record), 0) << VQString(html).ToUtf8();
        EXPECT_LE(std::abs(int64_t(record.advance)), int64_t(1) << 26) << VQString(html).ToUtf8();
        for (const auto& line : field->GetLines()) EXPECT_GE(line.height, 0) << VQString(html).ToUtf8();
    }
}

TEST_F(TextHtml, TagsPastTheNestingLimitMakeNoFormats) {
    // Regression: every unclosed tag past the nesting limit made a format of its own (a
    // kilobyte or more), kept by the text after it or left as garbage until the script's
    // next safe point: a script of nested tags took 374 MB.
    constexpr int kTags = 20000;
    std::u16string colours, bold;
    for (int i = 0; i < kTags; ++i) {
        colours += VQString::Formatted(u"<font color='#%06x'>x", i + 1).c_str();
        bold += u"<b>";
    }
    bold += u"x";
    Parse(u"");
    for (const std::u16string* html : {&colours, &bold}) {
        const size_t objects = VQGetActionHeap().GetObjectCount();
        Parse(html->c_str());
        EXPECT_LT(VQGetActionHeap().GetObjectCount(), objects + 2000) << html->size();
    }
    // The nested colours hold up to the limit; the text past it keeps the last of them.
    Parse(colours.c_str());
    ASSERT_EQ(field->GetText().GetLength(), kTags);
    std::set<const TF*> formats;
    for (const VQTextCharList::Node* node = field->GetCharacters().GetHead(); node; node = field->GetCharacters().Next(node))
        if (field->GetCharacters().FormatOf(node->record)) formats.insert(field->GetCharacters().FormatOf(node->record));
    EXPECT_LE(formats.size(), 260u);
    const std::vector<std::string> colors = Each(TF::kColor);
    EXPECT_EQ(colors[0], "1");
    EXPECT_EQ(colors[100], "101");
    EXPECT_EQ(colors.back(), colors[1000]);
}

TEST_F(TextHtml, DeeplyNestedTagsParseWithoutEnd) {
    std::u16string html;
    for (int i = 0; i < 5000; ++i) html += u"<b>";
    html += u"x";
    for (int i = 0; i < 5000; ++i) html += u"</b>";
    html += u"y";
    Parse(html.c_str());
    EXPECT_EQ(TextOf(*field), "xy");
    EXPECT_EQ(Each(TF::kBold).front(), "true");
}

}  // namespace

/*
 * Tests the font display window by showing installed fonts in it and looking at both its movie and
 * its pixels. ShowFont builds a page in the dictionary of the player's level 0 movie; the tests
 * look up its definitions by name and count the pixels that differ from the background. They cover
 * an empty page, replacing one page by another, and a large font cut down to its sample glyphs. A
 * separate test checks the size and position of the small information label with a made-up text
 * measure.
 */
#include <gtest/gtest.h>

#include "foundation/fonts/VQInstalledFonts.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/headless/VQEngineSession.h"
#include "resources/VQBuiltinMovies.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"
#include "studio/shell/fonts/VQFontDisplayWindow.h"
#include "studio/shell/fonts/VQInformationText.h"

namespace {

// Reports a fixed client of 400 by 300 and ignores repaints and timers; the tests fetch pixels
// themselves through InkedPixels.
class SampleHost : public VQRendererWindowHost {
public:
    void Repaint(const VQRect&) override {}
    void StartTimer(uint32_t) override {}
    void StopTimer() override {}
    void SetCursorShape(VQCursorShape) override {}
    void GetClientSize(int32_t& width, int32_t& height) const override {
        width = 400;
        height = 300;
    }
};

class FontDisplayTest : public ::testing::Test {
protected:
    // Fonts are enumerated once for the whole suite, before the first SetUp, as the tests look
    // families up by name.
    static void SetUpTestSuite() { VQEnumerateFontFamilies(); }
    void SetUp() override {
        VQBuiltinMovies::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType);
        window = std::make_unique<VQFontDisplayWindow>(host, clock, "WIN 0.1.001");
        window->Create();
    }
    // The window goes while the engine, host and clock it was built with still exist.
    void TearDown() override { window.reset(); }

    // Gives null when the family is not installed, so a caller must assert or skip before using
    // the result.
    static const VQFont* Regular(const char16_t* family) {
        const VQFontFamily* found = VQFindFontFamily(family);
        return found ? found->GetRegular() : nullptr;
    }
    VQRenderDictionary* Dictionary() { return Root()->GetDictionary(); }
    VQPlayerDisplayObject* Root() { return window->GetRendererWindow().GetPlayer()->GetLevelInstance(0); }
    // How many pixels of a rectangle differ from the window's background.
    int InkedPixels(const VQRect& rect) {
        VQRendererWindow& renderer = window->GetRendererWindow();
        // Fitting the view and ticking the player come before the copy, so the pixels are read
        // from the current page. The tick gets the player's own time, so the manual clock need not
        // be moved.
        renderer.FitViewToClient();
        renderer.GetPlayer()->Tick(renderer.GetPlayer()->GetTime(), true);
        const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
        std::vector<uint8_t> rgb(size_t(width * height * 3));
        EXPECT_TRUE(renderer.CopyPixels(rect, rgb.data(), size_t(width * 3)));
        int inked = 0;
        // A pixel counts once if any of its three channels is off the background, so softly
        // blended glyph edges count too.
        for (size_t i = 0; i < rgb.size(); i += 3)
            if (rgb[i] != 200 || rgb[i + 1] != 203 || rgb[i + 2] != 208) ++inked;
        return inked;
    }

    std::unique_ptr<VQEngineSession> engine;
    SampleHost host;
    VQManualTimerClock clock;
    std::unique_ptr<VQFontDisplayWindow> window;
};

}  // namespace

TEST_F(FontDisplayTest, TheLabelFontIsTheArialSubstituteInTheSingleByteRange) {
    ASSERT_NE(window->GetLabelFont(), nullptr);
    EXPECT_GT(window->GetLabelFont()->GetGlyphCount(), 90);
    EXPECT_LE(window->GetLabelFont()->GetGlyphCount(), 224);
    EXPECT_EQ(InkedPixels(VQRect(0, 0, 400, 300)), 0);  // an empty page on the grey-blue
}

TEST_F(FontDisplayTest, ShowingASecondFontLeavesOnePageOfFourDefinitions) {
    const VQFont* sans = Regular(u"DejaVu Sans");
    const VQFont* serif = Regular(u"DejaVu Serif");
    // Both families must be installed here; the test for the large font skips instead.
    ASSERT_NE(sans, nullptr);
    ASSERT_NE(serif, nullptr);
    window->ShowFont(*sans);
    // Taken while the first page is shown. If its definitions stayed, the second page would need
    // higher ids and the comparison below would fail.
    const int32_t highestId = Dictionary()->GetMaxId();
    window->ShowFont(*serif);
    // The first page's definitions are gone (their ids serve the second page).
    EXPECT_EQ(Dictionary()->GetMaxId(), highestId);
    for (const char16_t* name : {u"FontDefinition", u"FontDescription", u"FontTextDefinition", u"FontDisplayMC"})
        EXPECT_NE(Dictionary()->FindByName(VQString(name)), nullptr) << VQString(name).ToUtf8();
    // The name must lead to the font now in use, not to one left from the first page.
    EXPECT_EQ(Dictionary()->FindByName(VQString(u"FontDefinition")), window->GetSampleFont());
    VQRenderActionObject clip;
    ASSERT_TRUE(Root()->GetMember(u"mFontDisplayMC", clip));
    ASSERT_NE(VQAsMovieClip(&clip), nullptr);
    // One page: the clip at depth 1 is the only child of the root.
    auto* root = dynamic_cast<VQPlayerMovieClip*>(Root());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetChildren().GetCount(), 1);
    EXPECT_GT(InkedPixels(VQRect(0, 0, 400, 300)), 2000);
}

TEST_F(FontDisplayTest, TheSampleFontHoldsOnlyTheSampleGlyphsOfALargeFont) {
    const VQFont* cjk = Regular(u"WenQuanYi Micro Hei");
    // The family is optional on a test machine, so its absence skips the test rather than failing
    // it.
    if (!cjk) GTEST_SKIP() << "fonts-wqy-microhei is not installed";
    window->ShowFont(*cjk);
    VQRenderFontDef* font = window->GetSampleFont();
    ASSERT_NE(font, nullptr);
    // Every glyph of the font was built before: tens of thousands.
    EXPECT_LE(font->GetGlyphCount(), 80);
    EXPECT_GT(font->GetGlyphCount(), 60);
    EXPECT_GE(font->GlyphIndexOfCode('Q'), 0);
    // The pangram lines are drawn in it (right of the size labels).
    EXPECT_GT(InkedPixels(VQRect(40, 200, 400, 300)), 500);
}

TEST(InformationText, SizesToItsTextAndCentresOverThePoint) {
    // Seven pixels a character, 13 high.
    VQInformationText label([](const std::string& text, int32_t& width, int32_t& height) {
        width = int32_t(text.size()) * 7;
        height = 13;
    });
    EXPECT_EQ(label.GetText(), "Empty");
    // "Empty" has 5 characters: 5 * 7 = 35, plus 6 of padding, gives 41. The height gets the same
    // 6.
    EXPECT_EQ(label.GetWidth(), 5 * 7 + 6);
    EXPECT_EQ(label.GetHeight(), 13 + 6);
    label.SetText("12.5 s");
    EXPECT_EQ(label.GetWidth(), 6 * 7 + 6);
    int32_t left = 0, top = 0;
    // The label is 6 * 7 + 6 = 48 wide, so half of it, 24, lies left of the point and left becomes
    // -14. The top is the point's y unchanged.
    label.PopUpPosition(10, 40, left, top);
    // Near the owner's left edge the label reaches past it: no clamping.
    EXPECT_EQ(left, 10 - 24);
    EXPECT_EQ(top, 40);
    // An empty text falls back to the placeholder the label started with.
    label.SetText("");
    EXPECT_EQ(label.GetText(), "Empty");
}

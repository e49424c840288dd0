/*
 * Checks the decisions behind the size, font and terms dialogs and the web pages, using models
 * that take plain values and callbacks in place of real windows. The size and font models compute
 * their result from the arguments of each call. The terms model and the resources pages keep state
 * between calls, so those tests depend on the order of their steps. The two meet in the resources
 * pages, which get the terms' outcome from a callback when a page needs it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/fonts/VQFontFamily.h"
#include "studio/shell/dialogs/VQAddFontModel.h"
#include "studio/shell/dialogs/VQEditAspectModel.h"
#include "studio/shell/dialogs/VQTermsOfUseModel.h"
#include "studio/shell/web/VQWebPages.h"

TEST(EditAspect, OpensWithTheSizeInFieldsAndSpins) {
    const VQEditAspectModel::Fields fields = VQEditAspectModel::Open("Wide", 800, 600);
    EXPECT_EQ(fields.widthText, "800");
    EXPECT_EQ(fields.heightText, "600");
    EXPECT_EQ(fields.widthSpin, 800);
    // no
    EXPECT_EQ(fields.heightSpin, 600);
    // A size beyond the spins' range is shown whole; the spin stops at its limit.
    EXPECT_EQ(VQEditAspectModel::Open("Big", 5000, 100).widthSpin, 4096);
    // Text is brought into the spin's range 0..4096 instead of being refused, so the spin can
    // follow whatever the edit holds.
    EXPECT_EQ(VQEditAspectModel::SpinPositionOfText("5000"), 4096);
    EXPECT_EQ(VQEditAspectModel::SpinPositionOfText(""), 0);
    // This number is too large for an int32_t, yet it must end at the upper limit and not wrap to
    // some other position.
    EXPECT_EQ(VQEditAspectModel::SpinPositionOfText("99999999999"), 4096);
    EXPECT_EQ(VQEditAspectModel::SpinPositionOfText("320"), 320);
}

// The accepted range is 1 to 16384, wider than the spins' 4096, so a larger size has to be typed.
// A refusal names the edit that should get the focus; an accepted size gives 0 there.
TEST(EditAspect, OkTakesSizesBeyondTheSpinsButRefusesNonsense) {
    struct Case {
        const char* width;
        const char* height;
        bool accepted;
        int32_t focus;
    };
    const Case cases[] = {
        {"5000", "600", true, 0},
        {"1", "1", true, 0},
        {"16384", "16384", true, 0},
        // A zero or absurd size was stored as typed.
        {"0", "600", false, VQEditAspectModel::kWidthEdit},
        {"", "600", false, VQEditAspectModel::kWidthEdit},
        {"16385", "600", false, VQEditAspectModel::kWidthEdit},
        {"99999999", "600", false, VQEditAspectModel::kWidthEdit},
        {"800", "0", false, VQEditAspectModel::kHeightEdit},
        {"800", "12a", false, VQEditAspectModel::kHeightEdit},
    };
    for (const Case& c : cases) {
        const VQEditAspectModel::Commit commit = VQEditAspectModel::Check("Name", c.width, c.height);
        EXPECT_EQ(commit.accepted, c.accepted) << c.width << " x " << c.height;
        EXPECT_EQ(commit.focusControl, c.focus) << c.width << " x " << c.height;
        // A message is present exactly when the size is refused.
        EXPECT_EQ(commit.message.empty(), c.accepted);
    }
    const VQEditAspectModel::Commit commit = VQEditAspectModel::Check("Name", "5000", "600");
    EXPECT_EQ(commit.width, 5000);
    EXPECT_EQ(commit.height, 600);
    EXPECT_EQ(VQEditAspectModel::Check("N", "0", "1").message, "The pixel width must be a whole number from 1 to 16384.");
}

// The tighter side decides and the other is rounded down: 400 x 200 is limited by its height, and
// 200 * 4 / 3 gives 266. For 300 x 300 the width decides, and 300 * 3 / 4 gives 225.
TEST(AddFont, SampleIsTheLargestFourByThreeAtTheTopLeft) {
    struct Case {
        int32_t width, height, sampleWidth, sampleHeight;
    };
    const Case cases[] = {{400, 200, 266, 200}, {300, 300, 300, 225}, {400, 300, 400, 300}, {0, 100, 0, 0}};
    for (const Case& c : cases) {
        // Starting at -1 shows that the call writes both results, even when they are 0.
        int32_t w = -1, h = -1;
        VQAddFontModel::FitSample(c.width, c.height, w, h);
        EXPECT_EQ(w, c.sampleWidth) << c.width << " x " << c.height;
        EXPECT_EQ(h, c.sampleHeight) << c.width << " x " << c.height;
    }
}

namespace {

// The display name is the one thing set, as these tests tell faces apart by name.
VQFont NamedFont(const char16_t* name) {
    VQFont font;
    font.SetDisplayName(name);
    return font;
}

// A family with the faces named in order regular, bold, italic, bold italic (null: none).
std::unique_ptr<VQFontFamily> MakeFamily(const char16_t* name, const char16_t* regular, const char16_t* bold,
                                         const char16_t* italic, const char16_t* boldItalic) {
    auto family = std::make_unique<VQFontFamily>();
    family->SetDisplayName(name);
    // A null name leaves the face unset, which is how the tests build families that lack styles.
    if (regular) family->SetRegularFont(NamedFont(regular));
    if (bold) family->SetBoldFont(NamedFont(bold));
    if (italic) family->SetItalicFont(NamedFont(italic));
    if (boldItalic) family->SetBoldItalicFont(NamedFont(boldItalic));
    return family;
}

}  // namespace

// With all four faces present, the boxes pick the face. A family with a single face disables both
// boxes and ticks them to match that face, whatever was asked: bold requested from the italic-only
// family gives the italic face with only italic ticked.
TEST(AddFont, FaceChoiceFollowsTheBoxesAndTheFamily) {
    // The table below holds raw pointers to these families, so they have to stay alive until the
    // loop ends.
    const auto full = MakeFamily(u"Sans", u"Sans", u"Sans Bold", u"Sans Italic", u"Sans Bold Italic");
    const auto plainOnly = MakeFamily(u"Plain", u"Plain", nullptr, nullptr, nullptr);
    const auto boldOnly = MakeFamily(u"Heavy", nullptr, u"Heavy Bold", nullptr, nullptr);
    const auto italicOnly = MakeFamily(u"Slant", nullptr, nullptr, u"Slant Italic", nullptr);
    const auto boldItalicOnly = MakeFamily(u"Both", nullptr, nullptr, nullptr, u"Both Bold Italic");
    struct Case {
        const VQFontFamily* family;
        bool bold, italic;
        const char16_t* face;
        bool boldEnabled, italicEnabled, boldTicked, italicTicked;
    };
    const Case cases[] = {
        {full.get(), false, false, u"Sans", true, true, false, false},
        {full.get(), true, false, u"Sans Bold", true, true, true, false},
        {full.get(), false, true, u"Sans Italic", true, true, false, true},
        {full.get(), true, true, u"Sans Bold Italic", true, true, true, true},
        {plainOnly.get(), true, true, u"Plain", false, false, false, false},
        {boldOnly.get(), false, false, u"Heavy Bold", false, false, true, false},
        {italicOnly.get(), true, false, u"Slant Italic", false, false, false, true},
        {boldItalicOnly.get(), false, false, u"Both Bold Italic", false, false, true, true},
    };
    for (const Case& c : cases) {
        const VQAddFontModel::Choice choice = VQAddFontModel::Update(c.family, c.bold, c.italic, nullptr);
        // An ASSERT, since the face is dereferenced right after it.
        ASSERT_NE(choice.face, nullptr);
        // Made into a string so that the comparison is by characters and not by pointer.
        const std::u16string faceName = choice.face->GetDisplayName().c_str();
        EXPECT_EQ(faceName, c.face);
        // The row's index is printed because several rows share the same flags.
        EXPECT_EQ(choice.boldEnabled, c.boldEnabled) << int(&c - cases);
        EXPECT_EQ(choice.italicEnabled, c.italicEnabled) << int(&c - cases);
        EXPECT_EQ(choice.boldTicked, c.boldTicked) << int(&c - cases);
        EXPECT_EQ(choice.italicTicked, c.italicTicked) << int(&c - cases);
        EXPECT_TRUE(choice.okEnabled);
    }
    // With no family chosen there is no face, but OK stays enabled and no warning appears.
    const VQAddFontModel::Choice none = VQAddFontModel::Update(nullptr, true, true, nullptr);
    EXPECT_EQ(none.face, nullptr);
    EXPECT_FALSE(none.boldEnabled);
    EXPECT_TRUE(none.okEnabled);
    EXPECT_FALSE(none.warningShown);
}

TEST(AddFont, FaceAlreadyInTheThemeDisablesOkWithTheWarning) {
    const auto installed = MakeFamily(u"Sans", u"Sans", u"Sans Bold", nullptr, nullptr);
    VQFontFamilyList theme;
    // The theme's family has the bold face alone, so the same installed family can give both a
    // duplicate and a new face. release() ends the unique_ptr's ownership, so the temporary does
    // not delete the family held in the list.
    theme.InsertSorted(MakeFamily(u"Sans", nullptr, u"Sans Bold", nullptr, nullptr).release());
    // Bold ticked picks "Sans Bold", which the theme's "Sans" family already has.
    const VQAddFontModel::Choice bold = VQAddFontModel::Update(installed.get(), true, false, &theme);
    EXPECT_FALSE(bold.okEnabled);
    EXPECT_TRUE(bold.warningShown);
    // Bold switched off: the regular face is not in the theme.
    const VQAddFontModel::Choice regular = VQAddFontModel::Update(installed.get(), false, false, &theme);
    EXPECT_TRUE(regular.okEnabled);
    EXPECT_FALSE(regular.warningShown);
    // Another family with a face of the same name is not the same font.
    const auto other = MakeFamily(u"Other", u"Sans Bold", nullptr, nullptr, nullptr);
    // The face name matches here but the family name does not, and a duplicate needs both.
    EXPECT_TRUE(VQAddFontModel::Update(other.get(), false, false, &theme).okEnabled);
}

// Ask takes the stored setting, a callback that shows the dialog and one that clears the setting.
// With -1 stored the dialog is shown; 0 stands for terms already accepted.
TEST(TermsOfUse, OnlyYesAcceptsAndARefusalHoldsForTheSession) {
    struct Case {
        int32_t answer;
        VQTermsOfUseModel::Outcome outcome;
        bool cleared;
    };
    const Case cases[] = {
        {VQTermsOfUseModel::kAnswerYes, VQTermsOfUseModel::Outcome::accepted, true},
        {VQTermsOfUseModel::kAnswerNo, VQTermsOfUseModel::Outcome::refused, false},
        // Escape and the close box answer Cancel: no acceptance.
        {VQTermsOfUseModel::kAnswerCancel, VQTermsOfUseModel::Outcome::refused, false},
    };
    for (const Case& c : cases) {
        // Each row needs a new model, because a refusal is remembered in the object.
        VQTermsOfUseModel terms;
        int asked = 0;
        bool cleared = false;
        const auto ask = [&] {
            ++asked;
            return c.answer;
        };
        const auto clear = [&] { cleared = true; };
        EXPECT_EQ(terms.Ask(-1, ask, clear), c.outcome) << c.answer;
        EXPECT_EQ(cleared, c.cleared) << c.answer;
        // Asked again in the same session: a refusal answers without the dialog.
        terms.Ask(c.cleared ? 0 : -1, ask, clear);
        // After Yes the second call passes 0, as if the setting had been cleared. After a refusal
        // it passes -1 again, so only the model's own memory keeps the count at 1.
        EXPECT_EQ(asked, 1) << c.answer;
    }
    VQTermsOfUseModel accepted;
    // A new model with 0 stored reports acceptance, without any earlier answer to rely on.
    EXPECT_EQ(accepted.Ask(0, [] { return 7; }, [] {}), VQTermsOfUseModel::Outcome::accepted);
}

TEST(WebPages, LocalPagesAreProperFileAddresses) {
    EXPECT_EQ(VQErrorPageAddress("/home/ann/Corvantide Documents"),
              "file:///home/ann/Corvantide%20Documents/HTML/NavigationError.html");
    // The folder's trailing slash must not be doubled in the address.
    EXPECT_EQ(VQBlankPageAddress("/docs/"), "file:///docs/HTML/Blank.html");
    // A bare # would start a fragment and cut the path short, so it becomes %23.
    EXPECT_EQ(VQHelpStartAddress("/opt/help#1"), "file:///opt/help%231/default.htm");
    // A file address needs an absolute path, so a relative one gives an empty result.
    EXPECT_EQ(VQFileAddress("relative/x.html"), "");
    // Escaping works on bytes: the two UTF-8 bytes of one letter become two escapes.
    EXPECT_EQ(VQFileAddress("/a/\xC3\xA9.html"), "file:///a/%C3%A9.html");
}

TEST(WebPages, OnlyHttpsAndOurLocalPagesLoad) {
    EXPECT_TRUE(VQIsRemotePageAllowed("https://example.net/x"));
    EXPECT_FALSE(VQIsRemotePageAllowed("http://example.net/x"));
    // The scheme alone is not enough; a host has to follow it.
    EXPECT_FALSE(VQIsRemotePageAllowed("https://"));
    EXPECT_FALSE(VQIsRemotePageAllowed("file:///etc/passwd"));
    EXPECT_FALSE(VQIsRemotePageAllowed("javascript:alert(1)"));
    EXPECT_TRUE(VQIsLocalPageAllowed("file:///docs/HTML/Blank.html", "/docs", "/help"));
    EXPECT_TRUE(VQIsLocalPageAllowed("file:///help/default.htm", "/docs", "/help"));
    // The address begins with the docs folder but climbs out of it, so comparing the start alone
    // would let it through.
    EXPECT_FALSE(VQIsLocalPageAllowed("file:///docs/../etc/passwd", "/docs", "/help"));
    // %2E is an escaped dot, so this is the same path as above and must get the same answer.
    EXPECT_FALSE(VQIsLocalPageAllowed("file:///docs/%2E%2E/etc/passwd", "/docs", "/help"));
    // The folder name has to end at a slash; otherwise "/docsother" would pass as "/docs".
    EXPECT_FALSE(VQIsLocalPageAllowed("file:///docsother/x.html", "/docs", "/help"));
    EXPECT_FALSE(VQIsLocalPageAllowed("file:///etc/passwd", "/docs", ""));
}

// The limit lies between 399 and 400. Zero and negative values, which are no HTTP status, count as
// errors too.
TEST(WebPages, EveryStatusFromFourHundredShowsTheErrorPage) {
    struct Case {
        int32_t status;
        bool error;
    };
    // 400 itself was left to the browser; it is an error like the others.
    const Case cases[] = {{200, false}, {304, false}, {399, false}, {400, true},
                          {404, true},  {500, true},  {0, true},    {-1, true}};
    for (const Case& c : cases) EXPECT_EQ(VQIsNavigationError(c.status), c.error) << c.status;
}

TEST(WebPages, ResourcesPagesFollowThePageCommandAndTheTerms) {
    VQWebAddresses addresses;
    addresses.home = "https://home.test/";
    addresses.themes = "https://themes.test/";
    addresses.customerSite = "https://customers.test/";
    addresses.support = "http://support.test/";  // not https: never loaded
    VQResourcesPages pages(addresses, "/docs");
    // These callbacks return an outcome directly, so the test needs no terms model or dialog.
    const auto accept = [] { return VQTermsOfUseModel::Outcome::accepted; };
    const auto refuse = [] { return VQTermsOfUseModel::Outcome::refused; };
    EXPECT_EQ(pages.GetPageCommand(), VQWebCommands::kCustomerSite);
    // A refusal shows the home page and keeps the check marks.
    EXPECT_EQ(pages.OnActivate(refuse), "https://home.test/");
    EXPECT_TRUE(pages.IsChecked(VQWebCommands::kCustomerSite));
    // The themes page does not depend on the terms: it loads even though the callback would
    // refuse.
    EXPECT_EQ(pages.OnPageCommand(VQWebCommands::kFindThemes, refuse), "https://themes.test/");
    EXPECT_TRUE(pages.IsChecked(VQWebCommands::kFindThemes));
    // The refused command loads the home page, and the check mark stays on the page chosen before
    // it.
    EXPECT_EQ(pages.OnPageCommand(VQWebCommands::kCustomerSite, refuse), "https://home.test/");
    EXPECT_TRUE(pages.IsChecked(VQWebCommands::kFindThemes));
    // The mark moves to the customer site only now that the terms are accepted.
    EXPECT_EQ(pages.OnPageCommand(VQWebCommands::kCustomerSite, accept), "https://customers.test/");
    EXPECT_TRUE(pages.IsChecked(VQWebCommands::kCustomerSite));
    EXPECT_EQ(pages.OnDeactivate(), "file:///docs/HTML/Blank.html");
    // Accepting the terms does not help an http address; the blank page is loaded in its place.
    EXPECT_EQ(pages.OnPageCommand(VQWebCommands::kSupport, accept), "file:///docs/HTML/Blank.html");
    // Empty addresses (the settings' defaults) load the blank page.
    EXPECT_EQ(pages.OnPageCommand(VQWebCommands::kTutorials, accept), "file:///docs/HTML/Blank.html");
    // With no server set the result is an empty string, not the blank page's address.
    EXPECT_EQ(VQCustomerManagerAddress(addresses), "");
    addresses.server = "https://server.test/";
    EXPECT_EQ(VQCustomerManagerAddress(addresses), "https://server.test/Customer/Manager.aspx");
}

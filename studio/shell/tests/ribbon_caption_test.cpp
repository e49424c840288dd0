/*
 * Checks the caption's plain calculations and its button table without loading a movie. The first
 * tests pass numbers, rectangles and strings to free functions and compare the results. The button
 * tests attach recording clips to rows of VQRibbonCaptionButtons, which turns command states into
 * Enable and SetCheck calls, and read the recorded calls to see that unchanged states cause none.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "studio/shell/ribbon/VQRibbonCaption.h"

TEST(RibbonCaptionScale, TheMovieIsOnlyEnlargedAndNeverDividesByZero) {
    struct Case {
        int32_t categoryHeight, movieViewHeight;
        double scale;
        int32_t captionHeight;
    } cases[] = {
        {93, 114, 1.0, 21},       // the category height equals the movie's category bar
        {97, 114, 1.0, 21},       // 4 % taller: within 10 %
        {102, 114, 1.0, 21},      // 9.7 % taller: within 10 %
        {103, 114, 103.0 / 93, 23},
        {186, 114, 2.0, 42},
        {50, 114, 1.0, 21},       // shorter: never shrunk
        {0, 114, 1.0, 21},
        // Without the mend a movie of the caption strip's height or less divided by zero
        // (an infinite scale) or gave a negative one.
        {93, 21, 1.0, 21},
        {93, 20, 1.0, 21},
        {93, 0, 1.0, 21},
        {93, 22, 93.0, 1953},
    };
    for (const Case& c : cases) {
        const VQRibbonCaptionScale result = VQRibbonComputeCaptionScale(c.categoryHeight, c.movieViewHeight);
        EXPECT_DOUBLE_EQ(result.scale, c.scale) << c.categoryHeight << " / " << c.movieViewHeight;
        EXPECT_EQ(result.captionHeight, c.captionHeight) << c.categoryHeight << " / " << c.movieViewHeight;
        EXPECT_EQ(result.scaled, c.scale != 1.0);
    }
}

TEST(RibbonCaptionScale, RectanglesScaleTowardZeroAndInvalidOnesStayInvalid) {
    // The products 1.5, -4.5, 10.5 and 13.5 lose their fractions toward zero, so -4.5 gives -4 and
    // not -5 as rounding down would.
    EXPECT_EQ(VQRibbonScaleRect(1.5, VQRect(1, -3, 7, 9)), VQRect(1, -4, 10, 13));
    EXPECT_EQ(VQRibbonScaleRect(1.1, VQRect(-9, 0, 9, 1)), VQRect(-9, 0, 9, 1));
    EXPECT_TRUE(VQRibbonScaleRect(2.0, VQRect()).IsEmpty());
    EXPECT_FALSE(VQRibbonRectIsUsable(VQRect(5, 5, 5, 9)));
    // The left edge belongs to the rectangle and the right edge does not: x = 0 is inside, x = 10
    // is outside.
    EXPECT_TRUE(VQRibbonRectContains(VQRect(0, 0, 10, 10), 0, 9));
    EXPECT_FALSE(VQRibbonRectContains(VQRect(0, 0, 10, 10), 10, 0));
}

TEST(RibbonCaption, BarHeightTitleAndPressRouting) {
    EXPECT_EQ(VQRibbonBarHeight(93, false, 0, 21, 23, false), 93 + 21 + 23);
    // The plain sum 50 + 21 + 23 would be 94, but with the last flag set the result is 135.
    EXPECT_EQ(VQRibbonBarHeight(50, false, 0, 21, 23, true), 135);
    EXPECT_EQ(VQRibbonBarHeight(93, true, 40, 21, 23, false), 42 + 23);
    EXPECT_EQ(VQRibbonCaptionTitle("talk.vqcs"), "[talk.vqcs]");
    EXPECT_EQ(VQRibbonCaptionTitle(""), "");
    EXPECT_EQ(VQRibbonMovieTitleText("talk.vqcs"), "\"talk.vqcs\"");
    EXPECT_EQ(VQRibbonMovieTitleText(""), "");
    // pressed in the movie, the movie had an object, on the quick access toolbar -> base
    struct Case {
        bool inMovie, hasObject, onToolbar, base;
    } cases[] = {
        {true, true, false, false}, {true, false, false, true}, {true, true, true, true}, {false, false, false, true},
    };
    for (const Case& c : cases) EXPECT_EQ(VQRibbonBaseGetsPress(c.inMovie, c.hasObject, c.onToolbar), c.base);
}

namespace {

// A caption clip that records the script calls it gets.
class RecordingClip : public VQRibbonCaptionClip {
public:
    // Returns false and leaves value untouched when the member is absent, which is how a clip
    // without state of its own looks to the buttons.
    bool GetBoolean(const char* member, bool& value) const override {
        auto found = members.find(member);
        if (found == members.end()) return false;
        value = found->second;
        return true;
    }
    void SetBoolean(const char* member, bool value) override { members[member] = value; }
    void Call(const char* method, bool argument) override {
        calls.push_back(std::string(method) + "(" + (argument ? "true" : "false") + ")");
        // The movie's buttons keep their members current.
        if (keepsMembers && std::string(method) == "Enable") members["mDisabled"] = !argument;
        if (keepsMembers && std::string(method) == "SetCheck") members["mToggled"] = argument;
    }
    std::map<std::string, bool> members;
    std::vector<std::string> calls;
    bool keepsMembers = false;
};

}  // namespace

TEST(RibbonCaptionButtons, TableNamesTheClipsAndTheirCommands) {
    EXPECT_EQ(VQRibbonCaptionButtons::FindCommand("mPublishButton"), 33432);
    EXPECT_EQ(VQRibbonCaptionButtons::FindCommand("mCaptionBar"), 57664);
    // The lookup is case-sensitive, and 0 is the answer for a name that is in no row.
    EXPECT_EQ(VQRibbonCaptionButtons::FindCommand("mpublishbutton"), 0);
    EXPECT_EQ(VQRibbonCaptionButtons::FindCommand("mExtents"), 0);
    EXPECT_EQ(VQRibbonCaptionButtons::Rows()[2].commandId, 33563);
}

TEST(RibbonCaptionButtons, StateReachesTheClipOnlyWhenItChanged) {
    // The first pass uses clips that never answer GetBoolean, so repeats can be held back only by
    // what the buttons remember. The second uses clips whose members follow the calls.
    for (bool keepsMembers : {false, true}) {
        VQRibbonCaptionButtons buttons;
        RecordingClip publish, authoring;
        publish.keepsMembers = authoring.keepsMembers = keepsMembers;
        if (keepsMembers) publish.members = {{"mDisabled", false}, {"mToggled", false}};
        buttons.SetClip(6, &publish);
        buttons.SetClip(1, &authoring);
        std::map<int32_t, std::pair<bool, bool>> states{{33432, {true, false}}, {33561, {true, true}}};
        auto state = [&](int32_t command) -> std::optional<std::pair<bool, bool>> {
            auto found = states.find(command);
            if (found == states.end()) return std::nullopt;
            return found->second;
        };
        buttons.UpdateCommands(state);
        const size_t afterFirst = publish.calls.size() + authoring.calls.size();
        // Idle updates with nothing changed make no script call (without the mend every
        // idle update called "Enable" and "SetCheck" on each clip without members).
        for (int i = 0; i < 5; ++i) buttons.UpdateCommands(state);
        EXPECT_EQ(publish.calls.size() + authoring.calls.size(), afterFirst) << keepsMembers;
        states[33432] = {false, false};
        buttons.UpdateCommands(state);
        // When its members already match the first state, publish may have had no call before this
        // change, and back() on an empty vector is undefined.
        ASSERT_FALSE(publish.calls.empty());
        EXPECT_EQ(publish.calls.back(), "Enable(false)") << keepsMembers;
        const size_t publishCalls = publish.calls.size();
        buttons.UpdateCommands(state);
        EXPECT_EQ(publish.calls.size(), publishCalls);
        EXPECT_EQ(authoring.calls.back(), "SetCheck(true)");

        // Disabled caption buttons get no command updates until enabled again.
        buttons.DisableAll();
        EXPECT_TRUE(buttons.IsDisabled());
        EXPECT_EQ(authoring.calls.back(), "Enable(false)");
        const size_t disabledCalls = authoring.calls.size();
        buttons.UpdateCommands(state);
        EXPECT_EQ(authoring.calls.size(), disabledCalls);
        buttons.EnableAll();
        EXPECT_EQ(authoring.calls.back(), "Enable(true)");
        // For clips without members operator[] would insert a false entry and the check would pass
        // for nothing. Here it shows that EnableAll enables publish even though its entry in
        // states is still disabled.
        if (keepsMembers) {
            EXPECT_FALSE(publish.members["mDisabled"]);
        }
    }
}

TEST(RibbonCaptionButtons, ClipsWithMembersAreAskedWhatTheyShow) {
    VQRibbonCaptionButtons buttons;
    RecordingClip clip;
    // This clip has mPressed and no mToggled, and mPressed alone is enough to tell that it is
    // checked.
    clip.members = {{"mDisabled", true}, {"mPressed", true}};
    buttons.SetClip(0, &clip);
    buttons.Enable(0, false);   // already disabled
    buttons.SetCheck(0, true);  // already pressed
    EXPECT_TRUE(clip.calls.empty());
    buttons.Enable(0, true);
    buttons.SetCheck(0, false);
    EXPECT_EQ(clip.calls, (std::vector<std::string>{"Enable(true)", "SetCheck(false)"}));
    // Rows without a clip and rows outside the table are skipped.
    buttons.Enable(3, true);
    buttons.Enable(99, true);
    EXPECT_EQ(clip.calls.size(), 2u);
}

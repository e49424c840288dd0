/*
 * Runs the rules behind number edits, spin drags, check and push buttons and focus frames on plain
 * values, without creating a window. The number tests pair a lenient check, used on text still
 * being typed, with a stricter parse that yields a value at commit. The spin and button tests send
 * pointer events to one state object, so the order of calls matters: a press is judged by the move
 * before it. The frame test draws into a vector of pixels and compares it with a picture made of
 * characters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "studio/shell/controls/VQAppButtonState.h"
#include "studio/shell/controls/VQFocusFrame.h"
#include "studio/shell/controls/VQNumberEditRules.h"
#include "studio/shell/controls/VQSpinDrag.h"

namespace R = VQNumberEditRules;

// A prefix passes when further typing could still make it a number, so "1e" and "-." pass although
// neither has a value yet. An exponent letter, e or d, needs a mantissa digit before it, and a
// sign may stand only at the start or right after that letter.
TEST(NumberEdit, FloatPrefixesAcceptedAndRefused) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"", true},       {"-", true},     {"+", true},      {".", true},       {"-.", true},
        {"12.", true},    {"12.25", true}, {"1e", true},     {"1e+", true},     {"1.5E-3", true},
        {"3d7", true},    {".5e2", true},  {"e5", false},    {"1..", false},    {"1e5x", false},
        {"--1", false},   {"1-", false},   {".e", false},    {"-e", false},     {"1e+-2", false},
        {"1.2.3", false}, {" 1", false},   {"1,5", false},   {"1e5.", false},
    };
    // The quotes in the failure output make an empty text or a leading blank visible.
    for (const Case& c : cases) EXPECT_EQ(R::IsFloatPrefix(c.text), c.accepted) << '"' << c.text << '"';
}

// The arguments are the present text, the selection's start and end, and the typed text; equal
// ends mean a bare caret. The result is the whole new text, or nullopt when the input is refused.
TEST(NumberEdit, TypingReplacesTheSelectionBeforeTheTest) {
    // "-" then "." in an empty edit.
    EXPECT_EQ(R::AcceptFloatInput("", 0, 0, "-"), std::optional<std::string>("-"));
    EXPECT_EQ(R::AcceptFloatInput("-", 1, 1, "."), std::optional<std::string>("-."));
    EXPECT_EQ(R::AcceptFloatInput("", 0, 0, "e"), std::nullopt);
    // "123" wholly selected, "." typed: the text is "." alone.
    EXPECT_EQ(R::AcceptFloatInput("123", 0, 3, "."), std::optional<std::string>("."));
    // Typing in the middle.
    EXPECT_EQ(R::AcceptFloatInput("15", 1, 1, "."), std::optional<std::string>("1.5"));
    // The point lands before the 1 and gives ".1.5", which has two points.
    EXPECT_EQ(R::AcceptFloatInput("1.5", 0, 0, "."), std::nullopt);
    // A selection reaching past the end is cut at the end.
    EXPECT_EQ(R::AcceptFloatInput("12", 1, 99, "5"), std::optional<std::string>("15"));
}

TEST(NumberEdit, PastedTextIsCheckedWhole) {
    EXPECT_EQ(R::AcceptFloatInput("1", 1, 1, ".25e3"), std::optional<std::string>("1.25e3"));
    // A paste that would leave a non-number in the edit is refused as a whole.
    EXPECT_EQ(R::AcceptFloatInput("1", 1, 1, "2abc"), std::nullopt);
    // The text is digits throughout, so its length, one past the limit, is what gets it refused.
    EXPECT_EQ(R::AcceptFloatInput("", 0, 0, std::string(R::kFloatCandidateLimit + 1, '1')), std::nullopt);
    EXPECT_EQ(R::AcceptIntegerInput("12", 2, 2, "34"), std::optional<std::string>("1234"));
    EXPECT_EQ(R::AcceptIntegerInput("12", 2, 2, "3-4"), std::nullopt);
    EXPECT_EQ(R::AcceptIntegerInput("", 0, 0, "-5"), std::nullopt);
    // Seven digits plus two make nine, one more than allowed. The paste is refused, not cut to the
    // eight that would fit.
    EXPECT_EQ(R::AcceptIntegerInput("1234567", 7, 7, "89"), std::nullopt);
}

// The limit counts characters, not value, so "00000001" just fits. Eight digits reach 99999999 at
// most, which an int32_t can hold.
TEST(NumberEdit, IntegerEditTakesDigitsUpToEight) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {{"", true},           {"0", true},         {"99999999", true}, {"123456789", false},
                          {"-1", false},        {"+1", false},       {"1a", false},      {"1.0", false},
                          {" 1", false},        {"00000001", true}};
    for (const Case& c : cases) EXPECT_EQ(R::IsIntegerText(c.text), c.accepted) << '"' << c.text << '"';
    EXPECT_EQ(R::ParseCommittedInteger("99999999"), std::optional<int32_t>(99999999));
    EXPECT_EQ(R::ParseCommittedInteger("0042"), std::optional<int32_t>(42));
    // Empty text is accepted while typing, so that the edit can be cleared, but it commits to no
    // value.
    EXPECT_EQ(R::ParseCommittedInteger(""), std::nullopt);
    EXPECT_EQ(R::ParseCommittedInteger("4x"), std::nullopt);
}

// "12." and ".5" count as complete because they have a digit, while "1e" passes the typing check
// and still has no value here. The d exponent works like e: "2d2" is 2 times 10 to the 2nd, 200.
TEST(NumberEdit, CommitTakesOnlyACompleteNumber) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {{"12.25", 12.25f}, {"-0.5", -0.5f},    {"12.", 12.0f},     {"1.5E-3", 1.5e-3f},
                          {"2d2", 200.0f},   {".5", 0.5f},       {"", std::nullopt}, {"-", std::nullopt},
                          {".", std::nullopt}, {"1e", std::nullopt}, {"1e+", std::nullopt}, {"abc", std::nullopt},
                          {"1x", std::nullopt}};
    // The comparison is exact, so the parse must give the very float that the compiler makes of
    // the literal.
    for (const Case& c : cases) EXPECT_EQ(R::ParseCommittedFloat(c.text), c.value) << '"' << c.text << '"';
}

// The value is rounded, not cut: 99.999 carries over to "100.00" and 0.004 drops to "0.00".
TEST(NumberEdit, FloatsAreShownWithTwoDecimals) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{12.25f, "12.25"}, {0.5f, "0.50"},  {-0.05f, "-0.05"}, {7.0f, "7.00"},
                          {0.0f, "0.00"},    {-3.0f, "-3.00"}, {0.004f, "0.00"}, {99.999f, "100.00"}};
    for (const Case& c : cases) EXPECT_EQ(R::FormatFloat(c.value), c.text) << c.value;
}

TEST(SpinDrag, DraggedPositionStepsClampsAndWraps) {
    struct Case {
        int32_t start, startY, y, minimum, maximum;
        bool wraps;
        int32_t expected;
    };
    // The position is start + (startY - y), since y grows downwards. Wrapping jumps to the
    // opposite limit and does not carry the excess: 95 + 10 = 105 gives 0, not 4. The last two
    // rows need care with 32-bit sums, as INT32_MAX + 5 does not fit.
    const Case cases[] = {
        {50, 20, 10, 0, 100, false, 60},    // up 10 pixels: +10
        {50, 20, 35, 0, 100, false, 35},    // down 15 pixels: -15
        {95, 20, 10, 0, 100, false, 100},   // clamped at the maximum
        {5, 20, 30, 0, 100, false, 0},      // clamped at the minimum
        {95, 20, 10, 0, 100, true, 0},      // above the maximum wraps to the minimum
        {5, 20, 30, 0, 100, true, 100},     // below the minimum wraps to the maximum
        {4090, 20, 0, 0, 4096, false, 4096},
        {0, 0, -2000000000, INT32_MIN + 1, INT32_MAX, false, 2000000000},
        {INT32_MAX, 0, -5, 0, INT32_MAX, false, INT32_MAX},  // no overflow past the limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(VQSpinDrag::DraggedPosition(c.start, c.startY, c.y, c.minimum, c.maximum, c.wraps), c.expected)
            << c.start << " " << c.y;
}

// OnMouseMove takes the pointer's y, the control's height, the current position, the range and the
// wrap flag. OnButtonDown takes no point, so the move before it decides whether a drag begins.
TEST(SpinDrag, PressInTheMiddleThenMoveUpRaisesTheValue) {
    VQSpinDrag drag;
    // Pointer enters the band (height 20: band 8..12) before the press.
    VQSpinDrag::MoveResult move = drag.OnMouseMove(10, 20, 40, 0, 4096, false);
    EXPECT_EQ(move.cursor, VQSpinDrag::Cursor::drag);
    EXPECT_FALSE(move.newPosition);
    EXPECT_FALSE(move.notifyParent);
    EXPECT_TRUE(drag.OnButtonDown());  // in drag mode the arrows do not click
    move = drag.OnMouseMove(0, 20, 40, 0, 4096, false);
    // This must be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(move.newPosition);
    // The press was at y 10 with position 40, so moving to y 0 gives 40 + (10 - 0) = 50.
    EXPECT_EQ(*move.newPosition, 50);
    EXPECT_EQ(move.scroll, VQSpinDrag::Scroll::lineUp);
    EXPECT_TRUE(move.notifyParent);
    move = drag.OnMouseMove(25, 20, 50, 0, 4096, false);
    // Measured from the press, 40 + (10 - 25) = 25. Measured from the previous move, 50 + (0 - 25)
    // gives the same.
    EXPECT_EQ(*move.newPosition, 25);
    EXPECT_EQ(move.scroll, VQSpinDrag::Scroll::lineDown);
    drag.OnButtonUp();
    // The release has ended the drag, so this move offers no new position.
    move = drag.OnMouseMove(25, 20, 25, 0, 4096, false);
    EXPECT_EQ(move.cursor, VQSpinDrag::Cursor::arrow);
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_FALSE(move.newPosition);
}

// At y 2 the pointer is outside the band 8..12, so the press returns false and is left to the
// arrows.
TEST(SpinDrag, PressOnTheArrowsIsNoDrag) {
    VQSpinDrag drag;
    EXPECT_EQ(drag.OnMouseMove(2, 20, 40, 0, 100, false).cursor, VQSpinDrag::Cursor::arrow);
    EXPECT_FALSE(drag.OnButtonDown());
    const VQSpinDrag::MoveResult move = drag.OnMouseMove(1, 20, 40, 0, 100, false);
    EXPECT_FALSE(move.newPosition);
    EXPECT_TRUE(move.notifyParent);
}

// A check box switches between 0 and 1, while a radio button goes to 1 and stays there on a second
// press. State 2 depends on the type: autoCheckBox keeps it, threeState leaves it for 1.
TEST(AppButton, CheckTypesToggleOrSetAndIndeterminateStays) {
    struct Case {
        VQAppButtonType type;
        int32_t before;
        bool handled;
        int32_t after;
    };
    const Case cases[] = {
        {VQAppButtonType::checkBox, 0, true, 1},       {VQAppButtonType::autoCheckBox, 1, true, 0},
        {VQAppButtonType::autoCheckBox, 2, true, 2},   {VQAppButtonType::radioButton, 0, true, 1},
        {VQAppButtonType::autoRadioButton, 1, true, 1}, {VQAppButtonType::threeState, 2, true, 1},
        {VQAppButtonType::pushButton, 0, false, 0},
    };
    for (const Case& c : cases) {
        VQAppButtonState button(c.type);
        button.SetCheck(c.before);
        // The result tells whether the type handles the press, not whether the state changed:
        // autoCheckBox at 2 returns true and stays at 2.
        EXPECT_EQ(button.OnLeftDown(), c.handled) << int(c.type);
        EXPECT_EQ(button.GetCheck(), c.after) << int(c.type);
    }
    VQAppButtonState push(VQAppButtonType::pushButton);
    // A push button has no check state, so the call fails and the state stays 0.
    EXPECT_FALSE(push.SetCheck(1));
    EXPECT_EQ(push.GetCheck(), 0);
}

TEST(AppButton, IndeterminateThreeStateDrawsDisabledAndIgnoresHover) {
    VQAppButtonState button(VQAppButtonType::autoThreeState);
    button.OnMouseMove(true, false);
    EXPECT_TRUE(button.IsHover());
    EXPECT_TRUE(button.SetCheck(2));
    // Entering state 2 drops a hover that was already there; the next move shows that it cannot
    // come back.
    EXPECT_FALSE(button.IsHover());
    button.OnMouseMove(true, false);
    const VQAppButtonPaint paint = button.Paint(40, 40, 32, 32, 0, 0, false, false, false);
    EXPECT_TRUE(paint.disabled);
    EXPECT_FALSE(paint.frameHighlighted);
    EXPECT_FALSE(paint.frameEnabled);
    EXPECT_EQ(paint.faceOpacity, 96);
    EXPECT_EQ(paint.shadowOpacity, 0);
    EXPECT_FALSE(button.IsHover());
}

TEST(AppButton, ReleaseOutsideSendsNoClick) {
    VQAppButtonState button;
    // The first argument says whether the button is enabled, the second whether the mouse button
    // is held. A move with it held is enough to press.
    button.OnMouseMove(true, true);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_FALSE(button.OnLeftUp(false));
    EXPECT_FALSE(button.IsPressed());
    // The release outside cleared the press, so it has to be made again before the release inside.
    button.OnMouseMove(true, true);
    EXPECT_TRUE(button.OnLeftUp(true));
    // A disabled button takes no hover.
    VQAppButtonState disabled;
    EXPECT_FALSE(disabled.OnMouseMove(false, true));
    EXPECT_FALSE(disabled.IsPressed());
}

TEST(AppButton, FaceFloatsAboveItsShadowAndSinksWhenPressed) {
    VQAppButtonState button;
    // 64 x 40 button, 32 x 32 image, text 20 x 10 to its right.
    VQAppButtonPaint rest = button.Paint(64, 40, 32, 32, 20, 10, false, false, false);
    // The image starts at x 2 and is centred in height: (40 - 32) / 2 = 4. The text follows at 2 +
    // 32 = 34, one pixel above its own centre: (40 - 10) / 2 - 1 = 14.
    EXPECT_EQ(rest.imageX, 2);
    EXPECT_EQ(rest.imageTop, 4);
    EXPECT_EQ(rest.textX, 34);
    EXPECT_EQ(rest.textY, 14);
    EXPECT_EQ(rest.shadowX, 4);
    EXPECT_EQ(rest.shadowY, 5);
    EXPECT_EQ(rest.shadowOpacity, 48);
    // At rest the face lies one pixel left of and two above the image's place, with the shadow two
    // right of and one below it.
    EXPECT_EQ(rest.faceX, 1);
    EXPECT_EQ(rest.faceY, 2);
    EXPECT_FALSE(rest.faceIsHoverFace);

    button.OnMouseMove(true, true);
    const VQAppButtonPaint pressed = button.Paint(64, 40, 32, 32, 20, 10, false, false, false);
    EXPECT_TRUE(pressed.selected);
    EXPECT_TRUE(pressed.frameChecked);
    EXPECT_EQ(pressed.shadowOpacity, 16);
    // Face and text both move one pixel right and down when pressed, so they keep their distance.
    EXPECT_EQ(pressed.faceX, 2);
    EXPECT_EQ(pressed.faceY, 3);
    EXPECT_EQ(pressed.textX, 35);
    EXPECT_EQ(pressed.textY, 15);

    VQAppButtonState centred;
    centred.centerContent = true;
    centred.imageAboveText = true;
    const VQAppButtonPaint above = centred.Paint(64, 60, 32, 32, 20, 10, false, false, false);
    // Image and text stack to 32 + 10 = 42, so the top is (60 - 42) / 2 = 9. The text is at x (64
    // - 20) / 2 = 22 and y 9 + 32 - 1 = 40.
    EXPECT_EQ(above.imageX, 16);
    EXPECT_EQ(above.imageTop, 9);
    EXPECT_EQ(above.textX, 22);
    EXPECT_EQ(above.textY, 40);
}

TEST(FocusFrame, DarkAtTheTopAndLeftLightAtTheBottomAndRight) {
    // A 5 x 4 frame on 7 x 6 pixels, one pixel in from the corner.
    std::vector<uint32_t> pixels(7 * 6, 0x123456);
    // Right and bottom are exclusive, so 1..6 by 1..5 covers 5 x 4 pixels. The top right corner is
    // light and the bottom left one dark.
    DrawFocusFrame(pixels, 7, 6, 1, 1, 6, 5, 1, 2);
    const char* expected[] = {
        ".......",
        ".DDDDL.",
        ".D...L.",
        ".D...L.",
        ".DLLLL.",
        ".......",
    };
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 7; ++x) {
            const uint32_t pixel = pixels[size_t(y) * 7 + size_t(x)];
            // The background 0x123456 differs from both colours, so a pixel wrongly filled inside
            // the frame would show.
            const char seen = pixel == 1 ? 'D' : pixel == 2 ? 'L' : '.';
            EXPECT_EQ(seen, expected[y][x]) << x << ", " << y;
        }
    // A frame reaching past the pixels is cut, and an empty one draws nothing.
    std::vector<uint32_t> small(3 * 3, 0);
    DrawFocusFrame(small, 3, 3, -2, -2, 2, 2, 1, 2);
    // With exclusive ends at 2, the last row and column are 1. The pixel there is the light bottom
    // right corner; the top and left sides fall outside.
    EXPECT_EQ(small[1 * 3 + 1], 2u);
    EXPECT_EQ(small[2 * 3 + 2], 0u);
    std::vector<uint32_t> untouched(4, 0);
    DrawFocusFrame(untouched, 2, 2, 1, 1, 1, 1, 1, 2);
    EXPECT_EQ(untouched, std::vector<uint32_t>(4, 0));
}

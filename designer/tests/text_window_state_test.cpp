// The output pane's text window without a window: measuring, extents, scrolling, the
// lines painted and the context menu's commands.
#include <gtest/gtest.h>

#include "designer/output/VQAppTextWindowState.h"

namespace {

constexpr int32_t kCharWidth = 8, kLineHeight = 16;

// Each unit is one character wide; counts the lines measured.
struct TextWindowFixture {
    int measured = 0;
    VQAppOutputLineList list;
    // The function captures this fixture, so a copied fixture would go on counting in the old one.
    // The list stands before the window because members are destroyed in reverse order and the
    // window keeps the list's address after Attach.
    VQAppTextWindowState window{kCharWidth, kLineHeight, [this](const VQAppOutputLine& line, int32_t) {
                                    ++measured;
                                    return line.length * kCharWidth;
                                }};
    void AddLines(int count, int units = 10) {
        // The line feed closes the line and leaves an empty current line behind it, so 99 lines
        // added to a new list give a count of 100.
        for (int i = 0; i < count; ++i) list.Append((std::u16string(size_t(units), u'x') + u"\n").c_str(), 0);
    }
};

}  // namespace

TEST(TextWindowState, MeasuresOnlyNewLinesAndTheLastAgain) {
    TextWindowFixture f;
    f.window.Resize(400, 10 * kLineHeight);
    f.AddLines(3, 20);
    f.window.Attach(&f.list);
    // Three lines and the empty current line.
    EXPECT_EQ(f.measured, 4);
    EXPECT_EQ(f.list.widestLine, 20 * kCharWidth + 50);
    EXPECT_EQ(f.list.extentY, 4);
    f.measured = 0;
    // The new text goes into the empty line that was measured already, and its line feed opens
    // another, so two lines are measured and not all five.
    f.AddLines(1, 30);
    f.window.Refresh(false);
    EXPECT_EQ(f.measured, 2);
    EXPECT_EQ(f.list.widestLine, 30 * kCharWidth + 50);
    EXPECT_EQ(f.window.GetTabStop(), 3 * kCharWidth);
}

TEST(TextWindowState, RefreshToTheEndShowsTheLastLine) {
    TextWindowFixture f;
    f.window.Resize(400, 10 * kLineHeight);
    f.window.Attach(&f.list);
    f.AddLines(30);
    f.list.scrollX = 40;
    f.window.Refresh(true);
    EXPECT_EQ(f.list.topLine, 31 - 10 + 1);
    EXPECT_EQ(f.list.scrollX, 0);
    int32_t first = 0, end = 0;
    f.window.GetPaintRange(first, end);
    EXPECT_EQ(first, 22);
    EXPECT_EQ(end, 31);
}

TEST(TextWindowState, ScrollingByBarAndWheel) {
    struct Case {
        VQAppTextWindowState::Bar bar;
        VQAppTextWindowState::ScrollCode code;
        int32_t from;
        int32_t expected;
    };
    using Bar = VQAppTextWindowState::Bar;
    using Code = VQAppTextWindowState::ScrollCode;
    // 100 lines of 10 visible: the last top line is 91; 400 pixels wide of 2050.
    const Case cases[] = {
        {Bar::vertical, Code::lineBack, 0, 0},        {Bar::vertical, Code::lineForward, 90, 91},
        {Bar::vertical, Code::lineForward, 91, 91},   {Bar::vertical, Code::pageBack, 5, 0},
        {Bar::vertical, Code::pageForward, 85, 91},   {Bar::vertical, Code::thumbTrack, 0, 42},
        {Bar::vertical, Code::other, 7, 7},           {Bar::horizontal, Code::lineForward, 0, 80},
        {Bar::horizontal, Code::lineBack, 50, 0},     {Bar::horizontal, Code::pageForward, 1500, 1651},
        {Bar::horizontal, Code::pageBack, 1000, 600}, {Bar::horizontal, Code::thumbTrack, 0, 42},
    };
    // Sideways the limit is 2050 - 400 + 1 = 1651, so a page on from 1500, which would reach 1900,
    // stops there. Steps back stop at 0. The position 42 goes into each call but shows in the
    // result for thumbTrack alone.
    for (const Case& c : cases) {
        TextWindowFixture f;
        f.window.Resize(400, 10 * kLineHeight);
        f.AddLines(99, 250);
        f.window.Attach(&f.list);
        (c.bar == Bar::vertical ? f.list.topLine : f.list.scrollX) = c.from;
        f.window.Scroll(c.bar, c.code, 42);
        EXPECT_EQ(c.bar == Bar::vertical ? f.list.topLine : f.list.scrollX, c.expected)
            << int(c.bar) << " " << int(c.code) << " from " << c.from;
    }
    TextWindowFixture f;
    f.window.Resize(400, 10 * kLineHeight);
    f.AddLines(99);
    f.window.Attach(&f.list);
    EXPECT_TRUE(f.window.Wheel(-120));
    EXPECT_EQ(f.list.topLine, 8);
    EXPECT_TRUE(f.window.Wheel(120));
    EXPECT_EQ(f.list.topLine, 0);
    EXPECT_FALSE(f.window.Wheel(120));
}

TEST(TextWindowState, AShortListStaysAtTheTop) {
    TextWindowFixture f;
    f.window.Resize(400, 10 * kLineHeight);
    f.AddLines(3);
    f.window.Attach(&f.list);
    EXPECT_FALSE(f.window.Wheel(-360));
    EXPECT_EQ(f.list.topLine, 0);
    const auto vertical = f.window.GetScrollBar(VQAppTextWindowState::Bar::vertical);
    // The bar stays shown although the 4 lines take less than a page of 10.
    EXPECT_TRUE(vertical.shown);
    EXPECT_EQ(vertical.range, 4);
    EXPECT_EQ(vertical.page, 10);
}

TEST(TextWindowState, NoListPaintsNothingAndHidesTheBars) {
    TextWindowFixture f;
    f.window.Resize(400, 160);
    int32_t first = 1, end = 1;
    f.window.GetPaintRange(first, end);
    EXPECT_EQ(end - first, 0);
    EXPECT_FALSE(f.window.GetScrollBar(VQAppTextWindowState::Bar::vertical).shown);
    EXPECT_FALSE(f.window.GetScrollBar(VQAppTextWindowState::Bar::horizontal).shown);
    EXPECT_FALSE(f.window.IsCommandEnabled(VQAppTextWindowState::kCommandSaveToFile));
    EXPECT_TRUE(f.window.IsCommandEnabled(VQAppTextWindowState::kCommandClear));
}

TEST(TextWindowState, ClearEmptiesOnlyItsOwnList) {
    TextWindowFixture trace, errors;
    trace.AddLines(5);
    errors.AddLines(2);
    trace.window.Attach(&trace.list);
    errors.window.Attach(&errors.list);
    EXPECT_TRUE(trace.window.IsCommandEnabled(VQAppTextWindowState::kCommandSaveToFile));
    trace.window.Clear();
    EXPECT_EQ(trace.list.GetCount(), 0);
    EXPECT_EQ(trace.list.lastMeasured, -1);
    EXPECT_FALSE(trace.window.IsCommandEnabled(VQAppTextWindowState::kCommandSaveToFile));
    EXPECT_EQ(errors.list.GetCount(), 3);
}

TEST(TextWindowState, SaveNameIsTheBaseNameWithoutItsExtension) {
    const struct {
        const char* base;
        const char* expected;
    } cases[] = {
        {"/home/ann/media/intro.swf", "/home/ann/media/intro"},
        {"/home/ann/media/intro", "/home/ann/media/intro"},
        {"/home/ann/v1.2/intro", "/home/ann/v1.2/intro"},  // a full stop of a folder stays
        {"", ""},
    };
    TextWindowFixture f;
    // The window serves all the cases, so each new base name must replace the one before.
    for (const auto& c : cases) {
        f.window.SetBaseFileName(c.base);
        EXPECT_EQ(f.window.DefaultSaveName(), c.expected) << c.base;
    }
}

// The sequence-action timeline as a user meets it: the real Studio in a virtual X server,
// its sequencer pane along the frame's bottom showing the current scene's rows, driven by
// xdotool. Each edit is one undo step, seen in the state the Studio writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gui_sequence_support.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "studio/document/timeline/VQTimeline.h"
#include "studio/document/timeline/VQTimelineIcons.h"

namespace gui_sequence {

// A row of the timeline as its state line gives it.
struct TimelineRow {
    bool action = false;
    int actor = -1;
    int left = 0, top = 0, right = 0, bottom = 0;
    std::vector<int> flags;  // an actor's row: hidden, locked, master layout
};

std::vector<TimelineRow> TimelineRows(std::map<std::string, std::string>& state) {
    std::vector<TimelineRow> rows;
    const int count = std::atoi(state["timeline-rows"].c_str());
    for (int i = 0; i < count; ++i) {
        std::istringstream in(state["timeline-row-" + std::to_string(i)]);
        std::string kind;
        TimelineRow row;
        in >> kind >> row.actor >> row.left >> row.top >> row.right >> row.bottom;
        row.action = kind == "action";
        for (int flag = 0; in >> flag;) row.flags.push_back(flag);
        rows.push_back(row);
    }
    return rows;
}

// The actors' ids top to bottom.
std::vector<int> ActorOrder(const std::vector<TimelineRow>& rows) {
    std::vector<int> actors;
    for (const TimelineRow& row : rows)
        if (!row.action) actors.push_back(row.actor);
    return actors;
}

class GuiTimelineTest : public StudioWindowTest {
protected:
    void SetUp() override {
        StudioWindowTest::SetUp();
        if (HasFatalFailure()) return;
        // The current scene's first two actions: the second follows the first, at 2 s and
        // 2.5 s, so retiming it before 2 s must move the first back with it.
        VQTimeline rows;
        rows.SetClientSize(800, 400);
        rows.SetPresentation(Presentation());
        std::vector<VQPresentationPointAction*> actions;
        for (const VQTimeline::Row& row : rows.Rows())
            if (row.action) actions.push_back(row.action);
        rows.SetPresentation(nullptr);
        ASSERT_GE(actions.size(), 2u);
        {
            VQUndoRecordingSuspender quiet;
            actions[0]->SetStartTime(2000);
            ASSERT_TRUE(actions[1]->SetPredecessor(actions[0]));
            actions[1]->SetStartTime(2500);
        }
        for (VQPresentationPointAction* action : actions) kinds.push_back(action->GetKind());
        SaveDocument("Timeline.vqcs");
    }

    // The timeline's state once its rows are laid out for the pane as it is now.
    std::map<std::string, std::string> LaidOut() {
        std::map<std::string, std::string> laidOut;
        EXPECT_TRUE(WaitForStates([&](std::map<std::string, std::string>& state) {
            // The frame lays its panes out again once the window has its size.
            if (state["layout-final"] != "1") return false;
            const std::vector<int> pane = Numbers(state["pane-sequencer"]), size = Numbers(state["timeline-size"]);
            if (pane.size() < 5 || pane[0] != 1 || size.size() != 2 || size[0] <= 0 || size[1] <= 0) return false;
            // The rows are laid out for the pane's size, and the pane's place is where the
            // frame put it.
            const std::vector<int> place = Numbers(state["timeline-place"]);
            if (size[0] != pane[3] || size[1] != pane[4] || place.size() != 2 || place[0] != pane[1] ||
                place[1] != pane[2])
                return false;
            if (std::atoi(state["timeline-rows"].c_str()) <= 0) return false;
            laidOut = state;
            return true;
        })) << State()["timeline-size"]
            << " in " << State()["pane-sequencer"];
        return laidOut;
    }
    // The sequencer docks low under the stage: its sash dragged up makes room for the rows.
    void MakeRoomForRows(std::map<std::string, std::string>& state) {
        const std::vector<int> centre = Numbers(state["frame-centre"]), place = Numbers(state["place"]);
        const int x = place.at(0) + centre.at(0) + centre.at(2) / 2;
        const int y = place.at(1) + centre.at(1) + centre.at(3) + 2;
        const int before = Numbers(state["pane-sequencer"]).at(4);
        Drag({x, y}, {x, y - 200});
        ASSERT_TRUE(
            WaitForState("pane-sequencer", [&](const std::string& v) { return Numbers(v).at(4) > before + 100; }))
            << State()["pane-sequencer"] << " from " << before;
    }
    std::pair<int, int> OnScreen(std::map<std::string, std::string>& state, int x, int y) {
        const std::vector<int> place = Numbers(state["place"]), pane = Numbers(state["timeline-place"]);
        return {place.at(0) + pane.at(0) + x, place.at(1) + pane.at(1) + y};
    }
    // The kinds of the current scene's actions, top to bottom.
    std::vector<int32_t> kinds;
};

// An action kind's two colours (RGB, red high): a bar's upper half is a darkened dark one,
// its lower half about the light one, both laid over the row at three quarters.
struct KindColours {
    int32_t kind;
    uint32_t dark, light;
};
constexpr KindColours kKindColours[] = {
    {1, 0x006000, 0xA0E0A0}, {2, 0x500000, 0xC00000}, {3, 0x000050, 0x0000C0}, {4, 0x000040, 0x0000A0},
    {5, 0x500050, 0xC000C0}, {6, 0x505000, 0xC0C000}, {7, 0x404000, 0xA0A000}, {1000, 0x000060, 0xA0A0E0},
};

uint8_t Channel(uint32_t rgb, int c) { return uint8_t(rgb >> (16 - 8 * c)); }

bool SameColour(const uint8_t* pixel, uint32_t rgb, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(pixel[c]) - int(Channel(rgb, c))) > tolerance) return false;
    return true;
}

// What a colour laid over a pixel at alpha (of 255) gives.
uint32_t Over(uint32_t rgb, const uint8_t* under, int alpha) {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out = (out << 8) | uint32_t((Channel(rgb, c) * alpha + under[c] * (255 - alpha)) / 255);
    return out;
}

int Brightness(const uint8_t* pixel) { return pixel[0] + pixel[1] + pixel[2]; }

uint32_t Rgb(const uint8_t* pixel) { return uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2]; }

// Brightness of an RGB colour.
int Brightness(uint32_t rgb) { return Channel(rgb, 0) + Channel(rgb, 1) + Channel(rgb, 2); }

std::string Hex(const uint8_t* pixel) {
    char text[8];
    std::snprintf(text, sizeof text, "%06x", unsigned(Rgb(pixel)));
    return text;
}

}  // namespace gui_sequence

using namespace gui_sequence;

TEST_F(GuiTimelineTest, BarsRetimeRowsRestackAndFlagsToggleEachAsOneStep) {
    auto studio = Start("Timeline.vqcs");
    const unsigned long window = display->WaitForWindow(" - Timeline\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    std::map<std::string, std::string> state = LaidOut();

    ASSERT_NO_FATAL_FAILURE(MakeRoomForRows(state));
    state = LaidOut();
    std::vector<TimelineRow> rows = TimelineRows(state);
    ASSERT_EQ(rows.size(), 4u) << state["timeline-rows"];
    ASSERT_FALSE(rows[0].action);
    ASSERT_TRUE(rows[1].action && rows[3].action);
    const std::vector<int> splitter = Numbers(state["timeline-splitter"]);
    size_t steps = UndoCount();

    // The second action's bar (at 2.5 s, after the first at 2 s) dragged a second to the
    // left: it starts at 1.5 s and its predecessor moves back to 1.5 s with it.
    {
        const TimelineRow bar = rows[3];
        const int y = (bar.top + bar.bottom) / 2;
        Drag(OnScreen(state, bar.left + 5, y), OnScreen(state, bar.left + 5 - 100, y), 10);
        EXPECT_EQ(WaitForUndoCount(++steps), "Change Action Animation") << studio->Log();
        EXPECT_TRUE(WaitForStates([&](std::map<std::string, std::string>& now) {
            const std::vector<TimelineRow> moved = TimelineRows(now);
            return moved.size() == 4 && moved[3].left == bar.left - 100 && moved[1].left == moved[3].left;
        })) << State()["timeline-row-1"]
            << " / " << State()["timeline-row-3"] << " from " << bar.left;
        EXPECT_TRUE(WaitForState("timeline-selected", "3 " + std::to_string(bar.actor)));
    }

    // The second actor's row dragged onto the first's: it goes in front of it.
    {
        state = State();
        rows = TimelineRows(state);
        const std::vector<int> before = ActorOrder(rows);
        ASSERT_EQ(before.size(), 2u);
        ASSERT_FALSE(rows[2].action);
        const int x = splitter.at(2) + 40;
        Drag(OnScreen(state, x, rows[2].top + 4), OnScreen(state, x, rows[0].top + 3), 10);
        EXPECT_EQ(WaitForUndoCount(++steps), "Change Actor Depth") << State()["timeline-selected"];
        EXPECT_TRUE(WaitForStates([&](std::map<std::string, std::string>& now) {
            return ActorOrder(TimelineRows(now)) == std::vector<int>{before[1], before[0]};
        })) << State()["timeline-row-0"]
            << " / " << State()["timeline-row-2"];
    }

    // The first row's hide icon hides its actor and shows it again, a step each; the icon
    // turns from a dot to a red cross and back on the screen.
    {
        state = State();
        rows = TimelineRows(state);
        const TimelineRow actor = rows[0];
        ASSERT_FALSE(actor.action);
        const std::pair<int, int> icon = OnScreen(state, splitter.at(0) - 64 + 10, actor.top + 4);
        // The icon's middle pixel: 62 pixels left of the column's right edge (the
        // splitter's left), centred in the row (its window rectangle is a pixel taller).
        const int iconLeft = splitter.at(0) - 62;
        const int iconTop = actor.top + (actor.bottom - actor.top - 1 - VQTimelineIcons::kSize) / 2;
        const auto iconShows = [&](VQTimelineIcons::Icon expected) {
            uint32_t colorRef = 0;
            if (!VQTimelineIcons::PixelOf(expected, 7, 7, colorRef)) return false;
            const uint32_t rgb = (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF);
            return gui_test::WaitUntil(
                [&] {
                    gui_test::Picture screen;
                    std::string error;
                    if (display->Screenshot(screen, error)) {
                        const std::pair<int, int> p = OnScreen(state, iconLeft + 7, iconTop + 7);
                        if (SameColour(screen.At(p.first, p.second), rgb, 8)) return true;
                    }
                    gui_test::Pause(250);
                    return false;
                },
                kWait);
        };
        EXPECT_TRUE(iconShows(VQTimelineIcons::kDot));
        for (const int hidden : {1, 0}) {
            Click(icon);
            EXPECT_EQ(WaitForUndoCount(++steps), "Toggle Actor Visibility") << hidden;
            EXPECT_TRUE(WaitForState("timeline-row-0", [&](const std::string& v) {
                return v == "actor " + std::to_string(actor.actor) + " " + std::to_string(actor.left) + " " +
                                std::to_string(actor.top) + " " + std::to_string(actor.right) + " " +
                                std::to_string(actor.bottom) + " " + std::to_string(hidden) + " 0 0";
            })) << State()["timeline-row-0"];
            EXPECT_TRUE(iconShows(hidden ? VQTimelineIcons::kCross : VQTimelineIcons::kDot)) << hidden;
        }
    }
    Quit(window, *studio);
}

// A step made, an action's bar chosen, then Ctrl+Z: the step goes and the selection with
// it, in the timeline and on the stage (both kept it before).
TEST_F(GuiTimelineTest, UndoLeavesNothingSelectedInTheTimelineOrOnTheStage) {
    auto studio = Start("Timeline.vqcs");
    const unsigned long window = display->WaitForWindow(" - Timeline\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    std::map<std::string, std::string> state = LaidOut();
    ASSERT_NO_FATAL_FAILURE(MakeRoomForRows(state));
    state = LaidOut();
    const std::vector<TimelineRow> rows = TimelineRows(state);
    ASSERT_GE(rows.size(), 2u) << state["timeline-rows"];
    ASSERT_FALSE(rows[0].action);
    ASSERT_TRUE(rows[1].action);
    const std::vector<int> splitter = Numbers(state["timeline-splitter"]);
    size_t steps = UndoCount();

    // The step: the first actor's master layout icon.
    Click(OnScreen(state, splitter.at(0) - 64 + 50, rows[0].top + 4));
    EXPECT_EQ(WaitForUndoCount(++steps), "Toggle Actor Master Layout") << State()["timeline-row-0"];
    // The first action's bar chosen.
    Click(OnScreen(state, rows[1].left + 5, (rows[1].top + rows[1].bottom) / 2));
    ASSERT_TRUE(WaitForState("timeline-selected", "1 " + std::to_string(rows[1].actor))) << StateText();
    ASSERT_TRUE(display->Key(window, "ctrl+z"));
    EXPECT_FALSE(WaitForUndoCount(--steps).empty()) << StateText();
    EXPECT_TRUE(WaitForStates([](std::map<std::string, std::string>& now) {
        const std::vector<TimelineRow> undone = TimelineRows(now);
        return !undone.empty() && undone[0].flags == std::vector<int>{0, 0, 0} && now["timeline-selected"] == "-1 -1" &&
               now["stage-selected"] == "-";
    })) << StateText();
    Quit(window, *studio);
}

// The timeline's picture on the screen, checked where its state lines put the rows. No
// other renderer draws a timeline, so the pixels are read against the kinds' colours: each
// bar in a gradient from its kind's dark colour above to its light colour below, inside a
// sunken frame exactly at the row's edges, and each actor's own row shaded darker than the
// rows of its actions.
TEST_F(GuiTimelineTest, TheRowsShowTheirKindsColoursWhereTheStatePutsThem) {
    auto studio = Start("Timeline.vqcs");
    const unsigned long window = display->WaitForWindow(" - Timeline\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    std::map<std::string, std::string> state = LaidOut();
    ASSERT_NO_FATAL_FAILURE(MakeRoomForRows(state));
    state = LaidOut();
    const std::vector<TimelineRow> rows = TimelineRows(state);
    ASSERT_EQ(rows.size(), 4u) << state["timeline-rows"];
    ASSERT_EQ(kinds.size(), 2u);
    const std::vector<int> pane = Numbers(state["pane-sequencer"]);
    ASSERT_LT(rows.back().bottom, pane.at(4)) << "the last row in view";

    // The failures of the last look at the screen: the state is written before the
    // toolkit paints, so the screen is looked at until it shows the rows.
    std::vector<std::string> faults;
    const auto check = [&] {
        faults.clear();
        gui_test::Picture screen;
        std::string error;
        if (!display->Screenshot(screen, error)) {
            faults.push_back(error);
            return false;
        }
        const auto at = [&](int x, int y) {
            const std::pair<int, int> p = OnScreen(state, x, y);
            return screen.At(p.first, p.second);
        };
        size_t action = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const TimelineRow& row = rows[i];
            const std::string where = "row " + std::to_string(i) + ": ";
            if (!row.action) {
                // Shaded darker than the first action's row below it, at the same x.
                const TimelineRow& below = rows.at(i + 1);
                const int x = below.right + 10;
                if (Brightness(at(x, row.top + 2)) + 45 > Brightness(at(x, (below.top + below.bottom) / 2)))
                    faults.push_back(where + "the actor's row is not shaded");
                continue;
            }
            const int32_t kind = kinds.at(action++);
            const KindColours* colours = nullptr;
            for (const KindColours& k : kKindColours)
                if (k.kind == kind) colours = &k;
            // What lies under the bar: the row right of it (a grid line is one pixel wide).
            const auto under = [&](int y) {
                const uint8_t* right3 = at(row.right + 3, y);
                const uint8_t* right4 = at(row.right + 4, y);
                return SameColour(right3, Rgb(right4), 0) ? right3 : at(row.right + 5, y);
            };
            const uint8_t* upper = at(row.left + 3, row.top + 2);
            const uint8_t* lower = at(row.left + 3, row.bottom - 3);
            const uint8_t* topEdge = at(row.left + 3, row.top + 1);
            const uint8_t* bottomEdge = at(row.left + 3, row.bottom - 2);
            // The sunken frame on the bar's edges: its top darker than its bottom, the row's
            // own colour just above it.
            if (Brightness(topEdge) + 60 > Brightness(bottomEdge))
                faults.push_back(where + "no sunken frame (top " + Hex(topEdge) + ", bottom " + Hex(bottomEdge) + ")");
            if (!SameColour(at(row.left + 3, row.top), Rgb(under(row.top)), 8))
                faults.push_back(where + "the bar reaches above its row");
            // Two colours: the upper half darker than the lower by a clear step.
            if (Brightness(upper) + 60 > Brightness(lower))
                faults.push_back(where + "no gradient from dark above to light below (upper " + Hex(upper) +
                                 ", lower " + Hex(lower) + ")");
            if (colours) {
                // The dark colour darkened a little above, the light one below, over the row.
                const uint32_t overDark = Over(colours->dark, under(row.top + 2), 192);
                if (!SameColour(upper, overDark, 0x30) || Brightness(upper) > Brightness(overDark) + 6)
                    faults.push_back(where + "the upper half is not the kind's dark colour (" + Hex(upper) + ")");
                if (!SameColour(lower, Over(colours->light, under(row.bottom - 3), 192), 0x20))
                    faults.push_back(where + "the lower half is not the kind's light colour (" + Hex(lower) + ")");
                continue;
            }
            // The sounds' kinds (20 to 24) and unknown ones take the bar colours of the
            // look: greys.
            const auto grey = [](const uint8_t* p) { return std::abs(p[0] - p[1]) <= 2 && std::abs(p[1] - p[2]) <= 2; };
            if (!grey(upper) || !grey(lower))
                faults.push_back(where + "kind " + std::to_string(kind) + " is not drawn in grey");
        }
        return faults.empty();
    };
    const bool shown = gui_test::WaitUntil(
        [&] {
            if (check()) return true;
            gui_test::Pause(250);
            return false;
        },
        kWait);
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    EXPECT_TRUE(shown) << all;
    Quit(window, *studio);
}

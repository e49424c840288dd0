// The sequence-action timeline as a user meets it: the real Studio in a virtual X server,
// its sequencer pane along the frame's bottom showing the current scene's rows, driven by
// xdotool. Each edit is one undo step, seen in the state the Studio writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui_sequence_support.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "studio/document/timeline/VQTimeline.h"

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
    std::pair<int, int> OnScreen(std::map<std::string, std::string>& state, int x, int y) {
        const std::vector<int> place = Numbers(state["place"]), pane = Numbers(state["timeline-place"]);
        return {place.at(0) + pane.at(0) + x, place.at(1) + pane.at(1) + y};
    }
};

}  // namespace gui_sequence

using namespace gui_sequence;

TEST_F(GuiTimelineTest, BarsRetimeRowsRestackAndFlagsToggleEachAsOneStep) {
    auto studio = Start("Timeline.vqcs");
    const unsigned long window = display->WaitForWindow(" - Timeline\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    std::map<std::string, std::string> state = LaidOut();

    // The sequencer docks low under the stage: its sash dragged up makes room for the rows.
    {
        const std::vector<int> centre = Numbers(state["frame-centre"]), place = Numbers(state["place"]);
        const int x = place.at(0) + centre.at(0) + centre.at(2) / 2;
        const int y = place.at(1) + centre.at(1) + centre.at(3) + 2;
        const int before = Numbers(state["pane-sequencer"]).at(4);
        Drag({x, y}, {x, y - 200});
        ASSERT_TRUE(
            WaitForState("pane-sequencer", [&](const std::string& v) { return Numbers(v).at(4) > before + 100; }))
            << State()["pane-sequencer"] << " from " << before;
    }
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

    // The first row's hide icon hides its actor and shows it again, a step each.
    {
        state = State();
        rows = TimelineRows(state);
        const TimelineRow actor = rows[0];
        ASSERT_FALSE(actor.action);
        const std::pair<int, int> icon = OnScreen(state, splitter.at(0) - 64 + 10, actor.top + 4);
        for (const int hidden : {1, 0}) {
            Click(icon);
            EXPECT_EQ(WaitForUndoCount(++steps), "Toggle Actor Visibility") << hidden;
            EXPECT_TRUE(WaitForState("timeline-row-0", [&](const std::string& v) {
                return v == "actor " + std::to_string(actor.actor) + " " + std::to_string(actor.left) + " " +
                                std::to_string(actor.top) + " " + std::to_string(actor.right) + " " +
                                std::to_string(actor.bottom) + " " + std::to_string(hidden) + " 0 0";
            })) << State()["timeline-row-0"];
        }
    }
    Quit(window, *studio);
}

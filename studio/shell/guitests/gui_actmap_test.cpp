// The act map of a presentation of twelve acts as a user meets it: the real Studio in a
// virtual X server, the map brought up with the stage toolbar's edit mode button, and
// each act's strip on the screen compared with the strip the presentation's headless
// renderer makes of the same act in the test's own copy, at the place the map's geometry
// gives it. The acts have different numbers of scenes, so a strip of the wrong act, at
// the wrong place or at another zoom differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/image/VQMemoryDIB.h"
#include "gui_sequence_support.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationSection.h"
#include "studio/document/actmap/VQActMap.h"
#include "studio/document/actmap/VQActMapHost.h"
#include "studio/shell/actmap/VQAppPixelsOfDib.h"

namespace gui_sequence {

class GuiActMapTest : public StudioWindowTest {
protected:
    static constexpr int kActs = 12;

    void SetUp() override {
        StudioWindowTest::SetUp();
        if (HasFatalFailure()) return;
        VQCPresentation* p = Presentation();
        {
            // Acts on the main line up to twelve in all, the n-th added with n % 3 + 1
            // scenes besides its own first entry.
            VQUndoRecordingSuspender quiet;
            VQPresentationLayout* last = p->GetRootLayout();
            while (last->GetChildLayout()) last = last->GetChildLayout();
            int acts = int(VQActMapTree::FromPresentation(p).nodes.size());
            for (int n = 0; acts < kActs; ++n, ++acts) {
                last = last->AppendChildForSection(p->AddNewSection());
                ASSERT_NE(last, nullptr);
                for (int s = 0; s <= n % 3; ++s) last->GetSection()->AddNewPoint();
                last->CreateContexts();
            }
            p->RebuildPlaybackChain(nullptr, nullptr, false);
        }
        SaveDocument("Acts.vqcs");
    }

    // The share of the compared pixels of the map's area on the screen (its top left
    // corner at origin) that differ from each act's strip as the test's own map places
    // it; with shift, act i's place shows the strip of act i + shift. The tinted first
    // entries and the current scene are the map's own marks and are left out.
    static double StripMismatch(const gui_test::Picture& screen, std::pair<int, int> origin, const VQActMap& map,
                                int width, int height, int shift = 0) {
        const VQActMapTree& tree = map.Tree();
        const VQPoint pan = map.GetPan();
        const VQPresentationPoint* current = map.GetPresentation()->GetCurrentPoint();
        size_t compared = 0, differing = 0;
        for (size_t i = 0; i < tree.nodes.size(); ++i) {
            const VQActMapNode& node = tree.nodes[i];
            const VQActMapNode& shown = tree.nodes[(i + size_t(shift)) % tree.nodes.size()];
            const VQMemoryDIB& strip = shown.layout->GetStripImage();
            if (!strip.IsValid()) return 1.0;
            std::vector<uint8_t> rgb(size_t(strip.GetWidth()) * size_t(strip.GetHeight()) * 3);
            VQCopyDibPixels(strip, 0, 0, strip.GetWidth(), strip.GetHeight(), rgb.data(), size_t(strip.GetWidth()) * 3);
            for (int y = 0; y < strip.GetHeight(); ++y)
                for (int x = 0; x < strip.GetWidth(); ++x) {
                    const int mapX = node.box.left + pan.x + x, mapY = node.box.top + pan.y + y;
                    if (mapX < 0 || mapY < 0 || mapX >= width || mapY >= height) continue;
                    bool marked = false;
                    for (const VQActMapNode* n : {&node, &shown})
                        for (size_t s = 0; s < n->scenes.size() && !marked; ++s)
                            if (s == 0 || n->scenes[s].point == current)
                                marked = n->scenes[s].rect.PtInRect(VQPoint(x, y));
                    if (marked) continue;
                    ++compared;
                    const uint8_t* on = screen.At(origin.first + mapX, origin.second + mapY);
                    const uint8_t* expected = &rgb[(size_t(y) * size_t(strip.GetWidth()) + size_t(x)) * 3];
                    for (int c = 0; c < 3; ++c)
                        if (std::abs(int(on[c]) - int(expected[c])) > 3) {
                            ++differing;
                            break;
                        }
                }
        }
        return compared ? double(differing) / double(compared) : 1.0;
    }
};

}  // namespace gui_sequence

using namespace gui_sequence;

TEST_F(GuiActMapTest, TheMapOfTwelveActsShowsEachActsStripWhereItsGeometryPutsIt) {
    auto studio = Start("Acts.vqcs");
    const unsigned long window = display->WaitForWindow(" - Acts\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    // Places are read once the frame has laid its panes out for the window's size.
    ASSERT_TRUE(WaitForState("layout-final", "1")) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-tool-33644", [](const std::string& v) { return !v.empty(); }));
    ASSERT_TRUE(WaitForState("stage-rect", [](const std::string& v) {
        const std::vector<int> r = Numbers(v);
        return r.size() == 4 && r[2] > r[0] && r[3] > r[1];
    }));

    // The toolbar's edit mode button; the pointer stays on the toolbar, off the map, so
    // no act is hovered.
    const std::vector<int> tool = Numbers(State()["stage-tool-33644"]);
    Click(Screen("stage-place", tool.at(0), tool.at(1)));
    ASSERT_TRUE(WaitForState("actmap-shown", "1")) << studio->Log();
    std::map<std::string, std::string> state = State();
    ASSERT_EQ(std::atoi(state["actmap-acts"].c_str()), kActs);
    // The zoom transition's frames were each painted (the last alone was, drawn back to back).
    const std::vector<int> transition = Numbers(state["actmap-transition"]);
    ASSERT_EQ(transition.size(), 2u) << state["actmap-transition"];
    EXPECT_EQ(transition[0], 0);
    EXPECT_GE(transition[1], 2) << "transition frames painted";
    const std::vector<int> toolbar = Numbers(state["stage-toolbar"]);
    const int width = toolbar.at(2), height = toolbar.at(1);
    const std::pair<int, int> origin = Screen("stage-place", 0, 0);

    // The test's own map of the same presentation in an area of the same size: the
    // Studio's acts are where it puts them.
    VQActMapHost host;
    VQActMap map(*document, host);
    map.Enter(width, height);
    ASSERT_EQ(int(map.Tree().nodes.size()), kActs);
    for (int i = 0; i < kActs; ++i) {
        VQRect box = map.Tree().nodes[size_t(i)].box;
        box.Offset(map.GetPan());
        const std::vector<int> shown = Numbers(state["actmap-act-" + std::to_string(i)]);
        EXPECT_EQ(shown, (std::vector<int>{box.left, box.top, box.right, box.bottom})) << i;
    }

    // The mode's state is written before the toolkit paints the map: the screen shows it
    // once its strips match (the stage, or a frame before the last, differs).
    gui_test::Picture screen;
    double mismatch = 1.0;
    for (int attempt = 0; attempt < kWait / 250 && mismatch >= 0.01; ++attempt) {
        if (attempt) gui_test::Pause(250);
        std::string error;
        ASSERT_TRUE(display->Screenshot(screen, error)) << error;
        mismatch = StripMismatch(screen, origin, map, width, height);
    }
    EXPECT_LT(mismatch, 0.01) << "the strips on the screen";
    // The tolerance tells acts and zooms apart: each act's place showing its neighbour's
    // strip, or the map at another zoom, differs from the screen by far more.
    EXPECT_GT(StripMismatch(screen, origin, map, width, height, 1), 0.2) << "the neighbouring acts' strips";
    map.SetScale(Presentation()->GetPreviewScale() * 0.8);
    map.Enter(width, height);
    EXPECT_GT(StripMismatch(screen, origin, map, width, height), 0.2) << "the map at another zoom";
    Quit(window, *studio);
}

namespace gui_sequence {

// The pointer from one screen point to another in small steps, a button held or not.
std::vector<std::string> StepsBetween(std::pair<int, int> from, std::pair<int, int> to) {
    std::vector<std::string> a;
    for (int i = 1; i <= 12; ++i)
        a.insert(a.end(), {"mousemove", std::to_string(from.first + (to.first - from.first) * i / 12),
                           std::to_string(from.second + (to.second - from.second) * i / 12), "sleep", "0.05"});
    return a;
}

}  // namespace gui_sequence

// An act of the map dragged onto the zone after an earlier act moves there by default,
// is copied with Ctrl and cloned with Shift, each one undo step with its name; the act
// under the pointer is hovered, and the map pans within its limits.
TEST_F(GuiActMapTest, AnOwnActDraggedMovesCopiesOrClonesByItsKeysAndTheMapPansWithinItsLimits) {
    auto studio = Start("Acts.vqcs");
    const unsigned long window = display->WaitForWindow(" - Acts\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    // The stage's toolbar and size are read once the frame has laid its panes out for
    // the window's settled size.
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    ASSERT_TRUE(WaitForState("stage-tool-33644", [](const std::string& v) { return !v.empty(); }));
    const std::vector<int> tool = Numbers(State()["stage-tool-33644"]);
    Click(Screen("stage-place", tool.at(0), tool.at(1)));
    ASSERT_TRUE(WaitForState("actmap-shown", "1")) << studio->Log();
    ASSERT_TRUE(WaitForState("actmap-transition", [](const std::string& v) { return v.rfind("0 ", 0) == 0; }));
    const std::vector<int> toolbar = Numbers(State()["stage-toolbar"]);

    // The dragged act two after the target on the line (an act is never dropped on what
    // follows it, and right after the act before it a move would change nothing), both
    // in view with the target's after zone.
    const auto box = [&](int i) { return Numbers(State()["actmap-act-" + std::to_string(i)]); };
    const auto inView = [&](int x, int y) { return x > 0 && x < toolbar.at(2) && y > 0 && y < toolbar.at(1); };
    // Read again before each drag: the map lays itself out again after every change.
    int target = -1, dragged = -1;
    std::pair<int, int> from, zone;
    std::string name;
    const auto choose = [&] {
        target = dragged = -1;
        for (int i = 0; i + 2 < kActs && dragged < 0; ++i) {
            const std::vector<int> t = box(i), d = box(i + 2);
            const int zoneX = t.at(2) + (t.at(3) - t.at(1)) / 4, middleY = (t.at(1) + t.at(3)) / 2;
            if (inView(zoneX, middleY) && inView((d.at(0) + d.at(2)) / 2, middleY)) target = i, dragged = i + 2;
        }
        if (dragged < 0) return false;
        const std::vector<int> t = box(target), d = box(dragged);
        from = Screen("stage-place", (d.at(0) + d.at(2)) / 2, (d.at(1) + d.at(3)) / 2);
        zone = Screen("stage-place", t.at(2) + (t.at(3) - t.at(1)) / 4, (t.at(1) + t.at(3)) / 2);
        std::istringstream line(State()["actmap-act-" + std::to_string(dragged)]);
        for (int i = 0, n = 0; i < 4; ++i) line >> n;
        std::getline(line >> std::ws, name);
        return true;
    };

    struct Round {
        const char* keys;  // held while the act is let go ("" for none)
        const char* step;
    };
    for (Round round : {Round{"", "Move Act \""}, Round{"ctrl", "Copy Act: \""}, Round{"shift", "Clone Act: \""}}) {
        SCOPED_TRACE(*round.keys ? round.keys : "no keys");
        ASSERT_TRUE(choose()) << "no two acts in view";
        const size_t start = UndoCount();
        const int acts = Numbers(State()["actmap-acts"]).at(0);
        std::vector<std::string> drag{
            "mousemove", std::to_string(from.first), std::to_string(from.second), "sleep", "0.2", "mousedown", "1"};
        const std::vector<std::string> steps = StepsBetween(from, zone);
        drag.insert(drag.end(), steps.begin(), steps.end());
        Xdotool(drag);
        // The toolkit may fold the last moves into one it reports later: the pointer goes on
        // moving by a pixel over the zone until the map says the act would land there.
        const std::string where = std::to_string(target) + " -1 256";
        int nudge = 0;
        const bool reached = gui_test::WaitUntil(
            [&] {
                if (State()["actmap-drop"] == where) return true;
                nudge = 1 - nudge;
                Xdotool({"mousemove", std::to_string(zone.first + nudge), std::to_string(zone.second)});
                gui_test::Pause(100);
                return false;
            },
            kWait);
        // Over the zone the key goes down, and a move of a pixel there lets the map hear it.
        std::vector<std::string> release;
        if (*round.keys)
            release = {"keydown",
                       round.keys,
                       "sleep",
                       "0.2",
                       "mousemove",
                       std::to_string(zone.first + 1),
                       std::to_string(zone.second),
                       "sleep",
                       "0.2",
                       "mousemove",
                       std::to_string(zone.first),
                       std::to_string(zone.second),
                       "sleep",
                       "0.2"};
        release.insert(release.end(), {"mouseup", "1"});
        if (*round.keys) release.insert(release.end(), {"keyup", round.keys});
        Xdotool(release);
        ASSERT_TRUE(reached) << State()["actmap-drop"] << " for " << where;
        EXPECT_EQ(WaitForUndoCount(start + 1), round.step + name + "\"") << studio->Log();
        // One step: the undo gives the map back as it was.
        ASSERT_TRUE(display->Key(window, "alt+e u"));
        WaitForUndoCount(start);
        EXPECT_EQ(UndoCount(), start);
        EXPECT_TRUE(WaitForState("actmap-acts", std::to_string(acts)));
        EXPECT_TRUE(WaitForState("actmap-act-" + std::to_string(dragged),
                                 [&](const std::string& v) { return v.find(name) != std::string::npos; }));
    }

    const size_t start = UndoCount();
    // The act under the pointer is hovered.
    ASSERT_TRUE(choose());
    Xdotool({"mousemove", std::to_string(from.first), std::to_string(from.second)});
    EXPECT_TRUE(WaitForState("actmap-hovered", std::to_string(dragged)));

    // Dragged on empty map (below the acts) the map pans, and stops at its limits: its
    // left edge at nine tenths of the width, its right edge at a tenth.
    const int width = toolbar.at(2), height = toolbar.at(1);
    VQActMapHost host;
    VQActMap own(*document, host);
    own.Enter(width, height);
    const VQRect bounds = own.Tree().Bounds();
    const auto edges = [&] {
        int left = INT32_MAX, right = INT32_MIN;
        for (int i = 0; i < kActs; ++i) {
            const std::vector<int> b = box(i);
            left = std::min(left, b.at(0)), right = std::max(right, b.at(2));
        }
        return std::pair<int, int>(left, right);
    };
    const auto panBy = [&](int dx) {
        const std::pair<int, int> a = Screen("stage-place", dx > 0 ? width / 10 : width * 9 / 10, height - 8);
        const std::pair<int, int> b = Screen("stage-place", dx > 0 ? width * 9 / 10 : width / 10, height - 8);
        std::vector<std::string> pan{
            "mousemove", std::to_string(a.first), std::to_string(a.second), "sleep", "0.2", "mousedown", "1"};
        const std::vector<std::string> steps = StepsBetween(a, b);
        pan.insert(pan.end(), steps.begin(), steps.end());
        pan.insert(pan.end(), {"mouseup", "1"});
        Xdotool(pan);
    };
    for (int i = 0; i < 4; ++i) panBy(1);
    EXPECT_TRUE(gui_test::WaitUntil([&] { return edges().first == bounds.left + width * 9 / 10; }, kWait))
        << edges().first << " for " << bounds.left + width * 9 / 10;
    for (int i = 0; i < 8; ++i) panBy(-1);
    EXPECT_TRUE(gui_test::WaitUntil([&] { return edges().second == width / 10; }, kWait))
        << edges().second << " for " << width / 10;
    EXPECT_EQ(UndoCount(), start);
    Quit(window, *studio);
}

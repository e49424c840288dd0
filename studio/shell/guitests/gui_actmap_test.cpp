// The act map of a presentation of twelve acts as a user meets it: the real Studio in a
// virtual X server, the map brought up with the stage toolbar's edit mode button, and
// each act's strip on the screen compared with the strip the presentation's headless
// renderer makes of the same act in the test's own copy, at the place the map's geometry
// gives it. The acts have different numbers of scenes, so a strip of the wrong act, at
// the wrong place or at another zoom differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/image/VQMemoryDIB.h"
#include "gui_sequence_support.h"
#include "platform/settings/VQSettingsStore.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationSection.h"
#include "studio/document/actmap/VQActMap.h"
#include "studio/document/actmap/VQActMapHost.h"
#include "studio/shell/actmap/VQAppPixelsOfDib.h"
#include "studio/shell/app/VQStudioSettings.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/frame/VQEditModeWorkspaces.h"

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
    // A busy program may merge a pan's moves and come up short: the pans go on until the
    // limit shows (more pans than needed only meet the limit again).
    const int leftLimit = bounds.left + width * 9 / 10;
    for (int i = 0; i < 8 && edges().first != leftLimit; ++i) panBy(1);
    EXPECT_TRUE(gui_test::WaitUntil([&] { return edges().first == leftLimit; }, kWait))
        << edges().first << " for " << leftLimit;
    for (int i = 0; i < 12 && edges().second != width / 10; ++i) panBy(-1);
    EXPECT_TRUE(gui_test::WaitUntil([&] { return edges().second == width / 10; }, kWait))
        << edges().second << " for " << width / 10;
    EXPECT_EQ(UndoCount(), start);
    Quit(window, *studio);
}

// An act of the map dragged out of it and let go on the stage's toolbar below, where
// nothing takes an act, is deleted with the acts that hang from it: one undo step, and
// the undo gives them back.
TEST_F(GuiActMapTest, AnOwnActLetGoOnTheToolbarIsDeletedAsOneStep) {
    auto studio = Start("Acts.vqcs");
    const unsigned long window = display->WaitForWindow(" - Acts\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-tool-33644", [](const std::string& v) { return !v.empty(); }));
    const std::vector<int> tool = Numbers(State()["stage-tool-33644"]);
    Click(Screen("stage-place", tool.at(0), tool.at(1)));
    ASSERT_TRUE(WaitForState("actmap-shown", "1")) << studio->Log();
    ASSERT_TRUE(WaitForState("actmap-transition", [](const std::string& v) { return v.rfind("0 ", 0) == 0; }));
    const std::vector<int> toolbar = Numbers(State()["stage-toolbar"]);

    // An act in view past the first (the first has no parent and is never deleted).
    int chosen = -1;
    std::vector<int> box;
    for (int i = 1; i < kActs && chosen < 0; ++i) {
        box = Numbers(State()["actmap-act-" + std::to_string(i)]);
        const int x = (box.at(0) + box.at(2)) / 2, y = (box.at(1) + box.at(3)) / 2;
        if (x > 0 && x < toolbar.at(2) && y > 0 && y < toolbar.at(1)) chosen = i;
    }
    ASSERT_GE(chosen, 1) << "no act in view";
    const std::string name = NameOf(State()["actmap-act-" + std::to_string(chosen)]);
    const std::pair<int, int> from = Screen("stage-place", (box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
    const std::pair<int, int> onToolbar = Screen("stage-place", toolbar.at(0) + 5, toolbar.at(1) + 5);
    const size_t start = UndoCount();
    const int acts = Numbers(State()["actmap-acts"]).at(0);
    std::vector<std::string> drag{
        "mousemove", std::to_string(from.first), std::to_string(from.second), "sleep", "0.2", "mousedown", "1"};
    const std::vector<std::string> steps = StepsBetween(from, onToolbar);
    drag.insert(drag.end(), steps.begin(), steps.end());
    Xdotool(drag);
    // The map's drag runs and the act has left the map before the button goes up; the
    // toolkit may fold the last moves into one it reports later, so the pointer goes on
    // moving by a pixel over the toolbar until the map says so.
    int nudge = 0;
    const bool left = gui_test::WaitUntil(
        [&] {
            if (State()["actmap-own-drag"] == "1 1") return true;
            nudge = 1 - nudge;
            Xdotool({"mousemove", std::to_string(onToolbar.first + nudge), std::to_string(onToolbar.second)});
            gui_test::Pause(100);
            return false;
        },
        kWait);
    Xdotool({"mouseup", "1"});
    ASSERT_TRUE(left) << State()["actmap-own-drag"];
    EXPECT_EQ(WaitForUndoCount(start + 1), "Delete Act: \"" + name + "\"") << studio->Log();
    EXPECT_TRUE(WaitForState("actmap-own-drag", "0 0"));
    // The act goes with what hangs from it.
    EXPECT_TRUE(WaitForState("actmap-acts", [&](const std::string& v) { return std::stoi(v) < acts; }));
    EXPECT_TRUE(WaitForStates([&](std::map<std::string, std::string>& now) {
        for (int i = 0; i < std::stoi(now["actmap-acts"]); ++i)
            if (NameOf(now["actmap-act-" + std::to_string(i)]) == name) return false;
        return true;
    }));
    ASSERT_TRUE(display->Key(window, "alt+e u"));
    WaitForUndoCount(start);
    EXPECT_EQ(UndoCount(), start);
    EXPECT_TRUE(WaitForState("actmap-acts", std::to_string(acts)));
    Quit(window, *studio);
}

namespace gui_sequence {

// The twelve acts with one more hanging from the first added scene of the fourth: an act
// nested in a scene has the zone above it.
class GuiActMapDropTest : public GuiActMapTest {
protected:
    enum class Zone { kScene, kAfter, kAbove, kBefore };
    struct Round {
        bool fromGallery;  // an act of the act windows, else one of the map
        Zone zone;
        const char* keys;  // held while the act is let go ("" for none)
        const char* step;  // the undo step's name before the act's
        int effect;        // 1 copy, 2 move, 4 link
    };
    static std::string ZoneName(Zone zone) {
        switch (zone) {
        case Zone::kScene: return "scene";
        case Zone::kAfter: return "after";
        case Zone::kAbove: return "above";
        case Zone::kBefore: return "before";
        }
        return {};
    }

    void SetUp() override {
        GuiActMapTest::SetUp();
        if (HasFatalFailure()) return;
        VQCPresentation* p = Presentation();
        {
            VQUndoRecordingSuspender quiet;
            VQPresentationLayout* holder = p->GetRootLayout();
            for (int i = 0; i < 3; ++i) holder = holder->GetChildLayout();
            VQPresentationLayout* nested =
                holder->AddNewLayoutToContext(holder->GetPointByIndex(1), p->AddNewSection());
            ASSERT_NE(nested, nullptr);
            nested->GetSection()->AddNewPoint();
            nested->CreateContexts();
            p->RebuildPlaybackChain(nullptr, nullptr, false);
        }
        SaveDocument("Acts.vqcs");
    }

    // The studio up with its act map shown; answers the main window.
    unsigned long ShowMap(gui_test::Process& studio) {
        const unsigned long window = display->WaitForWindow(" - Acts\\.vqcs$", kWait);
        EXPECT_NE(window, 0u) << studio.Log();
        EXPECT_TRUE(WaitForState("stage-mode", "11")) << studio.Log();
        EXPECT_TRUE(WaitForState("stage-tool-33644", [](const std::string& v) { return !v.empty(); }));
        const std::vector<int> tool = Numbers(State()["stage-tool-33644"]);
        Click(Screen("stage-place", tool.at(0), tool.at(1)));
        EXPECT_TRUE(WaitForState("actmap-shown", "1")) << studio.Log();
        EXPECT_TRUE(WaitForState("actmap-transition", [](const std::string& v) { return v.rfind("0 ", 0) == 0; }));
        // Places are read once the frame has laid its panes out for the window's size.
        EXPECT_TRUE(WaitForState("layout-final", "1")) << studio.Log();
        ReadMapSize();
        return window;
    }
    // The map's size, read again after the frame changed size.
    void ReadMapSize() {
        const std::vector<int> toolbar = Numbers(State()["stage-toolbar"]);
        width = toolbar.at(2), height = toolbar.at(1);
    }

    // The acts on the main line, and the one nested in a scene, by their map indexes.
    void ReadTree() {
        auto state = State();
        mainLine.clear();
        nested = -1;
        for (int i = 0; i < std::atoi(state["actmap-acts"].c_str()); ++i) {
            if (Numbers(state["actmap-scenes-" + std::to_string(i)]).at(0)) nested = i;
            else mainLine.push_back(i);
        }
    }
    // How many acts of the map show the act of that name (a clone shows the same act, a
    // copy one of its own).
    static int ShowingAct(std::map<std::string, std::string>& state, const std::string& name) {
        int showing = 0;
        for (int i = 0; i < std::atoi(state["actmap-acts"].c_str()); ++i)
            if (NameOf(state["actmap-act-" + std::to_string(i)]) == name) ++showing;
        return showing;
    }
    int SceneCount(int node) { return int(Numbers(State()["actmap-scenes-" + std::to_string(node)]).size() / 4); }
    std::vector<int> Box(int node) { return Numbers(State()["actmap-act-" + std::to_string(node)]); }
    std::string Name(int node) { return NameOf(State()["actmap-act-" + std::to_string(node)]); }
    // Where in the pane the pointer lets go on the zone of a node (scene 1 for a scene), and
    // what the map's drop state says there.
    std::pair<std::pair<int, int>, std::string> Target(int node, Zone zone) {
        const std::vector<int> b = Box(node);
        const int h = b.at(3) - b.at(1);
        switch (zone) {
        case Zone::kScene: {
            const std::vector<int> s = Numbers(State()["actmap-scenes-" + std::to_string(node)]);
            return {{(s.at(5) + s.at(7)) / 2, (s.at(6) + s.at(8)) / 2}, std::to_string(node) + " 1 0"};
        }
        case Zone::kAfter: return {{b[2] + h / 4, (b[1] + b[3]) / 2}, std::to_string(node) + " -1 256"};
        case Zone::kAbove: return {{(b[0] + b[2]) / 2, b[1] - h / 10}, std::to_string(node) + " -1 1024"};
        case Zone::kBefore: return {{b[0] - h / 4, (b[1] + b[3]) / 2}, std::to_string(node) + " -1 512"};
        }
        return {};
    }
    bool InView(std::pair<int, int> p) const {
        return p.first > width / 20 && p.first < width * 19 / 20 && p.second > 0 && p.second < height;
    }
    // Pans the map (a drag along its empty bottom edge) until the pane points that the
    // function gives are in view.
    bool PanToShow(const std::function<std::vector<std::pair<int, int>>()>& points) {
        const auto shown = [&] {
            const std::vector<std::pair<int, int>> now = points();
            return std::all_of(now.begin(), now.end(), [&](std::pair<int, int> p) { return InView(p); });
        };
        for (int attempt = 0; attempt < 12 && !shown(); ++attempt) {
            const std::vector<std::pair<int, int>> now = points();
            int low = INT32_MAX, high = INT32_MIN;
            for (const auto& p : now) low = std::min(low, p.first), high = std::max(high, p.first);
            const int dx = std::clamp(width / 2 - (low + high) / 2, -width * 2 / 5, width * 2 / 5);
            const std::string before = State()["actmap-act-0"];
            const std::pair<int, int> a = Screen("stage-place", width / 2 - dx / 2, height - 3);
            const std::pair<int, int> b = Screen("stage-place", width / 2 + dx / 2, height - 3);
            std::vector<std::string> pan{
                "mousemove", std::to_string(a.first), std::to_string(a.second), "sleep", "0.2", "mousedown", "1"};
            const std::vector<std::string> steps = StepsBetween(a, b);
            pan.insert(pan.end(), steps.begin(), steps.end());
            pan.insert(pan.end(), {"mouseup", "1"});
            Xdotool(pan);
            // Done when the first act has moved by the whole drag (at the map's limits it
            // moves less: the look again decides).
            std::vector<int> moved = Numbers(before);
            moved.at(0) += b.first - a.first, moved.at(2) += b.first - a.first;
            const std::string expected = std::to_string(moved[0]) + " " + std::to_string(moved[1]) + " " +
                                         std::to_string(moved[2]) + " " + std::to_string(moved[3]) + " " +
                                         NameOf(before);
            WaitForState("actmap-act-0", expected, kWait / 6);
        }
        return shown();
    }

    // Lets go where the map says the act lands, keys held; the pointer moves on by a pixel
    // until the map says so (the toolkit may fold the last moves into one it reports later).
    bool LetGoOn(std::pair<int, int> at, const std::string& where, const char* keys, int effect) {
        int nudge = 0;
        const auto nudged = [&] {
            nudge = 1 - nudge;
            Xdotool({"mousemove", std::to_string(at.first + nudge), std::to_string(at.second)});
            gui_test::Pause(100);
        };
        bool reached = gui_test::WaitUntil(
            [&] {
                if (State()["actmap-drop"] == where) return true;
                nudged();
                return false;
            },
            kWait);
        // The key goes down over the place, and the pointer moves on by a pixel until the
        // map has the key's effect.
        if (*keys) Xdotool({"keydown", keys});
        reached =
            reached && gui_test::WaitUntil(
                           [&] {
                               auto state = State();
                               if (state["actmap-drop"] == where && state["actmap-effect"] == std::to_string(effect))
                                   return true;
                               nudged();
                               return false;
                           },
                           kWait);
        Xdotool({"mouseup", "1"});
        // The key comes up once the drop is done: a busy Studio may take a key let go
        // right after the button first, and the drop then has the effect without it.
        if (*keys) {
            WaitForState(
                "actmap-drop", [&](const std::string& v) { return v != where; }, kWait / 6);
            Xdotool({"keyup", keys});
        }
        return reached;
    }

    // An act of the map dropped on a zone of another: into a scene of or after an act two
    // before it on the line (never one that hangs from the dragged act), above the act
    // nested in a scene. Answers the dragged act's name ("" when no
    // drop happened).
    std::string DropOwnAct(const Round& round) {
        ReadTree();
        EXPECT_GE(nested, 0);
        EXPECT_GE(mainLine.size(), 8u);
        if (nested < 0 || mainLine.size() < 8) return {};
        size_t k = 1;
        if (round.zone == Zone::kScene)
            while (k + 2 < mainLine.size() && SceneCount(mainLine[k]) < 2) ++k;
        const int target = round.zone == Zone::kAbove ? nested : mainLine[k];
        const int dragged = round.zone == Zone::kAbove ? mainLine[5] : mainLine[k + 2];
        const auto points = [&] {
            const std::vector<int> d = Box(dragged);
            return std::vector<std::pair<int, int>>{Target(target, round.zone).first,
                                                    {(d[0] + d[2]) / 2, (d[1] + d[3]) / 2}};
        };
        EXPECT_TRUE(PanToShow(points)) << StateText();
        const auto [to, where] = Target(target, round.zone);
        const std::pair<int, int> from = points()[1];
        const std::string name = Name(dragged);
        std::vector<std::string> drag{"mousemove",
                                      std::to_string(Screen("stage-place", from.first, 0).first),
                                      std::to_string(Screen("stage-place", 0, from.second).second),
                                      "sleep",
                                      "0.2",
                                      "mousedown",
                                      "1"};
        const std::vector<std::string> steps =
            StepsBetween(Screen("stage-place", from.first, from.second), Screen("stage-place", to.first, to.second));
        drag.insert(drag.end(), steps.begin(), steps.end());
        Xdotool(drag);
        const bool dropped = LetGoOn(Screen("stage-place", to.first, to.second), where, round.keys, round.effect);
        EXPECT_TRUE(dropped) << State()["actmap-drop"] << " for " << where;
        return dropped ? name : std::string();
    }

    // The acts' pane shown from the View menu, and a tile of it in view to grab.
    void ShowActsPane(unsigned long window) {
        ASSERT_TRUE(display->Key(window, "alt+v s"));
        ASSERT_TRUE(WaitForState("pane-acts", [](const std::string& v) { return v.rfind("1 ", 0) == 0; }));
        ASSERT_TRUE(WaitForState("pane-acts", [&](const std::string&) { return TileInView(); }))
            << State()["pane-acts"];
        // The View menu's grab may still take the first click as it closes (a click selects
        // the tile's act, nothing more).
        Click(grab);
        Click(grab);
    }
    // Whether a tile is seen in the acts' pane, once the pane's window has its place; it
    // is grabbed in the middle of what is seen of it.
    bool TileInView() {
        auto state = State();
        const std::vector<int> pane = Numbers(state["pane-acts"]), place = Numbers(state["place"]);
        if (pane.size() != 5 || place.size() < 2) return false;
        const int left = place[0] + pane[1], top = place[1] + pane[2];
        const int right = left + pane[3], bottom = top + pane[4];
        for (int i = 0; !state["acts-tile-" + std::to_string(i)].empty(); ++i) {
            const std::vector<int> tile = Numbers(state["acts-tile-" + std::to_string(i)]);
            if (tile.size() < 4) continue;
            const int l = std::max(tile[0], left), t = std::max(tile[1], top);
            const int r = std::min(tile[0] + tile[2], right), b = std::min(tile[1] + tile[3], bottom);
            // The pane may be narrower than a tile: enough of it in view to grab will do.
            if (r - l >= std::min(tile[2], 60) && b - t >= std::min(tile[3], 60)) {
                tileLine = state["acts-tile-" + std::to_string(i)];
                grab = {(l + r) / 2, (t + b) / 2};
                return true;
            }
        }
        return false;
    }

    // An act of the act windows dropped on a zone of the map: before the first act, into
    // a scene of an act on the line that shows another act than the tile's, after the
    // second act, above the act nested in a scene. Answers the act's name ("" when no
    // drop happened).
    std::string DropTile(const Round& round) {
        ReadTree();
        EXPECT_GE(nested, 0);
        if (nested < 0) return {};
        // A copy undone may leave the list scrolled past its end: the wheel brings tiles back.
        if (!WaitForState(
                "pane-acts", [&](const std::string&) { return TileInView(); }, kWait / 6)) {
            const std::vector<int> pane = Numbers(State()["pane-acts"]), place = Numbers(State()["place"]);
            Xdotool({"mousemove", std::to_string(place.at(0) + pane.at(1) + pane.at(3) / 2),
                     std::to_string(place.at(1) + pane.at(2) + pane.at(4) / 2), "sleep", "0.2", "click", "--repeat",
                     "5", "--delay", "100", "4"});
        }
        EXPECT_TRUE(WaitForState("pane-acts", [&](const std::string&) { return TileInView(); })) << StateText();
        const std::string name = NameOf(tileLine);
        int target = round.zone == Zone::kBefore ? mainLine[0] : round.zone == Zone::kAfter ? mainLine[1] : nested;
        if (round.zone == Zone::kScene)
            for (size_t k = 1; k < mainLine.size() && round.zone == Zone::kScene; ++k)
                if (SceneCount(mainLine[k]) >= 2 && Name(mainLine[k]) != name) {
                    target = mainLine[k];
                    break;
                }
        EXPECT_TRUE(PanToShow([&] { return std::vector<std::pair<int, int>>{Target(target, round.zone).first}; }))
            << StateText();
        const auto [to, where] = Target(target, round.zone);
        const std::pair<int, int> tile = grab, onMap = Screen("stage-place", to.first, to.second);
        // The press and a move past the threshold start the toolkit's drag; the pointer goes
        // on to the map once it runs (a press a closing menu took starts none: again then).
        bool dragging = false;
        for (int attempt = 0; attempt < 3 && !dragging; ++attempt) {
            Xdotool({"mousemove", std::to_string(tile.first), std::to_string(tile.second), "sleep", "0.2", "mousedown",
                     "1"});
            for (int step = 1; step <= 4; ++step)
                Xdotool(
                    {"mousemove", std::to_string(tile.first + 3 * step), std::to_string(tile.second), "sleep", "0.05"});
            dragging = WaitForState(
                "acts-drags", [](const std::string& v) { return Numbers(v).size() == 3 && Numbers(v)[1] == 1; },
                kWait / 6);
            if (!dragging) Xdotool({"mouseup", "1"});
        }
        EXPECT_TRUE(dragging) << State()["acts-drags"];
        if (!dragging) return {};
        Xdotool(StepsBetween({tile.first + 12, tile.second}, onMap));
        const bool dropped = LetGoOn(onMap, where, round.keys, round.effect);
        EXPECT_TRUE(dropped) << State()["actmap-drop"] << " for " << where << " at " << to.first << "," << to.second
                             << "; drags " << State()["acts-drags"] << "; act "
                             << State()["actmap-act-" + std::to_string(target)];
        return dropped ? name : std::string();
    }

    int width = 0, height = 0;
    std::vector<int> mainLine;
    int nested = -1;
    std::string tileLine;  // the tile TileInView found
    std::pair<int, int> grab;
};

}  // namespace gui_sequence

// Acts of the map dropped into a scene of an earlier act (moved by default, cloned with
// Shift) and above the act nested in a scene (copied with Ctrl), each one undo step with
// its name, undone as one.
TEST_F(GuiActMapDropTest, OwnActsDroppedIntoAScenesOrAboveANestedActDoWhatTheirKeysSay) {
    auto studio = Start("Acts.vqcs");
    const unsigned long window = ShowMap(*studio);
    ASSERT_FALSE(HasFailure());
    for (const Round round :
         {Round{false, Zone::kScene, "", "Move Act \"", 2}, Round{false, Zone::kScene, "shift", "Clone Act: \"", 4},
          Round{false, Zone::kAbove, "ctrl", "Copy Act: \"", 1}}) {
        SCOPED_TRACE(ZoneName(round.zone) + " " + round.keys);
        const size_t start = UndoCount();
        const int acts = std::atoi(State()["actmap-acts"].c_str());
        const std::string name = DropOwnAct(round);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(WaitForUndoCount(start + 1), round.step + name + "\"") << studio->Log();
        ASSERT_TRUE(display->Key(window, "alt+e u"));
        WaitForUndoCount(start);
        EXPECT_EQ(UndoCount(), start);
        EXPECT_TRUE(WaitForState("actmap-acts", std::to_string(acts)));
    }
    Quit(window, *studio);
}

// An act of the act windows dropped before the first act and into a scene is cloned; into
// a scene and above the act nested in a scene with Ctrl it is copied: each one undo step
// with its name, undone as one.
TEST_F(GuiActMapDropTest, GalleryActsDroppedBeforeIntoASceneOrAboveAreClonedOrCopied) {
    auto studio = Start("Acts.vqcs");
    const unsigned long window = ShowMap(*studio);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(ShowActsPane(window));
    for (const Round round :
         {Round{true, Zone::kBefore, "", "Clone Act: \"", 4}, Round{true, Zone::kScene, "", "Clone Act: \"", 4},
          Round{true, Zone::kScene, "ctrl", "Copy Act: \"", 1}, Round{true, Zone::kAbove, "ctrl", "Copy Act: \"", 1}}) {
        SCOPED_TRACE(ZoneName(round.zone) + " " + round.keys + " in the acts' pane at " + State()["pane-acts"]);
        const size_t start = UndoCount();
        const int acts = std::atoi(State()["actmap-acts"].c_str());
        // A clone shows the act's name once more on the map; a copy is a new act of its own.
        auto before = State();
        const std::string name = DropTile(round);
        ASSERT_FALSE(name.empty());
        const int showing = ShowingAct(before, name);
        EXPECT_EQ(WaitForUndoCount(start + 1), round.step + name + "\"") << studio->Log();
        EXPECT_TRUE(WaitForStates([&](std::map<std::string, std::string>& state) {
            return std::atoi(state["actmap-acts"].c_str()) == acts + 1 &&
                   ShowingAct(state, name) == showing + (round.effect == 4 ? 1 : 0);
        })) << StateText();
        ASSERT_TRUE(display->Key(window, "alt+e u"));
        WaitForUndoCount(start);
        EXPECT_EQ(UndoCount(), start);
        EXPECT_TRUE(WaitForState("actmap-acts", std::to_string(acts)));
    }
    Quit(window, *studio);
}

namespace {

// The docking frame's panes and centre, as the state gives their places.
const char* const kPaneKeys[] = {"pane-sequencer", "pane-currentAct", "pane-gallery",
                                 "pane-acts",      "frame-centre",    "frame-dock"};

std::string PaneLines(std::map<std::string, std::string>& state) {
    std::string lines;
    for (const char* key : kPaneKeys) lines.append(key).append(" ").append(state[key]).append("\n");
    return lines;
}

}  // namespace

// Acts copied onto the map, each copy undone and redone, the frame resized between the
// rounds: the docking frame's panes keep their places throughout (the acts' pane was once
// reported 109 pixels wide after a copy and its undo), and the arrangement saved at the
// end keeps the width the gallery and the acts showed. Split in two tests by where the
// copies come from, so that each stays short on a busy machine.
class GuiActMapCopyTest : public GuiActMapDropTest {
protected:
    void CopiesKeepEveryPaneWhereItWas(const std::vector<Round>& copies);
};

// From the act windows before the first act, into a scene, after and above an act.
TEST_F(GuiActMapCopyTest, CopiesFromTheActWindowsUndoneAndRedoneLeaveEveryPaneWhereItWas) {
    CopiesKeepEveryPaneWhereItWas({
        {true, Zone::kBefore, "ctrl", "Copy Act: \"", 1},
        {true, Zone::kScene, "ctrl", "Copy Act: \"", 1},
        {true, Zone::kAfter, "ctrl", "Copy Act: \"", 1},
        {true, Zone::kAbove, "ctrl", "Copy Act: \"", 1},
    });
}

// From the map itself into a scene, after and above an act.
TEST_F(GuiActMapCopyTest, OwnActsCopiedUndoneAndRedoneLeaveEveryPaneWhereItWas) {
    CopiesKeepEveryPaneWhereItWas({
        {false, Zone::kScene, "ctrl", "Copy Act: \"", 1},
        {false, Zone::kAfter, "ctrl", "Copy Act: \"", 1},
        {false, Zone::kAbove, "ctrl", "Copy Act: \"", 1},
    });
}

// One window session: its steps read in the order the author makes them.
// NOLINTNEXTLINE(readability-function-size)
void GuiActMapCopyTest::CopiesKeepEveryPaneWhereItWas(const std::vector<Round>& copies) {
    auto studio = Start("Acts.vqcs");
    const unsigned long window = ShowMap(*studio);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(ShowActsPane(window));
    // The panes' places once they have held still for a second.
    const auto stillPanes = [&] {
        std::string settled;
        int still = 0;
        WaitForStates([&](std::map<std::string, std::string>& now) {
            const std::string lines = PaneLines(now);
            still = lines == settled ? still + 1 : 0;
            settled = lines;
            return still >= 20;
        });
        return settled;
    };
    // The panes where they were, after at most a few seconds (they never move on their own).
    const auto panesKept = [&](const std::string& expected) {
        std::string now;
        WaitForStates([&](std::map<std::string, std::string>& state) { return (now = PaneLines(state)) == expected; },
                      kWait / 10);
        return now;
    };
    ASSERT_TRUE(WaitForState("layout-final", "1"));
    std::string panes = stillPanes();
    const std::vector<std::pair<int, int>> frameSizes{{1240, 740}, {1120, 700}, {1270, 760}};
    int round = 0;
    for (const Round& copy : copies) {
        SCOPED_TRACE(std::string(copy.fromGallery ? "from the acts' pane " : "own act ") + ZoneName(copy.zone));
        // Every other round the frame takes another size first: the panes' new places are
        // the ones kept from then on.
        if (round++ % 2 == 1) {
            const std::pair<int, int> size = frameSizes[size_t(round / 2 - 1) % frameSizes.size()];
            const std::string view = State()["view"];
            Xdotool({"windowsize", std::to_string(window), std::to_string(size.first), std::to_string(size.second)});
            ASSERT_TRUE(WaitForState("view", [&](const std::string& v) { return v != view; })) << StateText();
            panes = stillPanes();
            ReadMapSize();
        }
        const size_t start = UndoCount();
        const int acts = std::atoi(State()["actmap-acts"].c_str());
        const std::string name = copy.fromGallery ? DropTile(copy) : DropOwnAct(copy);
        ASSERT_FALSE(name.empty());
        const std::string label = copy.step + name + "\"";
        ASSERT_EQ(WaitForUndoCount(start + 1), label) << studio->Log();
        ASSERT_TRUE(WaitForState("actmap-acts", std::to_string(acts + 1)));
        EXPECT_EQ(panesKept(panes), panes) << "after the copy";
        ASSERT_TRUE(display->Key(window, "alt+e u"));
        WaitForUndoCount(start);
        ASSERT_EQ(UndoCount(), start);
        ASSERT_TRUE(WaitForState("actmap-acts", std::to_string(acts)));
        EXPECT_EQ(panesKept(panes), panes) << "after its undo";
        ASSERT_TRUE(display->Key(window, "alt+e r"));
        ASSERT_EQ(WaitForUndoCount(start + 1), label);
        ASSERT_TRUE(WaitForState("actmap-acts", std::to_string(acts + 1)));
        EXPECT_EQ(panesKept(panes), panes) << "after its redo";
        ASSERT_TRUE(display->Key(window, "alt+e u"));
        WaitForUndoCount(start);
        ASSERT_TRUE(WaitForState("actmap-acts", std::to_string(acts)));
        EXPECT_EQ(panesKept(panes), panes) << "after the second undo";
    }
    const std::vector<int> acts = Numbers(State()["pane-acts"]), gallery = Numbers(State()["pane-gallery"]);
    ASSERT_EQ(acts.size(), 5u);
    ASSERT_EQ(gallery.size(), 5u);
    EXPECT_EQ(acts[3], gallery[3]) << "the acts and the gallery share a dock";
    Quit(window, *studio);

    // The saved arrangement: the left dock next to the stage as wide as it showed.
    VQSettingsStore store(folder / "home/.config/velquar/corvantide-settings");
    ASSERT_EQ(store.Load(), VQSettingsStore::LoadResult::loaded);
    VQStudioSettings studioSettings(store, VQCurrentStudioVersion());
    VQEditModeWorkspaces workspaces(store, studioSettings.GetProfileKey());
    const std::optional<std::string> layout = workspaces.LoadLayout(VQEditModeWorkspaces::kPresentation);
    ASSERT_TRUE(layout);
    const std::string entry = "dock_size(4,0,0)=";
    const size_t at = layout->find(entry);
    ASSERT_NE(at, std::string::npos) << *layout;
    const int saved = std::atoi(layout->c_str() + at + entry.size());
    EXPECT_GE(saved, acts[3]) << *layout;
    EXPECT_LE(saved, acts[3] + 24) << *layout;
}

// What a window shows of a show: it repaints only the rectangles the player reports
// (after every tick, key and click) from the player's bitmap. After each step forward,
// back and through the scene picker that picture must be the player's own full redraw,
// pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/testing/VQPresentationHarness.h"

namespace {

// The window's copy of the player's picture, painted rectangle by rectangle.
class RedrawScreen {
public:
    explicit RedrawScreen(const VQRenderer& player) : m_player(player) {}

    // The whole picture, as a window paints when it is shown.
    void PaintAll() {
        const VQRasterizer& raster = m_player.GetMainRasterizer();
        Paint(VQRect(0, 0, raster.GetWidth() - 1, raster.GetHeight() - 1));
    }
    // A reported rectangle: the rasterizer's last column and row are inside its right and
    // bottom, as the Viewer paints it.
    void Paint(const VQRect& rect) {
        const VQRasterizer& raster = m_player.GetMainRasterizer();
        const int32_t width = raster.GetWidth(), height = raster.GetHeight();
        m_pixels.resize(size_t(width) * size_t(height) * 4);
        m_width = width;
        const int32_t left = std::max(0, rect.left), top = std::max(0, rect.top);
        const int32_t right = std::min(width, rect.right + 1), bottom = std::min(height, rect.bottom + 1);
        for (int32_t y = top; y < bottom && left < right; ++y)
            std::memcpy(&m_pixels[(size_t(y) * size_t(width) + size_t(left)) * 4], raster.GetTargetRow(y) + left * 4,
                        size_t(right - left) * 4);
    }
    // The picture painted so far.
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }
    // The pixels that differ from the player's picture as it stands.
    size_t Differences() const {
        const VQRasterizer& raster = m_player.GetMainRasterizer();
        size_t differing = 0;
        for (int32_t y = 0; y < raster.GetHeight(); ++y) {
            const uint8_t* row = raster.GetTargetRow(y);
            for (int32_t x = 0; x < raster.GetWidth(); ++x)
                if (std::memcmp(row + x * 4, &m_pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 4], 4) != 0)
                    ++differing;
        }
        return differing;
    }

private:
    const VQRenderer& m_player;
    std::vector<uint8_t> m_pixels;
    int32_t m_width = 0;
};

VQHarnessAction RedrawActor(const std::u16string& name, int32_t actor, int32_t x, int32_t y) {
    VQHarnessAction action;
    action.name = name;
    action.actorId = actor;
    action.depth = actor;
    action.x = x;
    action.y = y;
    action.seconds = 0.2;
    if (name != u"VQAddActor") {
        const std::string digits = std::to_string(actor);
        action.targetPath = u"VQA" + std::u16string(digits.begin(), digits.end());
    }
    return action;
}

VQHarnessScene RedrawScene(std::vector<VQHarnessAction> actions) {
    VQHarnessScene scene;
    scene.actions = std::move(actions);
    return scene;
}

// Panels enter and leave all over the stage: every scene takes some away and adds others.
std::vector<VQHarnessScene> RedrawShow() {
    const auto add = [](int32_t actor, int32_t x, int32_t y) { return RedrawActor(u"VQAddActor", actor, x, y); };
    const auto remove = [](int32_t actor) { return RedrawActor(u"VQRemoveActor", actor, 0, 0); };
    return {
        RedrawScene({add(1, 40, 40), add(2, 420, 60)}),
        RedrawScene({remove(1), add(3, 60, 320)}),
        RedrawScene({remove(2), add(4, 460, 340)}),
        RedrawScene({remove(3), remove(4), add(5, 240, 200)}),
        RedrawScene({remove(5), add(6, 500, 40)}),
    };
}

}  // namespace

// Without the reset's rectangle in what a rebuilt stage reports, the actors a step back
// or a picker's choice takes away stayed on the window.
TEST(PlaybackRedraw, ReportedRectanglesRepaintEveryStepExactly) {
    VQPresentationHarness h;
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    ASSERT_TRUE(h.Load(RedrawShow()));
    RedrawScreen screen(h.Renderer());
    h.onDrawn = [&screen](const VQRect& rect) { screen.Paint(rect); };
    h.Start();
    screen.PaintAll();

    constexpr uint16_t kSpace = 32, kLeft = 37, kRight = 39, kEnter = 13, kInsert = 45, kUp = 38;
    struct Step {
        const char* what;
        std::vector<std::pair<uint16_t, uint16_t>> keys;  // key code, character
        const char* reached;
    };
    const Step steps[] = {
        {"the first scene", {}, "S1"},
        {"space", {{kSpace, kSpace}}, "S2"},
        {"space again", {{kSpace, kSpace}}, "S3"},
        {"space a third time", {{kSpace, kSpace}}, "S4"},
        {"left", {{kLeft, 0}}, "S3"},
        {"left again, past the actors it removes", {{kLeft, 0}}, "S2"},
        {"right", {{kRight, 0}}, "S3"},
        {"the picker opens", {{kInsert, 0}}, "S3"},
        {"the picker's choice of an earlier scene", {{kUp, 0}, {kUp, 0}, {kEnter, kEnter}}, "S1"},
        {"the picker's choice of a later scene", {{kInsert, 0}, {40, 0}, {40, 0}, {40, 0}, {kEnter, kEnter}}, "S4"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const auto& [code, character] : step.keys) {
            h.Key(code, character);
            h.Run(VQPresentationHarness::kFrameMs, true);
        }
        // The scene's fades end and the stage stands still.
        h.Run(600, true);
        ASSERT_EQ(h.CurrentName(), step.reached);
        h.Renderer().RenderAll();
        EXPECT_EQ(screen.Differences(), 0u);
    }
}

// A stage rebuilt at a scene replays only the scenes from the earliest one at which an
// actor on its stage came on: it must show what playing the show up to the scene showed,
// with an actor that stays from the first scene to the last, one that leaves and comes
// back under the same id, and one that leaves at the scene itself.
TEST(PlaybackRedraw, ARebuiltStageShowsWhatPlayingTheShowShowed) {
    const auto add = [](int32_t actor, int32_t x, int32_t y) { return RedrawActor(u"VQAddActor", actor, x, y); };
    const auto remove = [](int32_t actor) { return RedrawActor(u"VQRemoveActor", actor, 0, 0); };
    const std::vector<VQHarnessScene> show = {
        RedrawScene({add(1, 120, 90), add(2, 420, 60)}),
        RedrawScene({add(3, 60, 320)}),
        RedrawScene({remove(2), add(4, 460, 340)}),
        RedrawScene({remove(3)}),
        RedrawScene({add(2, 600, 450), add(5, 240, 200)}),
        RedrawScene({remove(4), add(6, 500, 40)}),
        RedrawScene({remove(5)}),
    };
    VQPresentationHarness h;
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    ASSERT_TRUE(h.Load(show));
    RedrawScreen screen(h.Renderer());
    h.Start();
    std::vector<std::vector<uint8_t>> played;
    for (size_t scene = 0; scene < show.size(); ++scene) {
        if (scene > 0) h.Key(32, 32);
        h.Run(600, true);
        h.Renderer().RenderAll();
        screen.PaintAll();
        played.push_back(screen.Pixels());
    }
    VQPresentation* p = h.Presentation();
    std::vector<VQPresentationPlaybackPoint*> points;
    for (VQPresentationPlaybackPoint* point = p->GetHeadPoint(); point; point = point->GetNext()) points.push_back(point);
    ASSERT_EQ(points.size(), show.size());
    for (size_t scene = points.size(); scene-- > 0;) {
        SCOPED_TRACE("scene " + std::to_string(scene + 1));
        p->SetCurrentPlaybackPoint(points[scene]);
        p->ApplyCurrentPoint(&h.Renderer(), true, nullptr);
        h.Run(600, true);
        h.Renderer().RenderAll();
        screen.PaintAll();
        EXPECT_TRUE(screen.Pixels() == played[scene]);
    }
}

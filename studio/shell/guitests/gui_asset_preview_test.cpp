// The theme asset preview as a user meets it: the real program in a virtual X server
// driven by xdotool, on a presentation of the sample theme with its actors analysed. A
// design element clicked in the gallery plays live in the preview above it; once its
// add action has run, the preview shows what the engine draws of the same element
// without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/tests/sample_theme_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "players/tests/gui_support.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "studio/document/assetwindow/VQThemeAssetPreview.h"
#include "studio/document/assetwindow/VQThemeAssetWindowLayout.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace {

using namespace gui_studio;

// A channel off by more than this counts as a differing pixel (anti-aliasing, scaling);
// a picture matches when few of its pixels differ.
constexpr int kTolerance = 40;
constexpr double kMatchingShare = 0.01;

// The preview's own clock: the engine's frames are stepped by the test.
class SteppedHost : public VQThemeAssetPreviewHost {
public:
    int64_t now = 1000;
    int64_t Now() const override { return now; }
};

// The element as the engine draws it headless at the preview's size, its add action run
// to the end (ten seconds of frames).
gui_test::Picture HeadlessElement(VQCAssetTheme& theme, VQCAsset* element, int32_t width, int32_t height) {
    SteppedHost host;
    VQThemeAssetPreview preview(host);
    preview.SetTheme(&theme);
    preview.SetViewSize(width, height);
    preview.SetAsset(element);
    for (int frame = 0; frame < 300; ++frame) {
        host.now += 33;
        preview.OnFrameTimer();
    }
    gui_test::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(size_t(width) * size_t(height) * 3, 0);
    VQPresentationRenderer* renderer = preview.GetRenderer();
    if (!renderer || !VQCopyViewPixels(&renderer->GetMainRasterizer(), VQRect(0, 0, width, height), picture.rgb.data(),
                                       size_t(width) * 3))
        picture.rgb.clear();
    return picture;
}

class GuiAssetPreviewTest : public StudioWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StudioWindowTest::SetUp());
        StartEngine();
        InstallSampleTheme(false);
    }
    std::unique_ptr<gui_test::Process> Start(const std::string& file) { return StartOn(file); }
    // The preview's part of the screen (x y width height), from the asset window's place.
    std::vector<int> PreviewRect() {
        const std::vector<int> window = Numbers(State()["gallery-asset-window"]);
        if (window.size() < 4) return {};
        const VQRect preview = VQThemeAssetWindowLayout::For(window[2], window[3]).preview;
        return {window[0] + preview.left, window[1] + preview.top, preview.right - preview.left,
                preview.bottom - preview.top};
    }
    gui_test::Picture PreviewShot(const std::vector<int>& rect) {
        gui_test::Picture screen;
        std::string error;
        if (!display->Screenshot(screen, error)) return {};
        return screen.Crop(rect[0], rect[1], rect[2], rect[3]);
    }
};

TEST_F(GuiAssetPreviewTest, ADesignElementClickedInTheGalleryPlaysLiveInThePreview) {
    if (!std::filesystem::exists(sample_theme::SampleThemeMovie())) GTEST_SKIP() << "the sample theme was not built";
    // A preview large enough to show the elements' frames apart.
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(kTallScreenHeight));
    sample_theme::Held<VQCAssetTheme> theme;
    sample_theme::ReadSampleTheme(*theme, sample_theme::SampleThemeAssetData());
    const std::vector<VQCAsset*> elements = FirstActorCategory(*theme);
    ASSERT_GE(elements.size(), 2u);
    const std::string file = folder / "Actors.vqct";
    VQFileException error;
    ASSERT_TRUE(VQThemeFile::Write(VQString::FromUtf8(file), *theme, nullptr, nullptr, &error)) << error.what();

    auto studio = Start(file);
    const unsigned long window = display->WaitForWindow(" - Untitled$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    // Places are read once the frame has laid its panes out for the window's size.
    ASSERT_TRUE(WaitForState("layout-final", "1")) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(FillScreen(window));
    ASSERT_TRUE(WaitForState("gallery-cells", std::to_string(elements.size()))) << StateText() << studio->Log();
    // The pane has placed its asset window: a preview below the toolbar.
    ASSERT_TRUE(WaitForState("gallery-asset-window", [](const std::string& v) {
        const std::vector<int> n = Numbers(v);
        return n.size() == 4 && n[2] > 16 && n[3] > VQThemeAssetWindowLayout::kToolbarHeight + 16 && NameOf(v) == "-";
    })) << StateText();
    // The first cell lies within the page the pane shows (the page has not scrolled).
    const size_t shown = 0;
    VQCAsset* element = elements[shown];
    ASSERT_NE(VQDynamicCast<VQCAssetDesignElement>(element), nullptr);
    const std::string name = element->GetNameRef().ToUtf8();
    const std::vector<int> cell = Numbers(State()["gallery-cell-" + std::to_string(shown)]);
    ASSERT_EQ(cell.size(), 4u);
    const std::vector<int> rect = PreviewRect();
    ASSERT_EQ(rect.size(), 4u) << StateText();
    ASSERT_GT(rect[2], 16);
    ASSERT_GT(rect[3], 16);

    Click({cell[0] + cell[2] / 2, cell[1] + cell[3] / 2});
    ASSERT_TRUE(WaitForState("gallery-asset-window", [&](const std::string& v) { return NameOf(v) == name; }))
        << StateText();

    // Shown: once its add action has run, the preview holds what the engine draws of the
    // element headless. Neither another element nor the empty preview may pass for it: a
    // match allows at most half the share by which the one most like it (the empty
    // preview counts as one) differs from it.
    const gui_test::Picture expected = HeadlessElement(*theme, element, rect[2], rect[3]);
    ASSERT_FALSE(expected.rgb.empty());
    gui_test::Picture nearest;
    double nearestShare = 2;
    std::string nearestName;
    std::vector<VQCAsset*> others(elements.begin() + 1, elements.end());
    others.push_back(nullptr);
    for (VQCAsset* otherElement : others) {
        gui_test::Picture candidate = HeadlessElement(*theme, otherElement, rect[2], rect[3]);
        ASSERT_FALSE(candidate.rgb.empty());
        const double share = gui_test::Compare(expected, candidate, kTolerance).differingShare;
        if (share < nearestShare) {
            nearestShare = share;
            nearest = std::move(candidate);
            nearestName = otherElement ? otherElement->GetNameRef().ToUtf8() : std::string("nothing");
        }
    }
    // At least a fifth of a per cent of the pixels tell them apart.
    ASSERT_GT(nearestShare, 0.002) << nearestName << " looks like " << name;
    const double matchingShare = std::min(kMatchingShare, nearestShare / 2);
    gui_test::Picture last;
    const auto showsElement = [&] {
        last = PreviewShot(rect);
        return gui_test::Compare(last, expected, kTolerance).differingShare <= matchingShare;
    };
    const auto keepFailure = [&] {
        gui_test::WritePpm(folder / "preview-shown.ppm", last);
        gui_test::WritePpm(folder / "preview-expected.ppm", expected);
        return gui_test::Compare(last, expected, kTolerance).differingShare;
    };
    ASSERT_TRUE(gui_test::WaitUntil(showsElement, kWait)) << "differing share " << keepFailure();
    EXPECT_GT(gui_test::Compare(last, nearest, kTolerance).differingShare, matchingShare) << nearestName;

    // Live: Remove Actor runs the element's own remove action, which takes it off the
    // preview frame by frame; the preview brings it back a moment later as it was. The
    // change may be over between two screenshots, so the preview's own count of changed
    // frames tells that it played.
    const auto frames = [&] {
        std::istringstream line(State()["gallery-asset-frames"]);
        unsigned long changes = 0;
        std::string hash;
        line >> changes >> hash;
        return std::make_pair(changes, hash);
    };
    const auto settledFrame = frames();
    ASSERT_FALSE(settledFrame.second.empty()) << StateText();
    ASSERT_TRUE(WaitForState("gallery-asset-remove", [](const std::string& v) { return Numbers(v).size() == 4; }))
        << StateText();
    const std::vector<int> remove = Numbers(State()["gallery-asset-remove"]);
    // The click is given again only while the window has run no command since (a click
    // that came while the toolbar was still being laid out); 20 s is a bound for that case.
    const std::string commandsBefore = State()["gallery-asset-commands"];
    ASSERT_FALSE(commandsBefore.empty()) << StateText();
    for (int attempt = 0; attempt < 3 && State()["gallery-asset-commands"] == commandsBefore; ++attempt) {
        Click({remove[0] + remove[2] / 2, remove[1] + remove[3] / 2});
        gui_test::WaitUntil([&] { return State()["gallery-asset-commands"] != commandsBefore; }, 20000);
    }
    ASSERT_NE(State()["gallery-asset-commands"], commandsBefore) << "Remove Actor was not clicked\n" << StateText();
    ASSERT_TRUE(gui_test::WaitUntil([&] { return frames().first > settledFrame.first; }, kWait))
        << "the preview did not change while " << name << " was removed\n"
        << StateText();
    // Back: on the screen the element again as it was.
    ASSERT_TRUE(gui_test::WaitUntil(showsElement, kWait)) << "differing share " << keepFailure();
}

}  // namespace

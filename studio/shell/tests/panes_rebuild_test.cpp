// Which change codes make each pane build again, on the real model objects, and that a
// code heard several times in one operation leads to one build: the thumbnail page, the
// scene strip and the act list each hear every code three times, then the posted build
// runs.

#include <gtest/gtest.h>

#include <functional>

#include "assets/core/VQCAsset.h"
#include "assets/core/VQCAssetList.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/shell/panes/VQActList.h"
#include "studio/shell/panes/VQSceneStrip.h"
#include "studio/shell/panes/VQThumbnailPalette.h"

using namespace asset_test;

namespace panes_rebuild_test {

// Counts what a pane asks of its window, for all three panes.
struct CountingHost : VQThumbnailPaletteHost, VQSceneStripHost, VQActListHost {
    int posts = 0;
    int builds = 0;
    int highlights = 0;
    void RepaintAll() override {}
    void PostCellRepaint(int32_t) override {}
    void PostRebuild() override { ++posts; }
    void ScenesChanged() override { ++builds; }
    void CurrentChanged() override { ++highlights; }
    void ActsChanged() override { ++builds; }
    void SelectionChanged() override { ++highlights; }
};

enum class Pane { kPalette, kSceneStrip, kActList };
enum class From { kCategoryList, kTheme, kPresentation, kLayout };

struct Case {
    Pane pane;
    From from;
    int code;
    int builds;  // after the operation's posted build ran: 1 or 0
};

// The codes each pane builds on, and neighbours it must leave alone.
const Case kCases[] = {
    // The thumbnail page: its category's list edits, a source update, a new aspect.
    {Pane::kPalette, From::kCategoryList, 700, 1},
    {Pane::kPalette, From::kCategoryList, 701, 1},
    {Pane::kPalette, From::kCategoryList, 702, 1},
    {Pane::kPalette, From::kCategoryList, 703, 1},
    {Pane::kPalette, From::kCategoryList, 704, 1},
    {Pane::kPalette, From::kCategoryList, 705, 1},
    {Pane::kPalette, From::kCategoryList, 706, 1},
    {Pane::kPalette, From::kCategoryList, 707, 1},
    {Pane::kPalette, From::kCategoryList, 708, 0},
    {Pane::kPalette, From::kCategoryList, 7102, 0},
    {Pane::kPalette, From::kTheme, 7102, 1},
    {Pane::kPalette, From::kTheme, 7154, 1},
    {Pane::kPalette, From::kTheme, 7150, 0},
    {Pane::kPalette, From::kTheme, 700, 0},
    // The scene strip: its act's scene list, the presentation's aspect and act.
    {Pane::kSceneStrip, From::kLayout, 6605, 1},
    {Pane::kSceneStrip, From::kLayout, 6608, 1},
    {Pane::kSceneStrip, From::kLayout, 6609, 1},
    {Pane::kSceneStrip, From::kLayout, 6600, 0},
    {Pane::kSceneStrip, From::kPresentation, 5006, 1},
    {Pane::kSceneStrip, From::kPresentation, 5009, 1},
    {Pane::kSceneStrip, From::kPresentation, 5000, 0},  // moves the highlight only
    {Pane::kSceneStrip, From::kPresentation, 5003, 0},
    {Pane::kSceneStrip, From::kPresentation, 6605, 0},
    // The act list: acts added and removed, the strip pictures' size.
    {Pane::kActList, From::kPresentation, 5002, 1},
    {Pane::kActList, From::kPresentation, 5004, 1},
    {Pane::kActList, From::kPresentation, 5005, 1},
    {Pane::kActList, From::kPresentation, 5003, 0},  // selects the current act only
    {Pane::kActList, From::kPresentation, 5009, 0},
    {Pane::kActList, From::kPresentation, 5000, 0},
    {Pane::kActList, From::kLayout, 5002, 0},
};

struct PaneRebuildFixture : testing::Test {
    ActiveHistory history;
    Held<VQCAssetTheme> theme;
    Held<VQCPresentation> presentation;
    VQCAsset* folder = nullptr;
    Held<VQCAsset> picture;
    void SetUp() override {
        theme->Initialize();
        folder = theme->AddFolder(VQAssetType::kFolder, 644);
        ASSERT_NE(folder, nullptr);
        picture->SetName(u"Picture");
        picture->SetType(VQAssetType::kImage);
        folder->AddChild(picture.get());
        presentation->SetActNameFormat(VQString(u"Act %d"));
        ASSERT_NE(presentation->AppendPoint(), nullptr);
        presentation->RebuildPlaybackChain();
        presentation->SetCurrentPoint(presentation->GetRootLayout(), presentation->GetRootLayout());
    }
    VQChangeObject* Sender(From from) {
        switch (from) {
        case From::kCategoryList: return folder->GetChildren();
        case From::kTheme: return theme.get();
        case From::kPresentation: return presentation.get();
        case From::kLayout: return presentation->GetRootLayout();
        }
        return nullptr;
    }
};

TEST_F(PaneRebuildFixture, EachListedCodeBuildsItsPaneOncePerOperation) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "pane " << int(c.pane) << " code " << c.code);
        CountingHost host;
        VQThumbnailPalette palette(&host);
        VQSceneStrip strip(&host);
        VQActList acts(&host);
        std::function<bool()> runPosted;
        std::function<int()> builds;
        switch (c.pane) {
        case Pane::kPalette:
            palette.Resize(300, 400);
            palette.SetSource(folder);
            runPosted = [&] { return palette.RunRequestedRebuild(); };
            builds = [&] { return int(palette.GetRebuildCount()); };
            break;
        case Pane::kSceneStrip:
            strip.SetPresentation(presentation.get());
            runPosted = [&] { return strip.RunRequestedRebuild(); };
            builds = [&] { return host.builds; };
            break;
        case Pane::kActList:
            acts.SetPresentation(presentation.get());
            runPosted = [&] { return acts.RunRequestedRebuild(); };
            builds = [&] { return host.builds; };
            break;
        }
        const int before = builds();
        VQChangeObject* sender = Sender(c.from);
        ASSERT_NE(sender, nullptr);
        for (int i = 0; i < 3; ++i) sender->NotifyChange(c.code);
        // Nothing is built while the operation runs; at most one build is posted.
        EXPECT_EQ(builds(), before);
        EXPECT_EQ(host.posts, c.builds);
        EXPECT_EQ(runPosted(), c.builds == 1);
        EXPECT_FALSE(runPosted());
        EXPECT_EQ(builds() - before, c.builds);
    }
}

}  // namespace panes_rebuild_test

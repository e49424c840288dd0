// The theme asset window's layout and what its preview shows, without a display, over
// the sample theme with its actors analysed.

#include <gtest/gtest.h>

#include <thread>

#include "assets/core/VQAssetCodes.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/tests/sample_theme_support.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "studio/document/assetwindow/VQThemeAssetPreview.h"
#include "studio/document/assetwindow/VQThemeAssetWindowLayout.h"
#include "swf/core/VQRenderServices.h"

namespace {

TEST(ThemeAssetWindowLayout, TheToolbarOverhangsLeftAndThePreviewTakesTheRest) {
    const struct {
        int32_t width, height;
        bool widthMode;
        VQRect toolbar, preview;
        int32_t remembered;
    } cases[] = {
        {300, 200, false, VQRect(-7, 0, 300, 32), VQRect(0, 32, 300, 200), 200},
        {300, 200, true, VQRect(-7, 0, 300, 32), VQRect(0, 32, 300, 200), 300},
        // Shorter than the toolbar: an empty preview (a negative height upset the toolkit).
        {1, 20, false, VQRect(-7, 0, 1, 32), VQRect(0, 32, 1, 32), 20},
        {300, 3, false, VQRect(-7, 0, 300, 32), VQRect(0, 32, 300, 32), 3},
    };
    for (const auto& c : cases) {
        const VQThemeAssetWindowLayout layout = VQThemeAssetWindowLayout::For(c.width, c.height, c.widthMode);
        EXPECT_EQ(layout.toolbar, c.toolbar);
        EXPECT_EQ(layout.preview, c.preview);
        EXPECT_EQ(layout.remembered, c.remembered);
    }
    // 300 x 200: a toolbar 307 x 32 and a preview 300 x 168.
    const VQThemeAssetWindowLayout layout = VQThemeAssetWindowLayout::For(300, 200);
    EXPECT_EQ(layout.toolbar.right - layout.toolbar.left, 307);
    EXPECT_EQ(layout.preview.bottom - layout.preview.top, 168);
}

// Records what the preview asks of its window; the clock is the test's.
class PreviewHost : public VQThemeAssetPreviewHost {
public:
    int64_t now = 1000;
    int32_t frameInterval = 0;
    int frameStops = 0, repaints = 0, restarts = 0, posts = 0;
    std::vector<VQString> labels;
    int64_t Now() const override { return now; }
    void StartFrameTimer(int32_t interval) override { frameInterval = interval; }
    void StopFrameTimer() override {
        frameInterval = 0;
        ++frameStops;
    }
    void StartRestartTimer(int32_t) override { ++restarts; }
    void Repaint() override { ++repaints; }
    void SetLabelText(const VQString& text) override { labels.push_back(text); }
    void PostProgress() override { ++posts; }
};

struct ThemeAssetPreview : sample_theme::SampleThemeSuite<ThemeAssetPreview> {
    PreviewHost host;
    // A design element of the sample with at least the given number of custom actions.
    static VQCAssetDesignElement* ActorWithCustomActions(int count) {
        VQCAssetDesignElement* found = nullptr;
        std::function<void(VQCAsset*)> walk = [&](VQCAsset* asset) {
            if (found || !asset) return;
            if (auto* element = VQDynamicCast<VQCAssetDesignElement>(asset)) {
                VQCAsset* folder = element->GetCustomActionsFolder();
                if (folder && folder->GetChildren() && folder->GetChildren()->GetCount() >= count) found = element;
            }
            if (asset->GetChildren())
                for (VQUndoObject* child : *asset->GetChildren()) walk(static_cast<VQCAsset*>(child));
        };
        walk(&Theme());
        return found;
    }
};

TEST_F(ThemeAssetPreview, AnActorRunsLiveAndShowingItAgainRebuildsNothing) {
    VQThemeAssetPreview preview(host);
    preview.SetTheme(&Theme());
    ASSERT_NE(preview.GetRenderer(), nullptr);
    preview.SetViewSize(320, 240);
    VQCAssetDesignElement* actor = ActorWithCustomActions(0);
    ASSERT_NE(actor, nullptr);

    EXPECT_TRUE(preview.SetAsset(actor));
    VQPlayerDisplayObject* instance = preview.GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_GT(host.frameInterval, 0);
    EXPECT_EQ(preview.GetProgress(), 100);
    EXPECT_FALSE(preview.SetAsset(actor));
    EXPECT_EQ(preview.GetInstance(), instance);

    // Clear Preview: nothing shown, the frame timer stops.
    ASSERT_TRUE(preview.RunCommand(33315));
    EXPECT_EQ(preview.GetInstance(), nullptr);
    EXPECT_EQ(host.frameInterval, 0);
}

TEST_F(ThemeAssetPreview, NextCustomActionCyclesAndTheLabelNamesTheNextOne) {
    VQCAssetDesignElement* actor = ActorWithCustomActions(2);
    if (!actor) GTEST_SKIP() << "no actor of the sample has two custom actions";
    VQThemeAssetPreview preview(host);
    preview.SetTheme(&Theme());
    preview.SetViewSize(320, 240);
    ASSERT_TRUE(preview.SetAsset(actor));
    VQCAssetList* actions = actor->GetCustomActionsFolder()->GetChildren();
    const int count = actions->GetCount();
    auto nameAt = [&](int i) {
        int index = 0;
        for (VQUndoObject* child : *actions)
            if (index++ == i % count) return static_cast<VQCAsset*>(child)->GetName();
        return VQString();
    };
    for (int press = 0; press <= count; ++press) {
        SCOPED_TRACE(press);
        ASSERT_NE(preview.GetCustomAction(), nullptr);
        EXPECT_EQ(preview.GetCustomAction()->GetName(), nameAt(press));
        EXPECT_NE(preview.GetLabelText().ToUtf8().find(
                      std::string("\"").append(nameAt(press).ToUtf8()).append("\" Custom Action")),
                  std::string::npos);
        // The theme reports the end of each action before the next press.
        preview.OnSequenceEnded(VQString(u"done"));
        ASSERT_TRUE(preview.IsCommandEnabled(33709));
        ASSERT_TRUE(preview.RunCommand(33709));
        EXPECT_TRUE(preview.GetState() & VQThemeAssetPreview::kActionPreview);
        EXPECT_FALSE(preview.IsCommandEnabled(33709));
    }
}

// Muting the preview is the view's state: the theme's saved option word never changes.
TEST_F(ThemeAssetPreview, MutingIsTheViewsOwnState) {
    VQThemeAssetPreview preview(host);
    preview.SetTheme(&Theme());
    const uint32_t options = Theme().GetOptionWord();
    // The mixer (none without an audio device here) follows the view's state.
    VQRenderSoundMixerServices* mixer = preview.GetRenderer()->GetSoundMixer();
    const bool before = preview.IsMuted();
    EXPECT_EQ(before, (options & 1) != 0);
    ASSERT_TRUE(preview.RunCommand(33272));
    EXPECT_NE(preview.IsMuted(), before);
    if (mixer) {
        EXPECT_EQ(mixer->IsMuted(), preview.IsMuted());
    }
    EXPECT_EQ(Theme().GetOptionWord(), options);
    ASSERT_TRUE(preview.RunCommand(33272));
    EXPECT_EQ(preview.IsMuted(), before);
    EXPECT_EQ(Theme().GetOptionWord(), options);
}

// The converter's thread only posts: nothing is built or painted on it.
TEST_F(ThemeAssetPreview, ProgressFromAnotherThreadIsOnlyPosted) {
    VQThemeAssetPreview preview(host);
    preview.SetTheme(&Theme());
    const int repaints = host.repaints;
    std::thread worker([&] { VQThemeAssetPreview::AssetLoadProgressCallback(&preview, 40); });
    worker.join();
    EXPECT_EQ(host.posts, 1);
    EXPECT_EQ(host.repaints, repaints);
    // Nothing is loading here: the posted value changes nothing.
    preview.TakePostedProgress();
    EXPECT_EQ(preview.GetProgress(), 100);
}

}  // namespace

// The publish preview: the default take-away shown in a take-away window, and the record
// publishing writes from what that window shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "document_test_support.h"
#include "players/takeaway/VQTakeAwayRecord.h"
#include "players/takeawaywindow/VQTakeAwayChains.h"
#include "players/takeawaywindow/VQTakeAwayWindowModel.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishPreview.h"
#include "studio/document/publish/VQPublishTakeAway.h"
#include "swf/core/VQRenderDictionary.h"

using namespace doc_test;

namespace {

// A window host without a screen.
class PreviewHost : public VQTakeAwayWindowHost {
public:
    VQRect GetClientRect() const override { return VQRect(0, 0, 800, 600); }
    void Repaint(const VQRect*) override {}
    void StartTimer(int64_t) override {}
    void StopTimer() override {}
    void PostCommand(int) override {}
    void TakeFocus() override {}
    int64_t Now() const override { return 1000; }
    void GetKeyState(uint16_t, bool& down, bool& toggled) const override { down = toggled = false; }
    void SetCursorKind(int) override {}
};

int ChainLength(const VQPresentationPlaybackPoint* p) {
    int count = 0;
    for (; p; p = p->GetNext()) ++count;
    return count;
}

struct PublishPreview : ::testing::Test {
    std::string folder, themePath;
    RecordingHost host;
    std::unique_ptr<VQAppThemeDoc> doc;
    PreviewHost windowHost;
    void SetUp() override {
        folder = TestFolder("publish_preview");
        themePath = folder + "t.vqct";
        WriteSampleThemeFile(themePath);
        doc = std::make_unique<VQAppThemeDoc>(host);
        BindShowToTheme(*doc, themePath);
        ASSERT_NE(doc->GetPresentation()->GetHeadPoint(), nullptr);
    }
    void TearDown() override {
        doc.reset();
        std::filesystem::remove_all(folder);
    }
};

}  // namespace

// The window shows the default take-away of the presentation, and the record it writes is
// that take-away: the presentation's id, the layout's frame, every scene in the chain.
TEST_F(PublishPreview, TheWindowShowsTheDefaultTakeAwayAndPublishesWhatItShows) {
    VQTakeAwayWindowModel window(windowHost);
    VQTakeAwayRecord empty;
    EXPECT_FALSE(VQPublishPreview::RecordOf(window, empty));  // nothing loaded: the default is published

    const VQPublishContext context = doc->GetPublishContext();
    VQString problem;
    ASSERT_TRUE(VQPublishPreview::LoadDefaultTakeAway(context, window, &problem)) << problem.ToUtf8();
    VQTakeAwayRecord shown;
    ASSERT_TRUE(VQPublishPreview::RecordOf(window, shown));
    VQTakeAwayRecord standard;
    ASSERT_TRUE(VQPublishTakeAway::BuildDefaultRecord(context, standard));
    EXPECT_EQ(shown.presentationId, doc->GetPresentation()->GetUniqueID());
    EXPECT_EQ(shown.movieBounds, standard.movieBounds);
    EXPECT_EQ(shown.backgroundColor, standard.backgroundColor);
    EXPECT_EQ(shown.frameRate, standard.frameRate);
    std::unique_ptr<VQPresentationPlaybackPoint> shownChain(VQDecodeTakeAwayChain(shown.playbackChain));
    std::unique_ptr<VQPresentationPlaybackPoint> standardChain(VQDecodeTakeAwayChain(standard.playbackChain));
    ASSERT_NE(shownChain, nullptr);
    EXPECT_EQ(ChainLength(shownChain.get()), ChainLength(standardChain.get()));
    ASSERT_NE(shown.GetDictionary(), nullptr);
    EXPECT_TRUE(shown.GetDictionary()->GetFlags() & VQRenderDictionary::kFlagPublishing);

    // Reset by Done: the next publish writes the default take-away again.
    window.Reset();
    VQTakeAwayRecord after;
    EXPECT_FALSE(VQPublishPreview::RecordOf(window, after));
}

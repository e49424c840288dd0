// Acts dragged from the act windows onto the stage window: in scene mode the act brings
// the act map up, the drop lands where the map's zones say (a clone without keys, a copy
// with Ctrl), one undo step; payloads that are no live token of this process in the
// act's format are refused before the map comes up.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "player/headless/VQEngineSession.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/actmap/VQActMap.h"
#include "studio/document/actmap/VQActMapGeometry.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/shell/actmap/VQStageActMapView.h"
#include "studio/shell/stage/VQStageWindow.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace stage_act_drop {

class QuietPaneHost : public VQStudioStagePaneHost {
public:
    void RepaintPane(const VQRect&) override {}
    void StartPaneTimer(uint32_t) override {}
    void StopPaneTimer() override {}
    void SetPaneCursor(int32_t) override {}
    void PostCommand(uint32_t) override {}
};

// The sample theme's presentation with three more acts on its line, on a stage window.
struct StageActDrop : ::testing::Test {
    void SetUp() override {
        VQStudioResources::Register();
        VQBuiltinMovies::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType, 1);
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(doc->LoadThemeFile(VQString::FromUtf8(folder / "sample.vqct"), true, true));
        VQCPresentation* p = doc->GetPresentation();
        ASSERT_TRUE(p->SetOperatingMode(VQCPresentation::kModePresentation));
        {
            VQUndoRecordingSuspender quiet;
            VQPresentationLayout* last = p->GetRootLayout();
            while (last->GetChildLayout()) last = last->GetChildLayout();
            for (int i = 0; i < 3; ++i) {
                last = last->AppendChildForSection(p->AddNewSection());
                ASSERT_NE(last, nullptr);
                last->GetSection()->AddNewPoint();
                last->CreateContexts();
            }
            p->RebuildPlaybackChain(nullptr, nullptr, false);
        }
        acts = ChainLength();
        window = std::make_unique<VQStageWindow>(paneHost, *doc);
        window->OnSize(1000, 700);
    }
    void TearDown() override {
        window.reset();
        doc.reset();
        engine.reset();
    }
    int ChainLength() const {
        int n = 0;
        for (VQPresentationLayout* l = doc->GetPresentation()->GetRootLayout(); l; l = l->GetChildLayout()) ++n;
        return n;
    }
    VQPresentationLayout* LastOnTheLine() const {
        VQPresentationLayout* last = doc->GetPresentation()->GetRootLayout();
        while (last->GetChildLayout()) last = last->GetChildLayout();
        return last;
    }
    // The middle of the zone after an act, in pane pixels.
    VQPoint AfterZoneOnPane(VQPresentationLayout* layout) {
        VQStageActMapView& view = window->GetActMap();
        const VQActMap& map = view.GetMap();
        const int node = map.Tree().FindLayout(layout);
        EXPECT_GE(node, 0);
        if (node < 0) return VQPoint(-1, -1);
        const VQRect zone = VQActMapGeometry::AfterZone(map.Tree().nodes[size_t(node)].box);
        return VQPoint((zone.left + zone.right) / 2 + map.GetPan().x + view.GetArea().left,
                       (zone.top + zone.bottom) / 2 + map.GetPan().y + view.GetArea().top);
    }
    size_t UndoCount() const { return doc->GetUndoNames().size(); }

    ShellTestFolder folder;
    int acts = 0;  // on the line at the start
    std::unique_ptr<VQEngineSession> engine;
    VQDocumentHost documentHost;
    QuietPaneHost paneHost;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageWindow> window;
};

}  // namespace stage_act_drop

using namespace stage_act_drop;

TEST_F(StageActDrop, AnActEnteringTheSceneBringsTheMapUpAndDropsAfterAnActAsOneStep) {
    const std::string format(VQDragPayloads::kSectionFormat);
    VQPresentationSection* act = doc->GetPresentation()->GetRootLayout()->GetSection();
    struct Case {
        const char* what;
        uint32_t keys;
        uint32_t effect;
        const char* step;
    };
    for (Case c : {Case{"plain", 0, VQActMap::kEffectLink, "Clone Act: \""},
                   Case{"ctrl", VQActMap::kKeyControl, VQActMap::kEffectCopy, "Copy Act: \""}}) {
        ASSERT_FALSE(window->GetActMap().IsShown()) << c.what;
        const std::unique_ptr<VQDragTokenEntry> payload = VQDragPayloads::OfferSection(act);
        const VQDragToken::Bytes bytes = payload->Bytes();
        VQPresentationLayout* last = LastOnTheLine();
        window->OnDragEnter(format, bytes.data(), bytes.size(), 10, 10, c.keys);
        ASSERT_TRUE(window->GetActMap().IsShown()) << c.what;
        const VQPoint at = AfterZoneOnPane(last);
        EXPECT_EQ(window->OnDragOver(at.x, at.y, c.keys), c.effect) << c.what;
        // The map shows where the act would go (the drag once lost it on every move).
        const VQActMap& map = window->GetActMap().GetMap();
        EXPECT_EQ(map.DropTargetNode(), map.Tree().FindLayout(last)) << c.what;
        EXPECT_TRUE(map.GetState() & VQActMap::kAfterZone) << c.what;
        const size_t steps = UndoCount();
        EXPECT_EQ(window->OnDrop(at.x, at.y), c.effect) << c.what;
        EXPECT_EQ(UndoCount(), steps + 1) << c.what;
        EXPECT_EQ(doc->GetUndoNames().front().ToUtf8(), c.step + act->GetName().ToUtf8() + "\"") << c.what;
        ASSERT_EQ(ChainLength(), acts + 1) << c.what;
        EXPECT_EQ(last->GetChildLayout()->GetSection() == act, c.effect == VQActMap::kEffectLink) << c.what;
        doc->OnUndo(-1);
        window->OnDocumentChanged();
        EXPECT_EQ(ChainLength(), acts) << c.what;
        // Back to the scene for the next drag, once the map's leaving transition is over.
        ASSERT_TRUE(window->RunCommand(33390)) << c.what;
        for (int ticks = 0; window->GetActMap().IsTransitionRunning() && ticks < 1000; ++ticks) window->OnTimer();
    }
}

// Only a live token of this process in the act's format brings the map up or lands.
TEST_F(StageActDrop, ActPayloadsThatAreNoLiveTokenOfThisProcessAreRefused) {
    const std::string format(VQDragPayloads::kSectionFormat);
    VQPresentationSection* act = doc->GetPresentation()->GetRootLayout()->GetSection();
    VQDragToken::Bytes stale;
    const size_t steps = UndoCount();
    {
        const std::unique_ptr<VQDragTokenEntry> payload = VQDragPayloads::OfferSection(act);
        stale = payload->Bytes();
        VQDragToken::Bytes foreign = stale;
        foreign[0] ^= 1;  // another process's id
        VQDragToken::Bytes forged = stale;
        forged[forged.size() - 1] ^= 0x5A;
        const std::vector<uint8_t> shortPayload(stale.begin(), stale.end() - 1);
        const std::unique_ptr<VQDragTokenEntry> layout =
            VQDragPayloads::OfferLayout(doc->GetPresentation()->GetRootLayout());
        const VQDragToken::Bytes layoutBytes = layout->Bytes();
        struct Hostile {
            const char* what;
            const void* data;
            size_t size;
        };
        for (Hostile h :
             {Hostile{"foreign", foreign.data(), foreign.size()}, Hostile{"forged", forged.data(), forged.size()},
              Hostile{"short", shortPayload.data(), shortPayload.size()}, Hostile{"empty", nullptr, 0},
              Hostile{"a layout's token", layoutBytes.data(), layoutBytes.size()}}) {
            EXPECT_EQ(window->OnDragEnter(format, h.data, h.size, 10, 10, 0), 0u) << h.what;
            EXPECT_FALSE(window->GetActMap().IsShown()) << h.what;
            EXPECT_EQ(window->OnDrop(10, 10), 0u) << h.what;
        }
    }
    // The drag ended: its token names nothing any more.
    EXPECT_EQ(window->OnDragEnter(format, stale.data(), stale.size(), 10, 10, 0), 0u);
    EXPECT_FALSE(window->GetActMap().IsShown());
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_EQ(ChainLength(), acts);
}

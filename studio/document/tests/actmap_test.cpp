#include "studio/document/actmap/VQActMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "document_test_support.h"
#include "foundation/image/VQMemoryDIB.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/actmap/VQActMapGeometry.h"
#include "studio/document/actmap/VQActMapHost.h"
#include "studio/document/actmap/VQActMapPainter.h"
#include "studio/document/actmap/VQActMapStrings.h"
#include "studio/document/canvas/VQDibCanvas.h"
#include "studio/document/drag/VQDragPayloads.h"

namespace {

using namespace doc_test;
using namespace VQActMapGeometry;

TEST(ActMapGeometry, PanLimitsKeepTheMapInTheWindow) {
    struct Case {
        int32_t width, height;
        VQRect bounds;
        PanLimits expected;
    };
    const Case cases[] = {
        {1000, 600, VQRect(0, 0, 3000, 400), {-2900, 0, 900, 540}},
        {1000, 600, VQRect(0, 0, 50, 40), {50, 0, 900, 540}},
        {0, 0, VQRect(), {0, 0, 0, 0}},
        // A map wider than anything the window could show keeps min below max.
        {10, 10, VQRect(0, 0, -100, 10), {9, 0, 9, 9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputePanLimits(c.width, c.height, c.bounds), c.expected) << c.width << " " << c.bounds.right;
}

TEST(ActMapGeometry, PanningStopsAtTheLimits) {
    const PanLimits limits = ComputePanLimits(1000, 600, VQRect(0, 0, 3000, 400));
    struct Case {
        VQPoint pointer, expected;
    };
    // Pan at press (0, 0), pressed at (500, 300).
    const Case cases[] = {
        {{600, 350}, {100, 50}},
        {{2000, 300}, {900, 0}},     // the map's left edge stops at nine tenths
        {{-9000, 300}, {-2900, 0}},  // its right edge at a tenth
        {{500, 0}, {0, 0}},          // its top never above the window's top
        {{500, 5000}, {0, 540}},
        {{INT32_MIN + 1, INT32_MAX}, {-2900, 540}},  // no overflow whatever the pointer does
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragPan(VQPoint(0, 0), VQPoint(500, 300), c.pointer, limits), c.expected) << c.pointer.x;
}

TEST(ActMapGeometry, ThreePixelsIsAClickFourIsADrag) {
    EXPECT_FALSE(IsBeyondClickSlop(VQPoint(10, 10), VQPoint(13, 7)));
    EXPECT_TRUE(IsBeyondClickSlop(VQPoint(10, 10), VQPoint(14, 10)));
    EXPECT_TRUE(IsBeyondClickSlop(VQPoint(10, 10), VQPoint(10, 6)));
}

TEST(ActMapGeometry, ScaleStaysInItsRange) {
    struct Case {
        double requested, expected;
    };
    for (Case c : {Case{0.01, 0.05}, Case{-3, 0.05}, Case{0.5, 0.5}, Case{1.0, 1.0}, Case{7, 1.0}})
        EXPECT_DOUBLE_EQ(ClampScale(c.requested), c.expected) << c.requested;
    EXPECT_FALSE(IsScaleChange(0.5, 0.500001));
    EXPECT_TRUE(IsScaleChange(0.5, 0.5001));
    EXPECT_FALSE(IsScaleChange(0.05, 0.01));
}

TEST(ActMapGeometry, ZoomKeepsTheMapPointAtTheCentre) {
    struct Case {
        VQPoint pan;
        double from, to;
        VQPoint expected;
    };
    // A 1000 x 600 client area: its centre (500, 300).
    const Case cases[] = {
        {{100, 50}, 0.5, 0.25, {300, 175}},    // zooming out pulls the point in towards the origin
        {{300, 175}, 0.25, 0.5, {100, 50}},    // and back
        {{700, 400}, 0.3, 0.6, {900, 500}},    // a centre left of and above the map's origin
        {{-1234, 77}, 0.4, 0.4, {-1234, 77}},  // the same scale
        {{100, 50}, 0.0, 0.5, {100, 50}},      // no usable scale: the pan stays
        {{100, 50}, 0.5, std::nan(""), {100, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZoomedPan(c.pan, 1000, 600, c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

TEST(ActMapGeometry, TransitionRunsTenFramesToItsEnds) {
    const TransitionFrame first = ComputeTransitionFrame(0, true);
    EXPECT_DOUBLE_EQ(first.scale, 1.0);
    EXPECT_DOUBLE_EQ(first.alpha, 0.0);
    const TransitionFrame middle = ComputeTransitionFrame(5, true);
    EXPECT_NEAR(middle.scale, 0.525, 1e-9);
    EXPECT_NEAR(middle.alpha, 0.5, 1e-9);
    const TransitionFrame last = ComputeTransitionFrame(kTransitionFrames, true);
    EXPECT_DOUBLE_EQ(last.scale, 0.05);
    EXPECT_DOUBLE_EQ(last.alpha, 1.0);
    const TransitionFrame back = ComputeTransitionFrame(kTransitionFrames, false);
    EXPECT_DOUBLE_EQ(back.scale, 1.0);
    EXPECT_DOUBLE_EQ(back.alpha, 0.0);
    for (int step = 0; step < kTransitionFrames; ++step) {
        EXPECT_GE(ComputeTransitionFrame(step, true).scale, ComputeTransitionFrame(step + 1, true).scale);
        EXPECT_LE(ComputeTransitionFrame(step, false).scale, ComputeTransitionFrame(step + 1, false).scale);
    }
    EXPECT_EQ(MapAlpha(0), 0);
    EXPECT_EQ(SnapshotAlpha(0), 255);
    EXPECT_EQ(MapAlpha(1), 255);
}

TEST(ActMapGeometry, ZonesLieBesideTheBox) {
    const VQRect box(100, 200, 300, 300);
    EXPECT_EQ(BeforeZone(box), VQRect(50, 200, 100, 300));
    EXPECT_EQ(AfterZone(box), VQRect(300, 200, 350, 300));
    EXPECT_EQ(AboveZone(box), VQRect(100, 180, 300, 200));
}

class ProbeActMapHost : public VQActMapHost {
public:
    bool noticeShown = true;
    std::vector<uint32_t> notices;
    int beeps = 0;
    int leaves = 0;
    bool IsNoticeShown(uint32_t) const override { return noticeShown; }
    void ShowOneTimeNotice(uint32_t id, uint32_t, const VQString&, const VQString&) override { notices.push_back(id); }
    void Beep() override { ++beeps; }
    void LeaveActMap() override { ++leaves; }
};

// The sample presentation with a line of acts after its first (12 in all, each with two
// scenes), and the map of it in a 1200 x 800 window.
struct ActMapFixture : ::testing::Test {
    RecordingHost documentHost;
    ProbeActMapHost host;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQActMap> map;
    std::vector<VQPresentationLayout*> line;
    std::unique_ptr<VQDragTokenEntry> payload;
    size_t initialNodes = 0;
    size_t added = 0;

    void SetUp() override {
        const std::string folder = TestFolder("actmap");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(doc->LoadThemeFile(Path(folder + "sample.vqct"), true, true));
        VQCPresentation* p = Presentation();
        ASSERT_TRUE(p->SetOperatingMode(VQCPresentation::kModePresentation));
        ASSERT_NE(p->GetRootLayout(), nullptr);
        initialNodes = VQActMapTree::FromPresentation(p).nodes.size();
        {
            // Acts after the root, up to twelve on the line.
            VQUndoRecordingSuspender quiet;
            for (int i = ChainLength(); i < 12; ++i) {
                VQPresentationLayout* next = p->GetRootLayout()->AppendChildForSection(p->AddNewSection());
                ASSERT_NE(next, nullptr);
                next->GetSection()->AddNewPoint();
                next->CreateContexts();
                ++added;
            }
            p->RebuildPlaybackChain(nullptr, nullptr, false);
        }
        for (VQPresentationLayout* l = p->GetRootLayout(); l; l = l->GetChildLayout()) line.push_back(l);
        ASSERT_EQ(line.size(), 12u);
        map = std::make_unique<VQActMap>(*doc, host);
        map->Enter(1200, 800);
    }
    void TearDown() override {
        payload.reset();
        map.reset();
        doc.reset();
    }
    VQCPresentation* Presentation() const { return doc->GetPresentation(); }
    int Node(VQPresentationLayout* layout) const { return map->Tree().FindLayout(layout); }
    const VQActMapNode& NodeOf(VQPresentationLayout* layout) const { return map->Tree().nodes[size_t(Node(layout))]; }
    // View points of an act's box centre, its zones and its scenes.
    VQPoint View(const VQRect& r) const {
        return VQPoint((r.left + r.right) / 2 + map->GetPan().x, (r.top + r.bottom) / 2 + map->GetPan().y);
    }
    VQPoint BoxOf(VQPresentationLayout* l) const { return View(NodeOf(l).box); }
    VQPoint AfterOf(VQPresentationLayout* l) const { return View(AfterZone(NodeOf(l).box)); }
    VQPoint BeforeOf(VQPresentationLayout* l) const { return View(BeforeZone(NodeOf(l).box)); }
    VQPoint SceneOf(VQPresentationLayout* l, int scene) const { return View(map->Tree().SceneRect(Node(l), scene)); }
    VQString NewestUndoName() const {
        const std::vector<VQString> names = doc->GetUndoNames();
        return names.empty() ? VQString() : names.front();
    }
    int ChainLength() const {
        int n = 0;
        for (VQPresentationLayout* l = Presentation()->GetRootLayout(); l; l = l->GetChildLayout()) ++n;
        return n;
    }
    // Presses on an act and drags it out of its box: the map starts its own drag.
    void StartOwnDrag(VQPresentationLayout* layout) {
        const VQPoint at = BoxOf(layout);
        map->OnMouseMove(at, false);
        map->OnButtonDown(at);
        map->OnMouseMove(VQPoint(at.x + 10, at.y), true);
        ASSERT_TRUE(map->TakeDragStart());
        ASSERT_EQ(map->DragPayloadLayout(), layout);
        payload = map->OfferDragPayload();
        ASSERT_NE(payload, nullptr);
        const VQDragToken::Bytes bytes = payload->Bytes();
        ASSERT_TRUE(map->OnDropEnter(VQDragPayloads::kLayoutFormat, bytes.data(), bytes.size()));
    }
};

TEST_F(ActMapFixture, MapHoldsEveryActOnOneLine) {
    ASSERT_EQ(map->Tree().nodes.size(), initialNodes + added);
    for (size_t i = 1; i < line.size(); ++i) {
        EXPECT_GT(NodeOf(line[i]).box.left, NodeOf(line[i - 1]).box.right) << i;
        EXPECT_EQ(NodeOf(line[i - 1]).next, Node(line[i]));
    }
    EXPECT_FALSE(NodeOf(line[0]).box.IsEmpty());
}

TEST_F(ActMapFixture, HoverFindsActsScenesAndZones) {
    map->OnMouseMove(BoxOf(line[3]), false);
    EXPECT_EQ(map->HoveredNode(), Node(line[3]));
    EXPECT_EQ(map->GetCursor(), VQActMap::kCursorHover);
    map->OnMouseMove(SceneOf(line[3], 1), false);
    EXPECT_EQ(map->HoveredScene(), 1);
    map->OnMouseMove(AfterOf(line[11]), false);
    EXPECT_EQ(map->HoveredNode(), Node(line[11]));
    EXPECT_TRUE(map->GetState() & VQActMap::kAfterZone);
    map->OnMouseMove(VQPoint(map->GetPan().x - 5000, 5), false);
    EXPECT_EQ(map->HoveredNode(), -1);
    EXPECT_EQ(map->GetCursor(), VQActMap::kCursorArrow);
}

TEST_F(ActMapFixture, DragOnEmptyMapPansWithinLimits) {
    const VQPoint start = map->GetPan();
    const VQPoint empty(5, 790);
    map->OnMouseMove(empty, false);
    map->OnButtonDown(empty);
    map->OnMouseMove(VQPoint(empty.x - 200, empty.y - 1000), true);
    EXPECT_FALSE(map->TakeDragStart());
    EXPECT_EQ(map->GetPan(), VQPoint(start.x - 200, 0));
    EXPECT_EQ(map->GetCursor(), VQActMap::kCursorPan);
    map->OnButtonUp(VQPoint(empty.x - 200, empty.y - 1000));
}

// The slider zooms about the middle of the window: the act shown there stays there, and
// the pan keeps within the limits of the map's new size.
TEST_F(ActMapFixture, ZoomKeepsTheActAtTheCentreInThePanLimits) {
    const VQPoint centre(600, 400);
    const VQPoint box = BoxOf(line[5]);
    map->SetPan(VQPoint(map->GetPan().x + centre.x - box.x, map->GetPan().y + centre.y - box.y));
    ASSERT_EQ(BoxOf(line[5]), centre);
    for (double scale : {0.5, 0.15, 1.0, 0.05, 0.3}) {
        SCOPED_TRACE(scale);
        const double from = Presentation()->GetPreviewScale();
        const VQPoint expected = ClampPan(ZoomedPan(map->GetPan(), 1200, 800, from, scale), map->GetPanLimits());
        ASSERT_TRUE(map->SetScale(scale));
        EXPECT_DOUBLE_EQ(Presentation()->GetPreviewScale(), scale);
        const PanLimits& limits = map->GetPanLimits();
        EXPECT_EQ(limits, ComputePanLimits(1200, 800, map->Tree().Bounds()));
        EXPECT_EQ(map->GetPan(), ClampPan(map->GetPan(), limits));
        if (map->GetPan() != expected) continue;  // held by a limit
        // The act's box lies under the centre still (positions are whole pixels).
        const VQRect act = NodeOf(line[5]).box;
        const VQRect view(act.left + map->GetPan().x, act.top + map->GetPan().y, act.right + map->GetPan().x,
                          act.bottom + map->GetPan().y);
        EXPECT_TRUE(Contains(view, centre)) << view.left << " " << view.top << " " << view.right << " " << view.bottom;
    }
    // Repeating the scale does nothing.
    const VQPoint pan = map->GetPan();
    EXPECT_FALSE(map->SetScale(0.3));
    EXPECT_EQ(map->GetPan(), pan);
}

// A zoom that would leave the map outside its limits stops at them.
TEST_F(ActMapFixture, ZoomOutAtTheMapsEndKeepsThePanInItsLimits) {
    ASSERT_TRUE(map->SetScale(1.0));
    map->SetPan(VQPoint(map->GetPanLimits().minX, map->GetPanLimits().maxY));
    ASSERT_TRUE(map->SetScale(0.05));
    const PanLimits& limits = map->GetPanLimits();
    EXPECT_EQ(limits, ComputePanLimits(1200, 800, map->Tree().Bounds()));
    EXPECT_EQ(map->GetPan(), ClampPan(map->GetPan(), limits));
    // The map's right edge is no further left than a tenth of the window.
    EXPECT_GE(map->Tree().Bounds().right + map->GetPan().x, 1200 / 10);
}

TEST_F(ActMapFixture, ClickSelectsAndClickOnEmptyMapClears) {
    map->OnMouseMove(BoxOf(line[2]), false);
    map->OnButtonDown(BoxOf(line[2]));
    map->OnButtonUp(VQPoint(BoxOf(line[2]).x + 3, BoxOf(line[2]).y));
    EXPECT_EQ(map->SelectedNode(), Node(line[2]));
    EXPECT_EQ(map->SelectionFrame().left, NodeOf(line[2]).box.left - 4 + map->GetPan().x);
    map->OnMouseMove(VQPoint(5, 790), false);
    map->OnButtonDown(VQPoint(5, 790));
    map->OnButtonUp(VQPoint(5, 790));
    EXPECT_EQ(map->SelectedNode(), -1);
}

TEST_F(ActMapFixture, ClickOnSceneGoesThereAsOneStep) {
    map->OnMouseMove(SceneOf(line[4], 1), false);
    map->OnButtonDown(SceneOf(line[4], 1));
    map->OnButtonUp(SceneOf(line[4], 1));
    EXPECT_EQ(Presentation()->GetCurrentLayout(), line[4]);
    EXPECT_EQ(Presentation()->GetCurrentPoint(), line[4]->GetPointByIndex(1));
    EXPECT_EQ(NewestUndoName(), VQString(u"Change Scene"));
}

// Without the mend the command removed the act under the pointer.
TEST_F(ActMapFixture, RemoveSelectedActRemovesTheSelectedOneNotTheHoveredOne) {
    map->OnMouseMove(BoxOf(line[8]), false);
    map->OnButtonDown(BoxOf(line[8]));
    map->OnButtonUp(BoxOf(line[8]));
    map->OnMouseMove(BoxOf(line[5]), false);  // the pointer now over an act before it
    ASSERT_TRUE(map->CanRun(VQActMap::kRemoveSelectedAct));
    ASSERT_TRUE(map->Run(VQActMap::kRemoveSelectedAct));
    EXPECT_EQ(Node(line[8]), -1);
    EXPECT_GE(Node(line[5]), 0);
    EXPECT_EQ(NewestUndoName(), VQActMapStringWith(VQActMapText::kDeleteAct, line[8]->GetSection()->GetName()));
}

// An act dragged out of the map and let go nowhere goes with the acts that follow it; a
// current scene in one of them moves to the act before within the step, so the undo gives
// it back. Without the mend the chain's rebuild after the step moved the current scene
// to the first act unrecorded, and the undo left it there.
TEST_F(ActMapFixture, AnActDroppedNowhereGivesTheCurrentSceneBackOnUndo) {
    VQCPresentation* p = Presentation();
    p->SetCurrentPoint(line[5], line[5]->GetPointByIndex(1));
    const VQUniqueID current = p->GetCurrentPlaybackPoint()->GetId();
    StartOwnDrag(line[3]);
    map->OnDropLeave();
    map->EndOwnDrag(VQActMap::kEffectNone);
    ASSERT_EQ(Node(line[3]), -1);
    EXPECT_EQ(NewestUndoName(), VQActMapStringWith(VQActMapText::kDeleteAct, line[3]->GetSection()->GetName()));
    EXPECT_EQ(p->GetCurrentLayout(), line[2]);
    doc->OnUndo(-1);
    ASSERT_NE(p->GetCurrentPlaybackPoint(), nullptr);
    EXPECT_EQ(p->GetCurrentPlaybackPoint()->GetId(), current);
}

TEST_F(ActMapFixture, RootActIsNeverRemoved) {
    map->OnMouseMove(BoxOf(line[0]), false);
    map->OnButtonDown(BoxOf(line[0]));
    map->OnButtonUp(BoxOf(line[0]));
    EXPECT_FALSE(map->CanRun(VQActMap::kRemoveSelectedAct));
    map->OnDeleteKey();
    EXPECT_EQ(ChainLength(), 12);
}

TEST_F(ActMapFixture, InsertNewActIsOffOverAnActsFirstEntry) {
    map->OnMouseMove(SceneOf(line[1], 0), false);
    EXPECT_FALSE(map->CanRun(VQActMap::kInsertNewAct));
    map->OnMouseMove(AfterOf(line[11]), false);
    ASSERT_TRUE(map->CanRun(VQActMap::kInsertNewAct));
    ASSERT_TRUE(map->Run(VQActMap::kInsertNewAct));
    EXPECT_EQ(ChainLength(), 13);
    EXPECT_EQ(NewestUndoName(), VQActMapStringWith(VQActMapText::kAddNextAct, VQActMapText::kNewActName,
                                                   line[11]->GetSection()->GetName()));
}

struct DropCase {
    const char* what;
    uint32_t keys;
    uint32_t effect;
    uint32_t undoText;
};

// An act of the act windows dropped after the last act: a clone without keys, a copy
// with Ctrl; each one undo step that undoes back to twelve acts.
TEST_F(ActMapFixture, ActFromTheActWindowsDropsAfterAnAct) {
    VQPresentationSection* act = line[3]->GetSection();
    for (DropCase c : {DropCase{"plain", 0, VQActMap::kEffectLink, VQActMapText::kCloneAct},
                       DropCase{"ctrl", VQActMap::kKeyControl, VQActMap::kEffectCopy, VQActMapText::kCopyAct}}) {
        map->OnDropEnter(VQActMap::Dragged{act, nullptr, false});
        const uint32_t effect = map->OnDropOver(c.keys, AfterOf(line[11]));
        EXPECT_EQ(effect, c.effect) << c.what;
        const size_t steps = doc->GetUndoNames().size();
        ASSERT_TRUE(map->OnDropData(effect, AfterOf(line[11]))) << c.what;
        EXPECT_EQ(ChainLength(), 13) << c.what;
        EXPECT_EQ(doc->GetUndoNames().size(), steps + 1) << c.what;
        EXPECT_EQ(NewestUndoName(), VQActMapStringWith(c.undoText, act->GetName())) << c.what;
        doc->OnUndo(-1);
        EXPECT_EQ(ChainLength(), 12) << c.what;
        map->Recalc(1200, 800);
    }
}

// An act of the act windows before the first act, into a scene and above an act hung
// below a scene: each a clone without keys and a copy with Ctrl, one undo step that
// undoes back to where it was; the dropped act lands where the zone says.
TEST_F(ActMapFixture, ActFromTheActWindowsDropsBeforeIntoASceneAndAbove) {
    VQPresentationSection* act = line[3]->GetSection();
    VQPresentationPoint* branch = line[2]->GetPointByIndex(1);
    // An act hung below that scene, for the above zone.
    {
        VQUndoRecordingSuspender quiet;
        ASSERT_NE(line[2]->InsertLayoutForSection(line[5]->GetSection(), branch, false), nullptr);
        Presentation()->RebuildPlaybackChain(nullptr, nullptr, false);
    }
    map->Recalc(1200, 800);
    VQPresentationLayout* hung = line[2]->GetNestedLayout(branch, 0);
    ASSERT_NE(hung, nullptr);
    ASSERT_GE(Node(hung), 0);
    struct Case {
        const char* what;
        std::function<VQPoint()> at;
        std::function<VQPresentationLayout*()> landed;  // where the dropped act must be
    };
    const Case cases[] = {
        {"before the first", [&] { return BeforeOf(line[0]); }, [&] { return Presentation()->GetRootLayout(); }},
        {"into a scene", [&] { return SceneOf(line[2], 1); },
         [&] {
             VQPresentationLayout* first = line[2]->GetNestedLayout(branch, 0);
             VQPresentationLayout* second = line[2]->GetNestedLayout(branch, 1);
             return first && first->GetSection() == act ? first : second;
         }},
        {"above a hung act", [&] { return View(AboveZone(NodeOf(hung).box)); },
         [&] { return line[2]->GetNestedLayout(branch, 0); }},
    };
    for (const Case& c : cases) {
        for (DropCase k : {DropCase{"plain", 0, VQActMap::kEffectLink, VQActMapText::kCloneAct},
                           DropCase{"ctrl", VQActMap::kKeyControl, VQActMap::kEffectCopy, VQActMapText::kCopyAct}}) {
            const std::string what = std::string(c.what) + " " + k.what;
            map->OnDropEnter(VQActMap::Dragged{act, nullptr, false});
            const uint32_t effect = map->OnDropOver(k.keys, c.at());
            ASSERT_EQ(effect, k.effect) << what;
            const size_t steps = doc->GetUndoNames().size();
            ASSERT_TRUE(map->OnDropData(effect, c.at())) << what;
            EXPECT_EQ(doc->GetUndoNames().size(), steps + 1) << what;
            EXPECT_EQ(NewestUndoName(), VQActMapStringWith(k.undoText, act->GetName())) << what;
            VQPresentationLayout* landed = c.landed();
            ASSERT_NE(landed, nullptr) << what;
            // A clone shows the act itself, a copy an act of its own.
            if (k.effect == VQActMap::kEffectLink) EXPECT_EQ(landed->GetSection(), act) << what;
            else EXPECT_NE(landed->GetSection(), act) << what;
            EXPECT_NE(landed, hung) << what;
            doc->OnUndo(-1);
            EXPECT_EQ(Presentation()->GetRootLayout(), line[0]) << what;
            EXPECT_EQ(line[2]->GetNestedLayout(branch, 0), hung) << what;
            EXPECT_EQ(line[2]->GetNestedLayout(branch, 1), nullptr) << what;
            EXPECT_EQ(ChainLength(), 12) << what;
            map->Recalc(1200, 800);
        }
    }
}

TEST_F(ActMapFixture, OwnActDropEffectsFollowTheKeys) {
    StartOwnDrag(line[9]);
    struct Case {
        uint32_t keys, effect;
    };
    for (Case c : {Case{0, VQActMap::kEffectMove}, Case{VQActMap::kKeyControl, VQActMap::kEffectCopy},
                   Case{VQActMap::kKeyShift, VQActMap::kEffectLink}}) {
        EXPECT_EQ(map->OnDropOver(c.keys, AfterOf(line[2])), c.effect) << c.keys;
        EXPECT_EQ(map->OnDropOver(c.keys, SceneOf(line[2], 1)), c.effect) << c.keys;
    }
    // Not on itself nor on what follows it; the root's before zone takes no own act.
    EXPECT_EQ(map->OnDropOver(0, AfterOf(line[9])), VQActMap::kEffectNone);
    EXPECT_EQ(map->OnDropOver(0, SceneOf(line[10], 1)), VQActMap::kEffectNone);
    EXPECT_EQ(map->OnDropOver(0, SceneOf(line[2], 0)), VQActMap::kEffectNone);
    EXPECT_EQ(map->OnDropOver(0, BeforeOf(line[0])), VQActMap::kEffectNone);
    map->EndOwnDrag(VQActMap::kEffectNone);
    EXPECT_EQ(ChainLength(), 12);  // it never left the window
}

TEST_F(ActMapFixture, OwnActMovedIntoASceneHangsBelowIt) {
    StartOwnDrag(line[10]);
    const uint32_t effect = map->OnDropOver(0, SceneOf(line[1], 1));
    ASSERT_EQ(effect, VQActMap::kEffectMove);
    ASSERT_TRUE(map->OnDropData(effect, SceneOf(line[1], 1)));
    map->EndOwnDrag(effect);
    EXPECT_EQ(NewestUndoName(), VQActMapStringWith(VQActMapText::kMoveAct, line[10]->GetSection()->GetName()));
    EXPECT_EQ(line[1]->GetNestedLayout(line[1]->GetPointByIndex(1), 0), line[10]);
    EXPECT_EQ(ChainLength(), 10);  // the act and the one after it left the line
    doc->OnUndo(-1);
    EXPECT_EQ(ChainLength(), 12);
}

TEST_F(ActMapFixture, OwnActDroppedNowhereIsDeletedUndoably) {
    StartOwnDrag(line[6]);
    map->OnDropLeave();  // the pointer left the window
    map->EndOwnDrag(VQActMap::kEffectNone);
    EXPECT_EQ(Node(line[6]), -1);
    EXPECT_EQ(NewestUndoName(), VQActMapStringWith(VQActMapText::kDeleteAct, line[6]->GetSection()->GetName()));
    doc->OnUndo(-1);
    EXPECT_EQ(ChainLength(), 12);
}

TEST_F(ActMapFixture, BranchAtAnAutoPlayingSceneIsRefusedWithTheNotice) {
    VQPresentationPoint* scene = line[1]->GetPointByIndex(1);
    {
        VQUndoRecordingSuspender quiet;
        scene->SetAutoPlayDelay(0);
    }
    VQPresentationSection* act = line[5]->GetSection();
    map->OnDropEnter(VQActMap::Dragged{act, nullptr, false});
    ASSERT_EQ(map->OnDropOver(0, SceneOf(line[1], 1)), VQActMap::kEffectLink);
    const size_t steps = doc->GetUndoNames().size();
    EXPECT_FALSE(map->OnDropData(VQActMap::kEffectLink, SceneOf(line[1], 1)));
    EXPECT_EQ(host.notices, std::vector<uint32_t>{VQActMapText::kNoticeAutoPlayBranch});
    host.noticeShown = false;
    map->OnDropEnter(VQActMap::Dragged{act, nullptr, false});
    EXPECT_FALSE(map->OnDropData(VQActMap::kEffectLink, SceneOf(line[1], 1)));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(doc->GetUndoNames().size(), steps);
}

TEST_F(ActMapFixture, ThemeAssetOverASceneLeavesTheMapForThatScene) {
    map->OnDropEnter(VQActMap::Dragged{nullptr, nullptr, true});
    EXPECT_EQ(map->OnDropOver(0, SceneOf(line[2], 0)), VQActMap::kEffectNone);
    EXPECT_EQ(map->OnDropOver(0, SceneOf(line[2], 1)), VQActMap::kEffectCopy);
    EXPECT_EQ(host.leaves, 1);
    EXPECT_EQ(Presentation()->GetCurrentPoint(), line[2]->GetPointByIndex(1));
}

// An act dragged from the act windows onto a presentation without acts becomes its first
// act, copied, as one undo step.
TEST(ActMapEmptyPresentation, AnActDroppedAnywhereBecomesTheFirstAct) {
    RecordingHost documentHost;
    ProbeActMapHost host;
    VQAppThemeDoc doc(documentHost);
    VQDocumentContents contents;
    VQThemeFile::Read(Path(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct"), false, contents);
    contents.library = VQNewHeld<VQCAssetPresentation>();
    contents.presentation = VQNewHeld<VQCPresentation>();
    doc.TakeContents(contents);
    VQCPresentation* p = doc.GetPresentation();
    ASSERT_NE(p, nullptr);
    VQPresentationSection* act = nullptr;
    {
        // A presentation without acts: a new one starts with an act, taken away here.
        VQUndoRecordingSuspender quiet;
        while (p->GetRootLayout()) ASSERT_TRUE(p->RemoveLayout(p->GetRootLayout()));
        p->RebuildPlaybackChain(nullptr, nullptr, false);
        act = p->AddNewSection();
    }
    ASSERT_NE(act, nullptr);
    VQActMap map(doc, host);
    map.Enter(1200, 800);
    EXPECT_TRUE(map.Tree().nodes.empty());
    const std::unique_ptr<VQDragTokenEntry> payload = VQDragPayloads::OfferSection(act);
    const VQDragToken::Bytes bytes = payload->Bytes();
    ASSERT_TRUE(map.OnDropEnter(VQDragPayloads::kSectionFormat, bytes.data(), bytes.size()));
    const VQPoint anywhere(600, 400);
    EXPECT_EQ(map.OnDropOver(0, anywhere), VQActMap::kEffectCopy);
    const size_t steps = doc.GetUndoNames().size();
    map.OnDropData(VQActMap::kEffectCopy, anywhere);
    ASSERT_NE(p->GetRootLayout(), nullptr);
    EXPECT_EQ(p->GetRootLayout()->GetSection(), act);
    EXPECT_EQ(p->GetCurrentLayout(), p->GetRootLayout());  // in the playback chain
    EXPECT_EQ(map.Tree().nodes.size(), 1u);
    ASSERT_EQ(doc.GetUndoNames().size(), steps + 1);
    EXPECT_EQ(doc.GetUndoNames().front(), VQActMapStringWith(VQActMapText::kAddAct, act->GetName()));
    doc.OnUndo(-1);
    EXPECT_EQ(p->GetRootLayout(), nullptr);
}

// The map takes an act only from a live token of this process in the act's own format.
TEST_F(ActMapFixture, HostilePayloadsAreRefusedInEveryFormat) {
    auto section = VQDragPayloads::OfferSection(line[3]->GetSection());
    const VQDragToken::Bytes good = section->Bytes();
    EXPECT_TRUE(map->OnDropEnter(VQDragPayloads::kSectionFormat, good.data(), good.size()));
    for (std::string_view format :
         {VQDragPayloads::kSectionFormat, VQDragPayloads::kLayoutFormat, VQDragPayloads::kThemeAssetFormat}) {
        VQDragToken::Bytes forged = good;
        forged[0] ^= 1;  // another process
        EXPECT_FALSE(map->OnDropEnter(format, forged.data(), forged.size())) << format;
        for (size_t size = 0; size < 4; ++size) EXPECT_FALSE(map->OnDropEnter(format, good.data(), size)) << format;
        // An address in the payload, as the format once carried.
        const auto layoutAddress = reinterpret_cast<uintptr_t>(line[2]);
        uint8_t address[sizeof(layoutAddress)];
        memcpy(address, &layoutAddress, sizeof(layoutAddress));
        EXPECT_FALSE(map->OnDropEnter(format, address, sizeof(address))) << format;
    }
    // The act's token read as a layout, and a layout token outside the map's own drag.
    EXPECT_FALSE(map->OnDropEnter(VQDragPayloads::kLayoutFormat, good.data(), good.size()));
    auto layout = VQDragPayloads::OfferLayout(line[2]);
    const VQDragToken::Bytes layoutBytes = layout->Bytes();
    EXPECT_FALSE(map->OnDropEnter(VQDragPayloads::kLayoutFormat, layoutBytes.data(), layoutBytes.size()));
    section.reset();
    EXPECT_FALSE(map->OnDropEnter(VQDragPayloads::kSectionFormat, good.data(), good.size()));  // stale
}

// Where a drag over the map would land, by what is dragged: the act it targets, the
// scene, and the zone beside the act.
TEST_F(ActMapFixture, DropHitTestFindsTheActSceneAndZoneUnderThePointer) {
    VQPresentationPoint* branch = line[2]->GetPointByIndex(1);
    {
        VQUndoRecordingSuspender quiet;
        ASSERT_NE(line[2]->InsertLayoutForSection(line[5]->GetSection(), branch, false), nullptr);
        Presentation()->RebuildPlaybackChain(nullptr, nullptr, false);
    }
    map->Recalc(1200, 800);
    VQPresentationLayout* hung = line[2]->GetNestedLayout(branch, 0);
    ASSERT_NE(hung, nullptr);
    VQPresentationSection* galleryAct = line[3]->GetSection();
    enum class Drag { kGalleryAct, kOwnAct, kThemeAsset };
    struct Case {
        const char* what;
        Drag drag;
        std::function<VQPoint()> at;
        VQPresentationLayout* node;  // null: no target
        int scene;
        uint32_t zone;
    };
    const Case cases[] = {
        {"after the last act", Drag::kGalleryAct, [&] { return AfterOf(line[11]); }, line[11], -1,
         VQActMap::kAfterZone},
        {"after an act in the line", Drag::kGalleryAct, [&] { return AfterOf(line[5]); }, line[5], -1,
         VQActMap::kAfterZone},
        {"before the first act", Drag::kGalleryAct, [&] { return BeforeOf(line[0]); }, line[0], -1,
         VQActMap::kBeforeZone},
        {"a scene of another act", Drag::kGalleryAct, [&] { return SceneOf(line[2], 1); }, line[2], 1, 0},
        {"an act's own first entry", Drag::kGalleryAct, [&] { return SceneOf(line[4], 0); }, line[4], 0, 0},
        // An act does not branch into one of its own scenes: only its box is under the pointer.
        {"a scene of the dragged act", Drag::kGalleryAct, [&] { return SceneOf(line[3], 1); }, line[3], -1, 0},
        {"above an act hung below a scene", Drag::kGalleryAct, [&] { return View(AboveZone(NodeOf(hung).box)); }, hung,
         -1, VQActMap::kAboveZone},
        {"empty map", Drag::kGalleryAct, [&] { return VQPoint(map->GetPan().x - 5000, 5); }, nullptr, -1, 0},
        {"a theme asset on a scene of any act", Drag::kThemeAsset, [&] { return SceneOf(line[3], 1); }, line[3], 1, 0},
        // The map's own act (line[9]) is never dropped on itself or on what follows it.
        {"own act after itself", Drag::kOwnAct, [&] { return AfterOf(line[9]); }, nullptr, -1, 0},
        {"own act on a scene after it", Drag::kOwnAct, [&] { return SceneOf(line[10], 1); }, nullptr, -1, 0},
        {"own act after an act before it", Drag::kOwnAct, [&] { return AfterOf(line[2]); }, line[2], -1,
         VQActMap::kAfterZone},
        {"own act on a scene before it", Drag::kOwnAct, [&] { return SceneOf(line[1], 1); }, line[1], 1, 0},
    };
    constexpr uint32_t kZones = VQActMap::kAfterZone | VQActMap::kBeforeZone | VQActMap::kAboveZone;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.drag == Drag::kOwnAct) {
            if (!payload) StartOwnDrag(line[9]);
        } else {
            map->OnDropEnter(VQActMap::Dragged{c.drag == Drag::kGalleryAct ? galleryAct : nullptr, nullptr,
                                               c.drag == Drag::kThemeAsset});
        }
        map->DropHitTest(c.at());
        EXPECT_EQ(map->DropTargetNode(), c.node ? Node(c.node) : -1);
        EXPECT_EQ(map->DropTargetScene(), c.scene);
        EXPECT_EQ(map->GetState() & kZones, c.zone);
    }
    map->EndOwnDrag(VQActMap::kEffectNone);
}

// The frame shows each act's strip at its box and the hovered after zone darkened.
TEST_F(ActMapFixture, PaintedFrameShowsActsAndTheHoveredZone) {
    VQMemoryDIB frame;
    ASSERT_TRUE(frame.Create(1200, 800, 32));
    map->OnMouseMove(AfterOf(line[11]), false);
    VQActMapPainter::Paint(*map, frame);
    VQDibCanvas canvas(frame);
    const VQActMapColours colours;
    EXPECT_EQ(canvas.PixelAt(5, 795), colours.background);
    const VQRect strip = NodeOf(line[4]).box;
    const VQPoint inStrip(strip.left + map->GetPan().x, strip.top + map->GetPan().y);
    EXPECT_NE(canvas.PixelAt(inStrip.x, inStrip.y), colours.background);
    const VQPoint zone = AfterOf(line[11]);
    if (zone.x < 1200) {
        const uint32_t shaded = canvas.PixelAt(zone.x, zone.y);
        EXPECT_LT(shaded & 0xFF, colours.background & 0xFF);
    }
}

}  // namespace

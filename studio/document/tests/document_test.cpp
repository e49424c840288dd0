// The theme document: the change router in its two states, undo and redo of several
// steps, the modified flag against the last save, closing, the accelerator tables and
// the sharing id.
#include <gtest/gtest.h>

#include <functional>

#include "assets/design/VQCAssetDesignElement.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"
#include "studio/document/document/VQDocumentAccelerators.h"
#include "studio/document/tests/document_test_support.h"

using namespace doc_test;
using R = VQDocumentReaction;

namespace {

// A recorded property whose undo calls back, so that a test runs code while a replay
// runs (the router's replay state).
class ReplayProbe : public VQUndoObject {
public:
    static constexpr int32_t kValue = 1;
    std::function<void()> onReplay;
    int32_t value = 0;
    void Set(int32_t v) {
        RecordIntChange(value, kValue);
        value = v;
    }
    void ApplyUndo(VQUndoData* entry) override {
        Set(entry->GetInt());
        if (onReplay) onReplay();
    }
};

struct ActiveDocument : ::testing::Test {
    std::string folder;
    RecordingHost host;
    std::unique_ptr<VQAppThemeDoc> doc;
    ReplayProbe* probe = nullptr;
    void SetUp() override {
        folder = TestFolder("doc");
        host.stageEditor = true;
        doc = std::make_unique<VQAppThemeDoc>(host);
        ASSERT_TRUE(doc->OnNewDocument());
        probe = new ReplayProbe;
        probe->SetRefCounted();
        probe->AddRef();
    }
    void TearDown() override {
        doc.reset();
        probe->Release();
    }
    void Edit(const char16_t* name, int32_t value) {
        VQUndoTransaction step(name);
        probe->Set(value);
    }
    // The reactions to the codes, sent while an undo replays.
    std::vector<R> ReplayReactions(const std::vector<int>& codes) {
        Edit(u"probe", 1);
        probe->onReplay = [&] {
            for (int code : codes) doc->OnChange(nullptr, code, nullptr);
        };
        host.reactions.clear();
        EXPECT_TRUE(VQUndoLastTransaction());
        probe->onReplay = nullptr;
        return host.reactions;
    }
};

}  // namespace

TEST_F(ActiveDocument, TheRouterReactsByStateAsItsTableSays) {
    struct Case {
        int code;
        std::vector<R> replay;
        std::vector<R> normal;
    } cases[] = {
        {5006, {R::kUpdateStageSize, R::kUpdateDisplayAspectCombo}, {}},
        {5007, {R::kApplyBackgroundColor, R::kUpdateBackgroundColorButton}, {}},
        {5008,
         {R::kRecomputeStageLayout, R::kResetZoom, R::kUpdateStatusPanes},
         {R::kResetZoom, R::kUpdateStatusPanes}},
        {5000,
         {R::kClearStageSelection, R::kResetZoom, R::kUpdateCurrentScenePane, R::kRenderPreviews, R::kRefreshStage},
         {R::kResetZoom, R::kUpdateCurrentScenePane}},
        {5099, {}, {R::kRepaintStage}},
        {6104, {R::kRefreshTimeline}, {R::kRefreshTimeline}},
        {6702, {R::kRenderPreviews, R::kRefreshStage}, {}},
        {7000, {}, {R::kClearStageSelection}},
        {7002, {}, {R::kDeleteActor}},
        {7150, {R::kUpdateThemeColorButton}, {}},
        {7151, {R::kRestartAnimationTimer}, {}},
        {7154, {R::kUpdateDefaultAspectCombo}, {}},
        {7501, {R::kUpdatePrintLayoutGallery}, {}},
        {7502, {R::kUpdateTakeAwayLayoutGallery}, {}},
        {7101, {R::kBeginAssetImport, R::kClearStageSelection}, {R::kBeginAssetImport, R::kClearStageSelection}},
        // The presentation is repaired (stage laid out and drawn again) before the views take the theme back;
        // then the stage is told its renderer took the theme again.
        {7104,
         {R::kRecomputeStageLayout, R::kRefreshStage, R::kEndAssetImport, R::kRendererReloaded},
         {R::kRecomputeStageLayout, R::kRefreshStage, R::kEndAssetImport, R::kRendererReloaded}},
        {10200, {}, {R::kAdvanceImportProgress}},
        {8000, {R::kRenderPreviews, R::kRefreshStage}, {}},
        {8001, {R::kRebuildPlaybackChain}, {}},
        {93, {}, {R::kRefreshUndoLists}},
        {100, {R::kRefreshPlaybackStates}, {R::kRefreshPlaybackStates}},
        {5003,
         {R::kClearStageSelection, R::kResetZoom, R::kUpdateStatusPanes, R::kRenderPreviews, R::kRefreshStage},
         {R::kResetZoom, R::kUpdateStatusPanes}},
        {5100, {R::kClearStageSelection, R::kRenderPreviews, R::kRefreshStage}, {}},
        {5201, {R::kRenderAndFindActor, R::kRefreshStage}, {}},
        {5011, {}, {R::kRenderAndFindActor, R::kRefreshStage}},
        {5015,
         {R::kDropActorSelection, R::kInvalidateActorPreviews, R::kRenderPreviews, R::kRefreshStage},
         {R::kDropActorSelection, R::kInvalidateActorPreviews, R::kRenderPreviews, R::kRefreshStage}},
        {5016, {R::kDropActorSelection}, {R::kDropActorSelection}},
        {5103, {R::kResetZoom, R::kRefreshStage}, {R::kResetZoom, R::kRefreshStage}},
        {5700, {R::kInvalidateDefinitionPreviews, R::kRenderPreviews, R::kRefreshStage}, {}},
        {6308, {R::kRefreshTimeline}, {R::kRefreshTimeline}},
        {6401, {R::kRenderPreviews, R::kRefreshStage, R::kRebuildPlaybackChain}, {}},
        {7001, {}, {R::kSelectActorOnStage}},
        {7156, {R::kApplyFrameWorkspace}, {}},
        {7400, {}, {R::kRebuildActionsCategory}},
        {12345, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<R> replay = ReplayReactions({c.code});
        EXPECT_EQ(replay, c.replay);
        host.reactions.clear();
        doc->OnChange(nullptr, c.code, nullptr);
        EXPECT_EQ(host.reactions, c.normal);
    }
}

TEST_F(ActiveDocument, SeveralLayoutChangesInOneReplayRenderThePreviewsOnce) {
    std::vector<R> reactions = ReplayReactions({6601, 6603, 6401, 5003, 6605, 6702});
    EXPECT_EQ(std::count(reactions.begin(), reactions.end(), R::kRenderPreviews), 1);
    EXPECT_EQ(std::count(reactions.begin(), reactions.end(), R::kRebuildPlaybackChain), 1);
    const auto previews = std::find(reactions.begin(), reactions.end(), R::kRenderPreviews);
    const auto chain = std::find(reactions.begin(), reactions.end(), R::kRebuildPlaybackChain);
    EXPECT_LT(previews, chain);
}

TEST_F(ActiveDocument, ABackgroundChangeReachesTheStageThroughTheRouterOnlyOnUndo) {
    {
        VQUndoTransaction step(u"Background");
        doc->GetPresentation()->SetBackgroundColor(0x123456FF);
    }
    EXPECT_EQ(host.Count(R::kApplyBackgroundColor), 0);
    doc->OnUndo(-1);
    EXPECT_EQ(host.Count(R::kApplyBackgroundColor), 1);
    EXPECT_NE(doc->GetPresentation()->GetBackgroundColor(), 0x123456FFu);
}

// The stage's and the timeline's sides of the selection link, recorded.
struct RecordingSelectionSides : VQSelectionLink::StageSide, VQSelectionLink::TimelineSide {
    int stageCleared = 0;
    std::function<void()> onStageCleared;
    std::vector<int32_t> deselected;
    std::vector<VQPresentationPointAction*> timelineActions;
    std::vector<int32_t> timelineHighlights;
    void SelectActionFromTimeline(VQPresentationPointAction*) override {}
    void SelectActorFromTimeline(int32_t) override {}
    void DeleteActorFromTimeline(int32_t) override {}
    void ClearSelectionFromDocument() override {
        ++stageCleared;
        if (onStageCleared) onStageCleared();
    }
    void DeselectActorFromDocument(int32_t actorId) override { deselected.push_back(actorId); }
    void SelectActionFromStage(VQPresentationPointAction* action) override { timelineActions.push_back(action); }
    void HighlightActorFromStage(int32_t actorId) override { timelineHighlights.push_back(actorId); }
};

// Undo and redo drop the selection before they replay, and so does a replay that changes
// the scene; hiding or locking an actor drops its own. The router only named these to the
// host, so the stage and the timeline kept a selection of what the step had undone.
TEST_F(ActiveDocument, UndoRedoAndAHiddenOrLockedActorDropTheViewsSelection) {
    RecordingSelectionSides sides;
    doc->GetSelectionLink().AttachStage(&sides);
    doc->GetSelectionLink().AttachTimeline(&sides);
    Edit(u"one", 1);
    int clearedWhileReplaying = -1;
    probe->onReplay = [&] { clearedWhileReplaying = sides.stageCleared; };
    doc->OnUndo(-1);
    EXPECT_EQ(clearedWhileReplaying, 1) << "before the step replays";
    EXPECT_EQ(sides.stageCleared, 1);
    EXPECT_EQ(sides.timelineActions, std::vector<VQPresentationPointAction*>{nullptr});
    EXPECT_EQ(sides.timelineHighlights, std::vector<int32_t>{-1});
    doc->OnRedo(-1);
    EXPECT_EQ(clearedWhileReplaying, 2);
    probe->onReplay = nullptr;
    EXPECT_EQ(sides.stageCleared, 2);
    // A replay that changes the scene's actions drops it too.
    ReplayReactions({5100});
    EXPECT_EQ(sides.stageCleared, 3);

    // Hidden (5015), locked (5016): that actor's selection; master layout (5017): none.
    for (const int code : {5015, 5016, 5017}) doc->OnChange(nullptr, code, reinterpret_cast<void*>(intptr_t(code)));
    EXPECT_EQ(sides.deselected, (std::vector<int32_t>{5015, 5016}));
    doc->GetSelectionLink().DetachStage(&sides);
    doc->GetSelectionLink().DetachTimeline(&sides);
}

// An import and a deactivation (closing, opening another file, applying a theme) drop
// the selection too: before, the stage kept a selected actor and action of a theme the
// import was replacing or of contents about to be emptied.
TEST_F(ActiveDocument, AnImportAndADeactivationDropTheViewsSelection) {
    RecordingSelectionSides sides;
    doc->GetSelectionLink().AttachStage(&sides);
    doc->GetSelectionLink().AttachTimeline(&sides);
    doc->BeginAssetImport();
    EXPECT_EQ(sides.stageCleared, 1);
    EXPECT_EQ(sides.timelineActions, std::vector<VQPresentationPointAction*>{nullptr});
    EXPECT_EQ(sides.timelineHighlights, std::vector<int32_t>{-1});
    doc->EndAssetImport();
    EXPECT_EQ(sides.stageCleared, 1) << "taking the theme back keeps what the author selected since";

    // Dropping the selection may close a step still open (an opacity slider's): it is
    // this document's, so it lands on its stack before the stacks are let go.
    sides.onStageCleared = [&] { Edit(u"slider", 7); };
    doc->Deactivate(true);
    sides.onStageCleared = nullptr;
    EXPECT_EQ(sides.stageCleared, 2);
    doc->Activate(true);
    ASSERT_FALSE(doc->GetUndoNames().empty());
    EXPECT_EQ(doc->GetUndoNames().front(), VQString(u"slider"));

    doc->PreCloseFrame();
    EXPECT_EQ(sides.stageCleared, 3);
    doc->GetSelectionLink().DetachStage(&sides);
    doc->GetSelectionLink().DetachTimeline(&sides);
}

TEST_F(ActiveDocument, UndoAndRedoOfSeveralStepsMoveTheirDescriptions) {
    Edit(u"one", 1);
    Edit(u"two", 2);
    Edit(u"three", 3);
    EXPECT_EQ(doc->GetUndoNames(), (std::vector<VQString>{VQString(u"three"), VQString(u"two"), VQString(u"one")}));
    host.progress.clear();
    doc->OnUndo(3);
    EXPECT_EQ(probe->value, 0);
    EXPECT_EQ(host.progress, (std::vector<int32_t>{0, 50, 100}));
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_EQ(doc->GetRedoNames(), (std::vector<VQString>{VQString(u"one"), VQString(u"two"), VQString(u"three")}));
    doc->OnRedo(2);
    EXPECT_EQ(probe->value, 2);
    EXPECT_EQ(doc->GetRedoNames(), std::vector<VQString>{VQString(u"three")});
    // The button itself undoes one step; with an empty stack it does nothing.
    doc->OnUndo(-1);
    EXPECT_EQ(probe->value, 1);
    doc->OnUndo(-1);
    doc->OnUndo(-1);
    EXPECT_EQ(probe->value, 0);
    EXPECT_FALSE(doc->CanUndo());
}

TEST_F(ActiveDocument, TheModifiedFlagFollowsTheStepOfTheLastSave) {
    const VQString path = Path(folder + "m.vqcs");
    ASSERT_TRUE(doc->DoSave(&path, true));
    struct Step {
        const char* what;
        std::function<void()> act;
        bool modified;
    } steps[] = {
        {"saved", [] {}, false},
        {"edit", [&] { Edit(u"a", 1); }, true},
        {"undo to the save", [&] { doc->OnUndo(-1); }, false},
        {"redo", [&] { doc->OnRedo(-1); }, true},
        {"save", [&] { ASSERT_TRUE(doc->DoSave(&path, true)); }, false},
        // Without the mend undo left the flag as it was: a saved-then-undone document
        // closed without asking.
        {"undo past the save", [&] { doc->OnUndo(-1); }, true},
        {"redo to the save", [&] { doc->OnRedo(-1); }, false},
        {"an empty transaction", [&] { VQUndoTransaction nothing(u"nothing"); }, false},
        {"undo, then a new edit", [&] { doc->OnUndo(-1); Edit(u"b", 2); }, true},
        {"undo the new edit", [&] { doc->OnUndo(-1); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(doc->IsModified(), step.modified);
    }
    host.saveChangesAnswer = VQDocumentHost::Answer::kCancel;
    EXPECT_FALSE(doc->CanCloseFrame());
    EXPECT_EQ(host.saveQuestions, 1);
}

namespace {

class ImportingDoc : public VQAppThemeDoc {
public:
    using VQAppThemeDoc::VQAppThemeDoc;
    bool importing = true;

protected:
    bool IsImporting() const override { return importing; }
};

}  // namespace

TEST(ThemeDocument, ClosingDuringAnImportStillOffersToSave) {
    RecordingHost host;
    ImportingDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetModifiedFlag(true);
    // Yes to leaving the import: without the mend the frame closed without asking.
    host.saveChangesAnswer = VQDocumentHost::Answer::kNo;
    EXPECT_TRUE(doc.CanCloseFrame());
    EXPECT_EQ(host.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringImportingOnClose});
    EXPECT_EQ(host.saveQuestions, 1);
    // A save while importing is refused with its message and writes nothing.
    const std::string folder = TestFolder("doc");
    EXPECT_FALSE(doc.OnSaveDocument(Path(folder + "x.vqcs")));
    EXPECT_EQ(host.messages.back(), VQAppThemeDoc::kStringImportingOnSave);
    EXPECT_FALSE(std::filesystem::exists(folder + "x.vqcs"));
}

TEST(ThemeDocument, AnUploadRefusesTheClose) {
    RecordingHost host;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetUploadBytesTotal(1000);
    EXPECT_FALSE(doc.CanCloseFrame());
    EXPECT_EQ(host.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringUploadingOnClose});
}

TEST(ThemeDocument, DeleteContentsTwiceIsHarmlessAndAnEmptyDocumentUsesTheLimitedKeys) {
    RecordingHost host;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.GetPresentation()->SetOperatingMode(11);
    EXPECT_EQ(doc.GetDefaultAccelerator(), VQDocumentAccelerators::kEditingTable);
    doc.DeleteContents();
    doc.DeleteContents();
    EXPECT_EQ(doc.GetPresentation(), nullptr);
    EXPECT_EQ(doc.GetTheme(), nullptr);
    EXPECT_EQ(doc.GetRenderer(), nullptr);
    EXPECT_EQ(doc.GetDefaultAccelerator(), VQDocumentAccelerators::kLimitedTable);
}

TEST(ThemeDocument, TheSharingIdNamesTheWholeUniqueId) {
    RecordingHost host;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    uint8_t bytes[VQUniqueID::kSize] = {};
    bytes[16] = 7;
    VQUniqueID first;
    first.SetBytes(bytes, int(sizeof bytes));
    doc.GetPresentation()->SetUniqueID(first);
    const VQString one = doc.GetSharingId();
    bytes[3] = 1;  // another machine, the same counter
    VQUniqueID second;
    second.SetBytes(bytes, int(sizeof bytes));
    doc.GetPresentation()->SetUniqueID(second);
    // Without the mend both gave the counter's text alone.
    EXPECT_NE(doc.GetSharingId(), one);
    EXPECT_EQ(one, VQString(u"00000000000000000000000000000000-00000000-00000007"));
}

TEST(ThemeDocument, AFailedSaveAsLeavesTheChosenFileWhole) {
    const std::string folder = TestFolder("doc");
    WriteAll(folder + "other.vqcs", Bytes{1, 2, 3});
    struct SaveAsHost : RecordingHost {
        std::string target;
        bool ChooseSavePath(VQString& path, bool) override {
            path = Path(target);
            return true;
        }
    } host;
    host.target = folder + "other.vqcs";
    ImportingDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    // Without the mend the failed Save As deleted the file the author had chosen.
    EXPECT_FALSE(doc.DoSave(nullptr, true));
    EXPECT_EQ(ReadAll(folder + "other.vqcs"), (Bytes{1, 2, 3}));
    EXPECT_TRUE(doc.GetPathName().IsEmpty());
}

TEST_F(ActiveDocument, UndoingSeveralLayoutChangesOfOneStepRendersThePreviewsOnce) {
    VQCPresentation* p = doc->GetPresentation();
    {
        VQUndoTransaction step(u"Acts");
        VQPresentationLayout* last = p->GetRootLayout();
        for (int i = 0; i < 3; ++i) {
            VQPresentationSection* act = p->AddNewSection();
            act->AddNewPoint();
            last = last->AppendChildForSection(act);
        }
        p->GetRootLayout()->AddNewLayoutToContext(p->GetRootLayout(), p->AddNewSection());
    }
    host.reactions.clear();
    doc->OnUndo(-1);
    EXPECT_EQ(host.Count(R::kRenderPreviews), 1);
    EXPECT_LE(host.Count(R::kRebuildPlaybackChain), 1);
    host.reactions.clear();
    doc->OnRedo(-1);
    EXPECT_EQ(host.Count(R::kRenderPreviews), 1);
    EXPECT_LE(host.Count(R::kRebuildPlaybackChain), 1);
}

namespace {

// Records which assets the router tells the windows to forget the ribbon categories of.
class ForgettingHost : public RecordingHost {
public:
    std::vector<VQChangeObject*> forgotten;
    void React(VQDocumentReaction reaction, VQChangeObject* sender, void* parameter) override {
        RecordingHost::React(reaction, sender, parameter);
        if (reaction == R::kForgetRibbonCategory) forgotten.push_back(sender);
    }
};

// A design element added to the theme's actors, as an analysed actor would be.
VQCAssetDesignElement* AddDesignElement(VQCAssetTheme& theme) {
    VQCAsset* actors = theme.FindChildByName(VQString(u"Actors"));
    if (!actors) return nullptr;
    VQUndoRecordingSuspender quiet;
    auto* element = new VQCAssetDesignElement;
    element->SetRefCounted();
    element->AddRef();
    element->SetName(u"Slide");
    const bool added = actors->AddChild(element);
    element->Release();
    return added ? element : nullptr;
}

}  // namespace

// The ribbon keeps categories for marked assets, which report as they go (7206, and 7401
// for a design element). However the contents go, the reports reach this document's
// router, and the listener list installed before comes back: none when it was this
// document's. Without the mend a close let go of the listeners first and nothing was heard.
TEST(ThemeDocument, TheAssetsGoingAwayAreHeardHoweverTheContentsGo) {
    const std::string folder = TestFolder("doc");
    WriteSampleThemeFile(folder + "first.vqct", 0x40);
    WriteSampleThemeFile(folder + "second.vqct", 0x60);
    struct Case {
        const char* name;
        bool otherActive;
        std::function<void(VQAppThemeDoc&)> letGo;
    } cases[] = {
        {"close", false, [](VQAppThemeDoc& doc) { doc.OnCloseDocument(); }},
        {"close while another is active", true, [](VQAppThemeDoc& doc) { doc.OnCloseDocument(); }},
        {"the frame closes", false, [](VQAppThemeDoc& doc) { doc.PreCloseFrame(); }},
        {"contents deleted", true, [](VQAppThemeDoc& doc) { doc.DeleteContents(); }},
        {"another theme", false,
         [&](VQAppThemeDoc& doc) { EXPECT_TRUE(doc.LoadThemeFile(Path(folder + "second.vqct"), true, true)); }},
    };
    int marker = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgettingHost host, otherHost;
        VQAppThemeDoc doc(host);
        ASSERT_TRUE(doc.LoadThemeFile(Path(folder + "first.vqct"), true, true));
        ASSERT_NE(doc.GetTheme(), nullptr);
        VQCAssetDesignElement* element = AddDesignElement(*doc.GetTheme());
        ASSERT_NE(element, nullptr);
        // The element's action folder stands for an action with a custom category.
        VQCAsset* action = element->GetSequenceActionsFolder();
        ASSERT_NE(action, nullptr);
        element->SetCustomCategoryElement(&marker);
        action->SetRibbonElement(&marker);
        VQAppThemeDoc other(otherHost);
        if (c.otherActive) {
            ASSERT_TRUE(other.OnNewDocument());
        }
        VQLitePtrList* const installed = VQGetGlobalListenerList();
        EXPECT_EQ(installed == &doc.GetUndoHistory().GetListeners(), !c.otherActive);

        c.letGo(doc);
        // The action's 7206, then the element's 7401, each heard once, by this document.
        EXPECT_EQ(host.forgotten, (std::vector<VQChangeObject*>{action, element}));
        EXPECT_TRUE(otherHost.forgotten.empty());
        VQLitePtrList* const expected = c.otherActive ? installed
                                        : doc.GetTheme() ? &doc.GetUndoHistory().GetListeners()
                                                         : nullptr;
        EXPECT_EQ(VQGetGlobalListenerList(), expected);
    }
}

namespace {

// The shared show of four acts in a document whose host shows a stage: Opening's scenes
// O1 to O3 first, its child act Middle (M1, M2) after them. An act's own point (no name)
// comes before its scenes: O1 is the act's second point, so "2 O1".
struct StatusPanesDocument : ::testing::Test {
    RecordingHost host;
    std::unique_ptr<VQAppThemeDoc> doc;
    VQCPresentation* p = nullptr;
    void SetUp() override {
        host.stageEditor = true;
        doc = std::make_unique<VQAppThemeDoc>(host);
        VQDocumentContents contents;
        contents.theme = NewSampleTheme(0x40, 2, 5);
        contents.library = VQNewHeld<VQCAssetPresentation>();
        contents.presentation = NewStudioShow();
        doc->TakeContents(contents);
        p = doc->GetPresentation();
        ASSERT_NE(p, nullptr);
    }
    VQPresentationLayout* ActLayout(const char16_t* name) const {
        for (VQPresentationLayout* layout = p->GetRootLayout(); layout; layout = layout->GetChildLayout())
            if (layout->GetSection() && layout->GetSection()->GetName() == VQString(name)) return layout;
        return nullptr;
    }
    // The panes as the host last heard them: "number name | act".
    std::string Panes() const {
        if (host.sceneTexts.empty() || host.actTexts.empty()) return "(not told)";
        return std::to_string(host.sceneTexts.back().first) + " " + host.sceneTexts.back().second.ToUtf8() + " | " +
               host.actTexts.back().ToUtf8();
    }
    void GoTo(const char16_t* act, int scene) {
        VQPresentationLayout* layout = ActLayout(act);
        ASSERT_NE(layout, nullptr);
        VQUndoTransaction step(u"Change Scene");
        p->SetCurrentPoint(layout, layout->GetSection()->GetPointAt(scene));
    }
};

}  // namespace

TEST_F(StatusPanesDocument, ThePanesFollowTheCurrentSceneAndActThroughChangesAndUndo) {
    // Taking the show in shows where it stands: the first act's own point.
    EXPECT_EQ(Panes(), "1  | Opening");
    ASSERT_NO_FATAL_FAILURE(GoTo(u"Opening", 2));
    EXPECT_EQ(Panes(), "4 O3 | Opening");
    EXPECT_EQ(host.Count(R::kResetZoom), 1);
    // Another act: both panes.
    ASSERT_NO_FATAL_FAILURE(GoTo(u"Middle", 1));
    EXPECT_EQ(Panes(), "3 M2 | Middle");
    EXPECT_EQ(host.Count(R::kResetZoom), 2);
    // Undo goes back through both, and redo forward again.
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(Panes(), "4 O3 | Opening");
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(Panes(), "1  | Opening");
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(Panes(), "4 O3 | Opening");
}

TEST_F(StatusPanesDocument, RenamingTheCurrentSceneOrActShowsAndUndoingTakesItBack) {
    ASSERT_NO_FATAL_FAILURE(GoTo(u"Opening", 1));
    EXPECT_EQ(Panes(), "3 O2 | Opening");
    VQPresentationPoint* scene = p->GetCurrentPoint();
    ASSERT_NE(scene, nullptr);
    auto rename = [](VQNamedUndoObject* object, const char16_t* name) {
        ASSERT_NE(object, nullptr);
        VQUndoTransaction step(u"Change Name");
        object->SetName(name);
    };
    rename(scene, u"Welcome");
    EXPECT_EQ(Panes(), "3 Welcome | Opening");
    // A scene without a name shows its number (the frame writes "Scene: 3").
    rename(scene, u"");
    EXPECT_EQ(Panes(), "3  | Opening");
    rename(ActLayout(u"Opening")->GetSection(), u"Start");
    EXPECT_EQ(Panes(), "3  | Start");
    // Another act renamed leaves the pane with the current act's name.
    rename(ActLayout(u"Middle")->GetSection(), u"Centre");
    EXPECT_EQ(Panes(), "3  | Start");
    ASSERT_TRUE(VQUndoLastTransaction());
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(Panes(), "3  | Opening");
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(Panes(), "3 Welcome | Opening");
}

TEST_F(StatusPanesDocument, WithoutAPresentationBothPanesAreEmpty) {
    doc->DeleteContents();
    doc->UpdateStatusPanes();
    ASSERT_FALSE(host.sceneTexts.empty());
    EXPECT_EQ(host.sceneTexts.back().first, 0u);
    EXPECT_TRUE(host.sceneTexts.back().second.IsEmpty());
    EXPECT_EQ(Panes(), "0  | ");
}

/*
 * Drives the stage editor with mouse presses, keys, command ids and ribbon values, then checks the
 * drawn stage, the undo steps and the stored presentation. SampleStage opens a private copy of the
 * sample theme, and its Stored() turns the presentation into bytes that can be compared. Many
 * tests take those bytes before an edit and expect them again after undoing it. Model changes are
 * followed by RefreshStage before clips are looked up. Two derived fixtures start with a transform
 * or a sound selected, and the probe host records what the editor tells the ribbon and the
 * timeline.
 */
#include "studio/document/stage/VQStageEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>

#include "document_test_support.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQNamedUndoObjectList.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/stage/VQPresentationCommands.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/stage/VQStageStrings.h"
#include "studio/document/timeline/VQTimeline.h"

namespace {

using namespace doc_test;
using Editor = VQStageEditor;

// The state bits a scene's run leaves on its actions. Stored() clears them while it saves and puts
// them back afterwards.
constexpr uint32_t kRunMarks = VQPresentationPointAction::kStateFinished | VQPresentationPointAction::kStateStarted |
                               VQPresentationPointAction::kStateWaiting;

// The maps of actors are stored in the order of their hash buckets, which an undo that
// enters removed keys again may change without changing what they hold: entered again
// in key order they store alike.
void PutInKeyOrder(VQUndoMapDWORDToDWORD& map) {
    // The content is collected first, in a container sorted by key, because the map is emptied
    // before it is filled again.
    std::map<uint32_t, uint32_t> content;
    uint32_t key = 0, value = 0;
    for (VQPosition pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, key, value);
        content[key] = value;
    }
    // Keeps the rewriting out of the undo record. Without it, taking the stored form would itself
    // count as an edit and upset the step counts.
    VQUndoRecordingSuspender quiet;
    map.RemoveAll();
    for (const auto& [k, v] : content) map.SetAt(k, v);
}

// Where two stored forms part, for a readable failure.
std::string FirstDifference(const Bytes& a, const Bytes& b) {
    // Stops at the first differing byte or at the end of the shorter input. For {1, 2} and {1, 2,
    // 3} the text is "sizes 2 and 3, first difference at 2".
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return "equal";
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}
// Compares the short description and not the vectors, so a failure prints sizes and an offset
// instead of two whole documents.
#define EXPECT_SAME_BYTES(a, b) EXPECT_EQ(FirstDifference(a, b), "equal")

// Records what the editor tells its host. Notices and categories keep their order, while texts and
// values keep just the latest entry for each control.
class ProbeStageHost : public VQStageHost {
public:
    std::vector<uint32_t> notices;
    // Differs from -1, which the tests take as "no actor", so a host that was never called can be
    // told from one told of no actor.
    int32_t highlighted = -2;
    void ShowOneTimeNotice(uint32_t id, uint32_t, const VQString&) override { notices.push_back(id); }
    void HighlightTimelineActor(int32_t actorId) override { highlighted = actorId; }
    int beeps = 0;
    std::map<uint32_t, VQString> texts;
    // Looking up a control that was never set gives 0, so an expected value other than 0 also
    // proves that the editor sent one.
    std::map<uint32_t, int32_t> values;
    void Beep() override { ++beeps; }
    void SetControlText(uint32_t id, const VQString& text) override { texts[id] = text; }
    void SetControlValue(uint32_t id, int32_t value) override { values[id] = value; }
    // The ribbon's contextual categories shown and hidden, in order.
    std::vector<std::pair<int32_t, bool>> categories;
    void ShowContextCategory(int32_t id, bool show) override { categories.emplace_back(id, show); }
};

// The sample presentation (three scenes, one actor each and a sound on the first) in a
// document, in the presentation-editing mode, with the stage drawn.
struct SampleStage : ::testing::Test {
    // Both hosts are declared before the document and the editor that are given them, so they are
    // destroyed after them.
    RecordingHost documentHost;
    ProbeStageHost stageHost;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageEditor> editor;

    void SetUp() override {
        // A copy of its own: the test programs' shards run side by side, and a theme file
        // is opened for this document alone.
        const std::string folder = TestFolder("stage");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(doc->LoadThemeFile(Path(folder + "sample.vqct"), true, true));
        ASSERT_NE(doc->GetRenderer(), nullptr);
        // The mode is set before the editor exists, so each test starts in a mode where the mouse
        // and keys edit.
        ASSERT_TRUE(Presentation()->SetOperatingMode(VQCPresentation::kModePresentation));
        editor = std::make_unique<VQStageEditor>(*doc, stageHost);
        editor->RefreshStage(false);
    }
    void TearDown() override {
        // The editor goes first because it was built on the document.
        editor.reset();
        doc.reset();
    }
    VQCPresentation* Presentation() const { return doc->GetPresentation(); }
    VQPresentationRenderer* Renderer() const { return doc->GetRenderer(); }
    // The stored form of the presentation as the stage shows it, without the scene
    // previews and act strips (pictures the stored form caches, made again after every
    // change and differing with the moment the stage was drawn) and the next new id.
    Bytes Stored() const {
        VQCPresentation* p = Presentation();
        editor->RefreshStage(false);
        p->InvalidateActorPreviews(-1, true);
        for (VQUndoObject* section : *p->GetSections()) static_cast<VQPresentationSection*>(section)->FreeStrips();
        p->RebuildLayoutPreviews(false);
        // The reordering is not undone afterwards; it changes the order in which the entries are
        // stored and not what the maps hold.
        PutInKeyOrder(*p->GetActorDepths());
        PutInKeyOrder(*p->GetActorFlags());
        // New ids are never taken back (an undone action's id is not given out again), and
        // the marks of a scene's run stay on its actions until it runs again.
        const uint32_t nextId = p->GetNextID();
        // Zero only while saving. The real number is put back below, as the next edit must still
        // get an id not used before.
        p->SetNextID(0);
        // Each action with the flags it had. The pointers stay good because nothing is edited
        // between clearing the marks and restoring them.
        std::vector<std::pair<VQPresentationPointAction*, uint32_t>> marks;
        for (VQUndoObject* element : *p->GetLayouts()) {
            auto* act = static_cast<VQPresentationLayout*>(element);
            for (int i = 0; i < act->GetPointCount(); ++i) {
                for (VQUndoObject* a : *act->GetPointByIndex(i)->GetActions()) {
                    auto* action = static_cast<VQPresentationPointAction*>(a);
                    marks.emplace_back(action, action->GetStateFlags());
                    action->SetStateFlags(action->GetStateFlags() & ~kRunMarks);
                }
            }
        }
        Bytes stored = pres_test::SaveDocument(*p);
        // Restored in full, so that taking the stored form in the middle of a test leaves the
        // actions' states as they were.
        for (const auto& [action, flags] : marks) action->SetStateFlags(flags);
        p->SetNextID(nextId);
        return stored;
    }
    int UndoCount() const { return int(doc->GetUndoNames().size()); }
    // The undo steps' descriptions, newest first.
    VQString NewestUndoName() const {
        const std::vector<VQString> names = doc->GetUndoNames();
        // Without any step the name is empty, so a test that expects a name fails with a message
        // instead of reading the front of an empty list.
        return names.empty() ? VQString() : names.front();
    }
    // The stage's actor clip of the current scene (the one "VQA<n>" clip).
    VQPlayerDisplayObject* SceneActor() const {
        for (auto* e = Renderer()->GetPresentationClip()->GetChildren().GetHead(); e; e = e->next) {
            VQString path;
            e->instance->GetPath(path);
            // The clip of a sound has ".VQSA" in its path, which does not contain ".VQA", so it is
            // passed over here.
            if (path.Find(u".VQA") >= 0) return e->instance;
        }
        return nullptr;
    }
    VQPoint ViewOf(VQPoint stageTwips) const { return Renderer()->StageToView(stageTwips); }
    VQPoint ViewCentreOf(VQPlayerDisplayObject* object) const {
        // The bounds are brought up to date before the rectangle is read, since an edit may have
        // moved the object.
        object->EnsureBounds();
        const VQRect r = object->GetGlobalRect();
        return ViewOf(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    // Cuts the handle's position to whole pixels, as a mouse position would be. The index counts
    // the points in the editor's list, not the numbers HitTestHandles returns: point 5 tests as 4.
    VQPoint Handle(int index) const {
        const VQStagePoint p = editor->GetViewHandlePoints()[size_t(index)];
        return VQPoint(int32_t(p.x), int32_t(p.y));
    }
    // Presses, moves in equal steps and releases, with the modifier keys held throughout. The last
    // move lands exactly on the target.
    void Drag(VQPoint from, VQPoint to, uint32_t keys = 0, int steps = 4) {
        editor->OnLButtonDown(Editor::kKeyLeftButton | keys, from);
        for (int i = 1; i <= steps; ++i) {
            // Multiplied before dividing, because i / steps alone would be 0 in whole numbers
            // until the last step. A distance of 40 in four steps gives 10, 20, 30 and 40.
            const VQPoint p(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
            editor->OnMouseMove(Editor::kKeyLeftButton | keys, p);
        }
        editor->OnLButtonUp(keys, to);
    }
    void Undo() {
        doc->OnUndo(-1);
        editor->RefreshStage(false);
        // The handle points are mapped again so that a following Handle() gives positions that fit
        // the undone state.
        editor->MapHandlePoints();
    }
    void Redo() {
        doc->OnRedo(-1);
        editor->RefreshStage(false);
    }
};

// One click has to set the path, the actor and the action together, and the action chosen is the
// one that adds the actor, since this is the scene that adds it.
TEST_F(SampleStage, AClickOnAnActorSelectsItAndItsPlacement) {
    const Bytes before = Stored();
    VQPlayerDisplayObject* actor = SceneActor();
    ASSERT_NE(actor, nullptr);
    VQString path;
    actor->GetPath(path);

    const VQPoint centre = ViewCentreOf(actor);
    editor->OnLButtonDown(Editor::kKeyLeftButton, centre);
    editor->OnLButtonUp(0, centre);

    EXPECT_EQ(editor->GetSelectedPath(), path);
    EXPECT_EQ(editor->GetSelectedActor(), actor);
    ASSERT_NE(editor->GetSelectedAction(), nullptr);
    EXPECT_EQ(editor->GetSelectedAction()->GetActionName(), VQString(u"VQAddActor"));
    EXPECT_TRUE(editor->HasState(Editor::kTransformEditing | Editor::kInitialPlacementEditing));
    // The timeline is told of the same actor that the stage has selected.
    EXPECT_EQ(stageHost.highlighted, editor->GetSelectedActorId());
    const VQStageOverlay overlay = editor->GetOverlay();
    EXPECT_EQ(overlay.style, VQStageOverlay::kInitialPlacement);
    EXPECT_TRUE(overlay.handles);
    // A click is no edit.
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_SAME_BYTES(Stored(), before);
    EXPECT_FALSE(editor->IsMouseCaptured());
}

TEST_F(SampleStage, AClickBesideEveryActorClearsTheSelection) {
    const VQPoint centre = ViewCentreOf(SceneActor());
    editor->OnLButtonDown(Editor::kKeyLeftButton, centre);
    editor->OnLButtonUp(0, centre);
    ASSERT_FALSE(editor->GetSelectedPath().IsEmpty());
    // The actor leaves a margin at the bottom of the stage.
    const VQPoint below = ViewOf(VQPoint(8000, 11800));
    // Checked before the press, so that a sample whose actor reached this spot would fail here and
    // not look like a fault of the selection. The point lies 200 twips above the bottom of a stage
    // 12,000 high.
    ASSERT_EQ(editor->FindActorAt(below, true), nullptr);
    editor->OnLButtonDown(Editor::kKeyLeftButton, below);
    editor->OnLButtonUp(0, below);
    EXPECT_TRUE(editor->GetSelectedPath().IsEmpty());
    EXPECT_EQ(editor->GetSelectedAction(), nullptr);
    EXPECT_FALSE(editor->HasState(Editor::kTransformEditing));
    EXPECT_EQ(editor->GetOverlay().style, VQStageOverlay::kNone);
}

// A context press selects as a click does: on the actor it selects and offers the selection's
// menu, beside it it clears the selection and offers the clipboard's. In the act map there is no
// menu.
TEST_F(SampleStage, TheContextMenuFollowsWhatThePressIsOn) {
    const VQPoint centre = ViewCentreOf(SceneActor());
    EXPECT_EQ(editor->OnContextMenu(centre), Editor::kMenuSelection);
    EXPECT_FALSE(editor->GetSelectedPath().IsEmpty());
    EXPECT_EQ(editor->OnContextMenu(ViewOf(VQPoint(8000, 11800))), Editor::kMenuClipboard);
    EXPECT_TRUE(editor->GetSelectedPath().IsEmpty());
    editor->EnterActMap();
    EXPECT_EQ(editor->OnContextMenu(centre), Editor::kNoMenu);
}

TEST_F(SampleStage, ADragMovesTheActorAsOneUndoStep) {
    const Bytes before = Stored();
    VQPlayerDisplayObject* actor = SceneActor();
    // The position is in pixels, while ViewToStage gives twips, 20 to the pixel, hence the
    // division by 20 below.
    const double x0 = actor->GetX(), y0 = actor->GetY();
    const VQPoint centre = ViewCentreOf(actor);
    const VQPoint to(centre.x + 40, centre.y + 20);
    Drag(centre, to);

    // Fetched again from the editor, so the check does not lean on a clip pointer taken before the
    // edit.
    actor = editor->GetSelectedActor();
    ASSERT_NE(actor, nullptr);
    // Both ends are converted and then subtracted, which cancels any offset between view and stage
    // and leaves the distance alone.
    const VQPoint moved = Renderer()->ViewToStage(to), start = Renderer()->ViewToStage(centre);
    EXPECT_NEAR(actor->GetX() - x0, (moved.x - start.x) / 20.0, 1.0);
    EXPECT_NEAR(actor->GetY() - y0, (moved.y - start.y) / 20.0, 1.0);
    const Bytes after = Stored();
    EXPECT_NE(after, before);
    ASSERT_EQ(UndoCount(), 1);
    // "Transform Actor: " is 17 characters long; the actor's name after it is not compared.
    EXPECT_EQ(NewestUndoName().Left(17), VQString(u"Transform Actor: "));

    Undo();
    EXPECT_SAME_BYTES(Stored(), before);
    EXPECT_DOUBLE_EQ(SceneActor()->GetX(), x0);
    Redo();
    // Redo must give the edited form back exactly, not merely something other than the start.
    EXPECT_SAME_BYTES(Stored(), after);
}

// A busy program can be told of fewer pointer moves than were made: the drag still ends
// where the button came up, not at the last move it was told of.
TEST_F(SampleStage, ADragEndsWhereTheButtonComesUpPastTheLastReportedMove) {
    VQPlayerDisplayObject* actor = SceneActor();
    const double x0 = actor->GetX(), y0 = actor->GetY();
    const VQPoint centre = ViewCentreOf(actor);
    const VQPoint to(centre.x + 40, centre.y + 30);
    editor->OnLButtonDown(Editor::kKeyLeftButton, centre);
    // The one move reported stops halfway, at 20 of 40 and 15 of 30 pixels. The other half can
    // come only from the position given with the release.
    editor->OnMouseMove(Editor::kKeyLeftButton, VQPoint(centre.x + 20, centre.y + 15));
    editor->OnLButtonUp(0, to);

    actor = editor->GetSelectedActor();
    ASSERT_NE(actor, nullptr);
    const VQPoint moved = Renderer()->ViewToStage(to), start = Renderer()->ViewToStage(centre);
    EXPECT_NEAR(actor->GetX() - x0, (moved.x - start.x) / 20.0, 1.0);
    EXPECT_NEAR(actor->GetY() - y0, (moved.y - start.y) / 20.0, 1.0);
    // Taking in the last stretch on release must not add a step of its own.
    EXPECT_EQ(UndoCount(), 1);
}

TEST_F(SampleStage, AHandleDragWaitsForSixPixels) {
    const VQPoint centre = ViewCentreOf(SceneActor());
    const Bytes before = Stored();
    // Five pixels on both axes is about 7 along the diagonal and still no drag, so the threshold
    // is measured on each axis, not along the line.
    Drag(centre, VQPoint(centre.x + 5, centre.y - 5));
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_SAME_BYTES(Stored(), before);
    // Six pixels on a single axis is enough, so the limit itself counts as a drag.
    Drag(centre, VQPoint(centre.x + 6, centre.y));
    EXPECT_EQ(UndoCount(), 1);
}

TEST_F(SampleStage, TheRightHandleWidensTheActorKeepingItsLeftEdge) {
    VQPlayerDisplayObject* actor = SceneActor();
    const VQPoint centre = ViewCentreOf(actor);
    editor->OnLButtonDown(Editor::kKeyLeftButton, centre);
    editor->OnLButtonUp(0, centre);
    actor->EnsureBounds();
    const VQRect start = actor->GetGlobalRect();
    // Point 5 of the list is the one in the middle of the right edge; the hit test gives the same
    // place the number 4.
    const VQPoint right = Handle(5);
    ASSERT_EQ(editor->HitTestHandles(right), 4);
    const VQPoint to(right.x + 30, right.y);
    Drag(right, to);

    actor = editor->GetSelectedActor();
    actor->EnsureBounds();
    const VQRect now = actor->GetGlobalRect();
    // Measured over 100 pixels to lose less to rounding, so despite its name it holds the twips of
    // 100 pixels. The uses below divide by 100.
    const int32_t twipsPerPixel = Renderer()->ViewToStage(VQPoint(100, 0)).x - Renderer()->ViewToStage(VQPoint(0, 0)).x;
    // Allows two pixels and 40 twips, because the handle's position was cut to whole pixels before
    // the drag began.
    EXPECT_NEAR(now.left, start.left, 2 * twipsPerPixel / 100 + 40);
    EXPECT_NEAR(now.right - start.right, 30 * twipsPerPixel / 100, 60);
    EXPECT_NEAR(now.bottom - now.top, start.bottom - start.top, 40);
    EXPECT_EQ(UndoCount(), 1);
}

TEST_F(SampleStage, ARotationWithCtrlSnapsToFiveDegrees) {
    VQPlayerDisplayObject* actor = SceneActor();
    const VQPoint centre = ViewCentreOf(actor);
    editor->OnLButtonDown(Editor::kKeyLeftButton, centre);
    editor->OnLButtonUp(0, centre);
    // Pressed in the rotate zone of the right-bottom corner, turned by 31 degrees about
    // the actor's centre.
    const VQPoint corner = Handle(6);
    // Four pixels right of and above the corner, off the handle itself, where the hit test answers
    // 10 for rotating.
    const VQPoint press(corner.x + 4, corner.y - 4);
    ASSERT_EQ(editor->HitTestHandles(press), 10);
    // The press point is turned about the centre by hand, so the pointer's angle changes by 31
    // degrees whatever the size of the actor.
    const double a = 31 * M_PI / 180, ux = press.x - centre.x, uy = press.y - centre.y;
    const VQPoint turned(centre.x + int32_t(std::lround(ux * std::cos(a) - uy * std::sin(a))),
                         centre.y + int32_t(std::lround(ux * std::sin(a) + uy * std::cos(a))));
    const Bytes before = Stored();
    // A single move carries the whole turn, with Ctrl held from the press to the release.
    Drag(press, turned, Editor::kKeyControl, 1);
    actor = editor->GetSelectedActor();
    const VQRenderMatrix& m = actor->GetMatrix();
    // The angle is read back from the matrix. Of the multiples of five, 30 is the nearest to the
    // 31 degrees that were turned.
    EXPECT_NEAR(std::atan2(double(m.b), double(m.a)) * 180 / M_PI, 30, 0.01);
    // The centre of the actor stays where it was.
    EXPECT_NEAR(ViewCentreOf(actor).x, centre.x, 2);
    EXPECT_NEAR(ViewCentreOf(actor).y, centre.y, 2);
    Undo();
    EXPECT_SAME_BYTES(Stored(), before);
}

TEST_F(SampleStage, DeleteRemovesOnlyAfterTheAddingSceneAndShiftDeleteDeletes) {
    const VQPoint centre = ViewCentreOf(SceneActor());
    editor->OnLButtonDown(Editor::kKeyLeftButton, centre);
    editor->OnLButtonUp(0, centre);
    const int32_t id = editor->GetSelectedActorId();
    ASSERT_NE(id, -1);
    const Bytes before = Stored();

    // The actor is added on this scene: a remove action cannot go here.
    editor->OnKeyDown(Editor::kVirtualKeyDelete, 0, 0);
    // Exactly one notice and no undo step: the plain key is refused here and must leave the actor
    // alone.
    EXPECT_EQ(stageHost.notices, std::vector<uint32_t>{VQStageText::kNoticeRemoveOnAddScene});
    EXPECT_EQ(UndoCount(), 0);

    // With Shift the key deletes the actor from the presentation instead of adding a remove
    // action, so the adding scene is no obstacle.
    editor->OnKeyDown(Editor::kVirtualKeyDelete, 0, Editor::kKeyShift);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(NewestUndoName().Left(14), VQString(u"Delete Actor: "));
    // No action of this actor is left, so what went is more than its clip on the stage.
    EXPECT_EQ(Presentation()->FindActorFirstAction(id, false), nullptr);
    EXPECT_TRUE(editor->GetSelectedPath().IsEmpty());
    EXPECT_EQ(SceneActor(), nullptr);
    Undo();
    EXPECT_SAME_BYTES(Stored(), before);
    EXPECT_NE(SceneActor(), nullptr);
}

// The sample presentation a theme designer works on (mode 1) is edited on the stage with
// the mouse and the keys as a presentation is (mode 11); the other modes edit nothing.
TEST_F(SampleStage, TheSamplePresentationModeEditsWithTheMouseAndKeysToo) {
    using P = VQCPresentation;
    // Taken once for all four modes; each round ends by undoing its edits, which brings the actor
    // back under this point.
    const VQPoint centre = ViewCentreOf(SceneActor());
    const struct {
        int32_t mode;
        bool edits;
    } cases[] = {{P::kModeSamplePresentation, true},
                 {P::kModePresentation, true},
                 {P::kModeAssetManagement, false},
                 {P::kModePresentationMediaAssets, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Presentation()->SetOperatingMode(c.mode));
        editor->RefreshStage(false);
        // Counted after the mode is set, so that the differences below come from the drag and the
        // key alone.
        const int steps = UndoCount();
        Drag(centre, VQPoint(centre.x + 40, centre.y + 20));
        EXPECT_EQ(UndoCount(), steps + (c.edits ? 1 : 0)) << c.mode;
        editor->OnKeyDown(Editor::kVirtualKeyDelete, 0, Editor::kKeyShift);
        // The drag and the deletion are one step each, which makes 2 in an editing mode and 0 in
        // the others.
        EXPECT_EQ(UndoCount(), steps + (c.edits ? 2 : 0)) << c.mode;
        if (c.edits) {
            EXPECT_EQ(SceneActor(), nullptr) << c.mode;
        }
        while (UndoCount() > steps) Undo();
        // Clears the selection, so that the next mode does not start with an actor already
        // selected.
        editor->SelectDisplayObject(nullptr, false, true, true);
    }
}

TEST_F(SampleStage, RemoveSelectionOnALaterSceneAddsARemoveAction) {
    // A new scene after the first keeps the first scene's actor on the stage.
    editor->InsertSceneAfter(Presentation()->GetCurrentPoint());
    // The insertion also moves to the new scene, which comes second and so has index 1.
    ASSERT_EQ(Presentation()->GetCurrentPointIndex(), 1);
    const Bytes before = Stored();
    // Not 0, because inserting the scene was a step itself.
    const int steps = UndoCount();
    VQPlayerDisplayObject* actor = SceneActor();
    ASSERT_NE(actor, nullptr);
    editor->SelectDisplayObject(actor, true, false, true);
    const int32_t id = editor->GetSelectedActorId();
    ASSERT_NE(id, -1);
    // The same key that was refused on the adding scene works here, as the actor was added on an
    // earlier one.
    editor->OnKeyDown(Editor::kVirtualKeyDelete, 0, 0);
    EXPECT_TRUE(stageHost.notices.empty());
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(NewestUndoName().Left(14), VQString(u"Remove Actor: "));
    // The actor stays in the presentation and gains an action that takes it off from this scene
    // on.
    EXPECT_NE(Presentation()->FindActorAction(id, u"VQRemoveActor", true), nullptr);
    EXPECT_EQ(SceneActor(), nullptr);
    Undo();
    EXPECT_SAME_BYTES(Stored(), before);
}

TEST_F(SampleStage, PlaybackAndNavigationCommandStates) {
    struct Expect {
        uint32_t id;
        bool enabled;
        bool checked;
    };
    // Checks the enabled and the checked state of each listed command; the name of the place goes
    // into the message, since the same ids come back in several tables.
    auto check = [&](const char* where, std::initializer_list<Expect> table) {
        for (const Expect& e : table) {
            EXPECT_EQ(editor->IsCommandEnabled(e.id), e.enabled) << where << " " << e.id;
            EXPECT_EQ(editor->IsCommandChecked(e.id), e.checked) << where << " " << e.id;
        }
    };
    // On the first scene 33642 and 33285, which go back, are off, while 33284 and 33643, which go
    // forward, are on. The command that deletes the scene, 33241, is off here and on from the
    // second scene.
    check("first scene", {{33282, true, false}, {33283, true, false}, {33288, false, false}, {33276, true, false},
                          {33227, true, false}, {33228, false, false}, {33642, false, false}, {33285, false, false},
                          {33284, true, false}, {33643, true, false}, {33316, true, false}, {33217, true, false},
                          {33241, false, false}});
    ASSERT_TRUE(editor->RunCommand(33284));
    check("second scene", {{33642, true, false}, {33285, true, false}, {33284, true, false}, {33643, true, false},
                           {33241, true, false}});
    ASSERT_TRUE(editor->RunCommand(33643));
    check("last scene", {{33642, true, false}, {33284, false, false}, {33643, false, false}});
    // Running a disabled command is refused with false and does not wrap round to the first scene.
    EXPECT_FALSE(editor->RunCommand(33284));

    ASSERT_TRUE(editor->RunCommand(33316));
    check("muted", {{33316, true, true}});
    // Run a second time to switch the sound on again, so that the mark does not carry over into
    // the later checks.
    ASSERT_TRUE(editor->RunCommand(33316));

    ASSERT_TRUE(editor->RunCommand(33283));
    EXPECT_TRUE(editor->IsPresentationPlaying());
    // While the show plays, 33288 and 33228 become available and 33276, 33227 and 33241 go off.
    // After the stop the first two are off again.
    check("playing", {{33282, true, true}, {33283, true, true}, {33288, true, false}, {33276, false, false},
                      {33227, false, false}, {33228, true, false}, {33241, false, false}});
    // The play button is a toggle: pressed again it stops the show.
    ASSERT_TRUE(editor->RunCommand(33283));
    EXPECT_FALSE(editor->IsPresentationPlaying());
    check("stopped", {{33288, false, false}, {33228, false, false}, {33227, true, false}});

    editor->EnterActMap();
    // The act map and the scene view are told apart by the marks on 33644 and 33390: one of the
    // two is checked here, the other after leaving.
    check("act map", {{33282, false, false}, {33283, false, false}, {33276, false, false}, {33644, true, true},
                      {33390, true, false}});
    editor->LeaveActMap();
    check("scenes", {{33644, true, false}, {33390, true, true}});
}

TEST_F(SampleStage, NavigationIsUndoableAndClearsTheSelection) {
    const VQPoint centre = ViewCentreOf(SceneActor());
    editor->OnLButtonDown(Editor::kKeyLeftButton, centre);
    editor->OnLButtonUp(0, centre);
    // Set away from 100, so that the return to 100 on moving to another scene can be seen.
    editor->SetZoom(200);
    editor->OnGoToNextScene();
    EXPECT_EQ(Presentation()->GetCurrentPointIndex(), 1);
    EXPECT_TRUE(editor->GetSelectedPath().IsEmpty());
    EXPECT_EQ(editor->GetZoom(), 100);
    EXPECT_EQ(NewestUndoName(), VQString(u"Go to Next Scene"));
    Undo();
    EXPECT_EQ(Presentation()->GetCurrentPointIndex(), 0);
    // Nothing to move to: no step.
    const int steps = UndoCount();
    // The undo above went back to the first scene, and no scene lies before it.
    editor->OnGoToPreviousScene();
    EXPECT_EQ(UndoCount(), steps);
}

// Regression: "Delete Point" was enabled and did nothing.
TEST_F(SampleStage, DeletePointDeletesTheCurrentScene) {
    VQPresentationLayout* act = Presentation()->GetCurrentLayout();
    const int scenes = act->GetPointCount();
    editor->OnGoToNextScene();
    // Kept only to be compared with the new current scene; it is not followed after the deletion.
    VQPresentationPoint* second = Presentation()->GetCurrentPoint();
    // Taken after the move to the second scene, so undoing the deletion alone has to bring it
    // back.
    const Bytes before = Stored();
    ASSERT_TRUE(editor->IsCommandEnabled(33241));
    ASSERT_TRUE(editor->RunCommand(33241));
    EXPECT_EQ(act->GetPointCount(), scenes - 1);
    EXPECT_NE(Presentation()->GetCurrentPoint(), second);
    EXPECT_EQ(NewestUndoName(), VQString(u"Delete Scene"));
    Undo();
    EXPECT_EQ(act->GetPointCount(), scenes);
    EXPECT_SAME_BYTES(Stored(), before);
}

TEST_F(SampleStage, AddSceneAppendsAndShowsTheNewScene) {
    VQPresentationLayout* act = Presentation()->GetCurrentLayout();
    const int scenes = act->GetPointCount();
    const Bytes before = Stored();
    ASSERT_TRUE(editor->RunCommand(33217));
    EXPECT_EQ(act->GetPointCount(), scenes + 1);
    // Indexes start at 0, so the old count is the index of the appended scene: after three scenes
    // the new one is at 3.
    EXPECT_EQ(Presentation()->GetCurrentPointIndex(), scenes);
    EXPECT_EQ(NewestUndoName(), VQString(u"Add Scene"));
    Undo();
    EXPECT_EQ(act->GetPointCount(), scenes);
    EXPECT_SAME_BYTES(Stored(), before);
}

TEST_F(SampleStage, ZoomShowsTheCentreOfTheStage) {
    editor->SetZoom(200);
    // The middle of the stage stays in the middle of the view.
    const VQPoint middle = Renderer()->StageToView(VQPoint(8000, 6000));
    editor->SetZoom(100);
    EXPECT_EQ(Renderer()->StageToView(VQPoint(8000, 6000)), middle);
    editor->SetZoom(50);
    EXPECT_EQ(Renderer()->StageToView(VQPoint(8000, 6000)), middle);
    editor->SetZoom(0);
    // A zoom of 0 is ignored, so the last valid value stays.
    EXPECT_EQ(editor->GetZoom(), 50);
}

// Random edits and their undos: the model stays usable and undoing everything gives the
// stored form back. STAGE_RANDOM_STEPS sets the number of edits (60 by default, a few
// seconds under the sanitizers; 1,000 take about a minute and a half).
TEST_F(SampleStage, RandomEditsUndoBackToTheStart) {
    int steps = 60;
    // Text that is no number reads as 0 and is raised to 1, so at least one edit is made.
    if (const char* env = std::getenv("STAGE_RANDOM_STEPS")) steps = std::max(1, std::atoi(env));
    // A fixed seed repeats the same run, so the step number printed on a failure can be reached
    // again.
    std::mt19937 random(20261217);
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const Bytes start = Stored();
    // The view position of the stage's far corner. The points drawn below go up to and including
    // it, so the edges are tried as well.
    const VQPoint size = Renderer()->StageToView(VQPoint(16000, 12000));
    auto anywhere = [&] { return VQPoint(pick(size.x + 1), pick(size.y + 1)); };
    for (int i = 0; i < steps; ++i) {
        // Twelve equally likely draws. Selecting and moving have two each, and the default case is
        // reached only by 11, so about one round in twelve is an undo.
        switch (pick(12)) {
            case 0: case 1: {  // select
                const VQPoint p = anywhere();
                editor->OnLButtonDown(Editor::kKeyLeftButton, p);
                editor->OnLButtonUp(0, p);
                break;
            }
            case 2: case 3: {  // move
                const VQPoint p = anywhere();
                // Each axis moves by -40 to 40 pixels, so some of these drags stay below the
                // six-pixel threshold and edit nothing.
                Drag(p, VQPoint(p.x + pick(81) - 40, p.y + pick(81) - 40), pick(2) ? Editor::kKeyShift : 0);
                break;
            }
            case 4: {  // resize or rotate by a handle
                // Handles are used only while a transform is edited; Handle() takes an index into
                // the editor's list of points without checking it.
                if (!editor->HasState(Editor::kTransformEditing)) break;
                const VQPoint h = Handle(pick(8));
                // Up to four pixels off the handle on each axis, which reaches the handle and, at
                // a corner, the zone for rotating beside it.
                const VQPoint from(h.x + pick(9) - 4, h.y + pick(9) - 4);
                const uint32_t keys = (pick(2) ? Editor::kKeyShift : 0) | (pick(2) ? Editor::kKeyControl : 0);
                Drag(from, VQPoint(from.x + pick(121) - 60, from.y + pick(121) - 60), keys);
                break;
            }
            case 5:  // delete or remove
                editor->OnKeyDown(Editor::kVirtualKeyDelete, 0, pick(2) ? Editor::kKeyShift : 0);
                break;
            case 6:
                editor->OnAddScene();
                break;
            case 7:
                editor->RunCommand(pick(2) ? 33284 : 33285);
                break;
            case 8:
                editor->RunCommand(pick(2) ? 33642 : 33643);
                break;
            case 9:
                // May find the command disabled, as on the first scene; the call is then refused
                // and the round changes nothing.
                editor->RunCommand(33241);
                break;
            case 10:
                editor->RunCommand(33223 + uint32_t(pick(4)));
                break;
            default:
                if (doc->CanUndo()) Undo();
                break;
        }
        // Whatever the edit was, the mouse must be free, a scene must be current and no undo
        // transaction may still be open. Checking after each round names the edit that broke the
        // rule.
        ASSERT_FALSE(editor->IsMouseCaptured()) << i;
        ASSERT_NE(Presentation()->GetCurrentPlaybackPoint(), nullptr) << i;
        ASSERT_EQ(VQUndoManager::Get().GetNestingLevel(), 0u) << i;
    }
    while (doc->CanUndo()) Undo();
    // Comparing the stored form shows that the steps together restored the whole presentation and
    // not just the actor.
    EXPECT_SAME_BYTES(Stored(), start);
}

}  // namespace

namespace {

namespace Commands = VQPresentationCommands;

// Regression: customising only the width of the aspect left the content where it was,
// off the centre of the wider stage.
TEST_F(SampleStage, CustomizingTheAspectKeepsTheContentCentred) {
    const double x0 = SceneActor()->GetX(), y0 = SceneActor()->GetY();
    const VQString oldName = Presentation()->GetAspect().GetName();
    int32_t width = 0, height = 0;
    // The sizes below are built on the sample's own, so the test does not depend on which aspect
    // the sample has.
    Presentation()->GetAspect().GetSizeInPixels(width, height);
    const Bytes before = Stored();

    ASSERT_TRUE(Commands::CustomizeAspect(*doc, VQString(u"Wide"), width + 200, height));
    editor->RefreshStage(false);
    // Half of the 200 pixels added goes on each side, so the content moves by 100.
    EXPECT_DOUBLE_EQ(SceneActor()->GetX(), x0 + 100);
    EXPECT_DOUBLE_EQ(SceneActor()->GetY(), y0);
    // The step carries the name the aspect had before the change.
    EXPECT_EQ(NewestUndoName(), VQStageStringWith(VQStageText::kCustomizeAspect, oldName));
    EXPECT_EQ(UndoCount(), 1);
    int selected = -1;
    const std::vector<Commands::AspectEntry> entries = Commands::DisplayAspectEntries(*doc, selected);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(entries[size_t(selected)].name, VQString(u"Wide (Custom)"));

    // The width is the one already set, so x stays at +100 and does not grow to +200, while the
    // 100 pixels of new height move y by 50.
    ASSERT_TRUE(Commands::CustomizeAspect(*doc, VQString(u"Tall"), width + 200, height + 100));
    editor->RefreshStage(false);
    EXPECT_DOUBLE_EQ(SceneActor()->GetX(), x0 + 100);
    EXPECT_DOUBLE_EQ(SceneActor()->GetY(), y0 + 50);
    Undo();
    Undo();
    EXPECT_SAME_BYTES(Stored(), before);
    // A width of 0 is refused, whatever the height.
    EXPECT_FALSE(Commands::CustomizeAspect(*doc, VQString(u"None"), 0, height));
}

TEST_F(SampleStage, ChoosingAThemeAspectIsOneStep) {
    VQCAssetTheme* theme = doc->GetTheme();
    ASSERT_NE(theme, nullptr);
    // Out of range on purpose, so the test below fails if the call does not mark an entry as
    // selected.
    int selected = -1;
    std::vector<Commands::AspectEntry> entries = Commands::DisplayAspectEntries(*doc, selected);
    ASSERT_FALSE(entries.empty());
    ASSERT_GE(selected, 0);
    EXPECT_EQ(Commands::CanDeleteAspect(*doc), theme->GetAspects()->GetCount() >= 2);
    // The presentation's own aspect again changes nothing.
    EXPECT_FALSE(Commands::ChangeAspect(*doc, *entries[size_t(selected)].aspect));
    EXPECT_EQ(UndoCount(), 0);
    // An aspect made here and not taken from the theme's list, which the change accepts as well.
    VQPresentationAspect other;
    other.SetName(u"Other");
    other.SetSizePixels(640, 480);
    ASSERT_TRUE(Commands::ChangeAspect(*doc, other));
    // The aspect keeps its size in twips, 20 to the pixel, so 640 pixels are stored as 12,800.
    EXPECT_EQ(Presentation()->GetAspect().GetWidth(), 640 * 20);
    EXPECT_EQ(UndoCount(), 1);
}

// Regression: the option toggles left the document unmodified, so closing lost them;
// without a step of their own, undoing back to the saved state kept the changed option.
TEST_F(SampleStage, OptionTogglesAreOneUndoStepEachAndMarkTheDocumentModified) {
    auto steps = UndoCount();
    for (uint32_t bit : {VQCPresentation::kOptionCloseActorsAtLayoutStart, VQCPresentation::kOptionClicksStopPlayback}) {
        // Cleared in each round, so the flag found set afterwards comes from this toggle.
        doc->SetModifiedFlag(false);
        const bool was = Commands::IsOptionSet(*doc, bit);
        ASSERT_TRUE(Commands::ToggleOption(*doc, bit));
        EXPECT_NE(Commands::IsOptionSet(*doc, bit), was);
        EXPECT_TRUE(doc->IsModified());
        // The expected count goes up by one each round, because the redo at the end of the round
        // leaves the step in place.
        EXPECT_EQ(UndoCount(), ++steps);
        EXPECT_EQ(NewestUndoName(), VQString(Commands::OptionName(bit)));
        doc->OnUndo(-1);
        EXPECT_EQ(Commands::IsOptionSet(*doc, bit), was);
        doc->OnRedo(-1);
        EXPECT_NE(Commands::IsOptionSet(*doc, bit), was);
    }
    // A bit that is no option to toggle is refused and adds no step.
    EXPECT_FALSE(Commands::ToggleOption(*doc, 0x2));
    EXPECT_EQ(UndoCount(), steps);
}

TEST_F(SampleStage, BackgroundColourAndSceneName) {
    // The colour dialog's form has red in the low byte, the presentation's form has red on top and
    // opacity at the bottom. 0x004080FF is red FF, green 80, blue 40, which becomes FF8040FF.
    EXPECT_EQ(Commands::PresentationColorOf(0x004080FF), 0xFF8040FFu);
    const uint32_t current = Presentation()->GetBackgroundColor();
    // The way back, by hand: from FF8040FF come FF, then 8000, then 400000, together 0x004080FF.
    // The opacity byte is dropped.
    const uint32_t currentRef = (current >> 24) | ((current >> 8) & 0xFF00) | ((current << 8) & 0xFF0000);
    EXPECT_FALSE(Commands::SetBackgroundColor(*doc, currentRef));
    EXPECT_EQ(UndoCount(), 0);
    // Changes one bit of red, so the colour is sure to differ from the current one.
    ASSERT_TRUE(Commands::SetBackgroundColor(*doc, currentRef ^ 0x10));
    EXPECT_EQ(NewestUndoName(), VQString(u"Presentation Background Color"));

    const VQString old = Presentation()->GetCurrentPointName();
    // Entering the name the scene already has changes nothing and adds no step, which is why the
    // count at the end is 2.
    EXPECT_FALSE(Commands::SetSceneName(*doc, old));
    ASSERT_TRUE(Commands::SetSceneName(*doc, VQString(u"Opening")));
    EXPECT_EQ(Presentation()->GetCurrentPointName(), VQString(u"Opening"));
    EXPECT_EQ(NewestUndoName(), VQStageStringWith(VQStageText::kChangeSceneName, old, VQString(u"Opening")));
    EXPECT_EQ(UndoCount(), 2);
}

TEST_F(SampleStage, ZoomSliderAndEditMode) {
    // A slider value below the minimum is raised to it and not ignored.
    Commands::OnZoomSlider(*editor, 5);
    EXPECT_EQ(editor->GetZoom(), Commands::kMinimumZoom);
    Commands::OnZoomSlider(*editor, 150);
    EXPECT_EQ(Commands::ZoomPaneText(*doc, *editor), VQString(u"150%"));
    // The act map shows its scale, not the stage's zoom.
    Presentation()->SetPreviewScale(0.29);
    editor->EnterActMap();
    ASSERT_TRUE(editor->IsActMapShown());
    // The scale has to be rounded: 0.29 * 100 is slightly below 29 in floating point, and cutting
    // it would show 28%.
    EXPECT_EQ(Commands::ZoomPaneText(*doc, *editor), VQString(u"29%"));
    editor->LeaveActMap();
    // Leaving the act map shows the stage's own zoom again, so 150 was kept in the meantime.
    EXPECT_EQ(Commands::ZoomPaneText(*doc, *editor), VQString(u"150%"));

    const VQPoint centre = ViewCentreOf(SceneActor());
    editor->OnLButtonDown(Editor::kKeyLeftButton, centre);
    editor->OnLButtonUp(0, centre);
    ASSERT_FALSE(editor->GetSelectedPath().IsEmpty());
    // The editor is passed along so that the change of mode can clear the selection made just
    // above.
    ASSERT_TRUE(Commands::SetEditMode(*doc, VQCPresentation::kModePublish, editor.get()));
    EXPECT_TRUE(editor->GetSelectedPath().IsEmpty());
    EXPECT_EQ(Commands::ZoomPaneText(*doc, *editor), VQString(u"0%"));
    EXPECT_EQ(NewestUndoName(), VQString(u"Operating Mode"));
    EXPECT_FALSE(editor->IsCommandEnabled(33391));
}

}  // namespace

namespace {

// The first character separates the decimals, the second groups the thousands; the two constants
// swap them.
const VQNumberSeparators kPointDecimals{u'.', u','};
const VQNumberSeparators kCommaDecimals{u',', u'.'};

// On a scene after the one that adds it, the sample's first actor gets a transform.
struct TransformStage : SampleStage {
    // The transform the editor is working on, as it reports it after SetUp. Each test asserts that
    // it is not null before using it.
    VQActionTransformData* data = nullptr;
    void SetUp() override {
        SampleStage::SetUp();
        // A failed ASSERT in the base SetUp ends only that function, so without this check the
        // code would go on with an editor that may be null.
        if (HasFatalFailure()) return;
        // A transform is refused on the scene that adds the actor, so a later scene is made first.
        editor->InsertSceneAfter(Presentation()->GetCurrentPoint());
        SelectSceneActor();
        // The command that adds a transform to the selected actor and starts editing it.
        editor->RunCommand(33337);
        data = editor->GetEditedTransform();
    }
    void SelectSceneActor() {
        const VQPoint centre = ViewCentreOf(SceneActor());
        editor->OnLButtonDown(Editor::kKeyLeftButton, centre);
        editor->OnLButtonUp(0, centre);
    }
};

// The ribbon shows the tools of what is selected and hides them when the selection goes.
TEST_F(TransformStage, TheTransformToolsShowWhileATransformIsEdited) {
    ASSERT_NE(data, nullptr);
    using Shown = std::vector<std::pair<int32_t, bool>>;
    // The list covers everything since SetUp: the placement selected by a click on the first scene
    // never came up, so this is its one entry.
    EXPECT_EQ(stageHost.categories, (Shown{{Editor::kCategoryTransformTools, true}}));
    const VQPoint below = ViewOf(VQPoint(8000, 11800));
    ASSERT_EQ(editor->FindActorAt(below, true), nullptr);
    editor->OnLButtonDown(Editor::kKeyLeftButton, below);
    editor->OnLButtonUp(0, below);
    EXPECT_EQ(stageHost.categories,
              (Shown{{Editor::kCategoryTransformTools, true}, {Editor::kCategoryTransformTools, false}}));
    // The actor's placement (the scene that adds it) is edited with the handles and the
    // opacity of "Initial Transform Tools", there being no category of its add action.
    stageHost.categories.clear();
    // The tools were hidden by the press beside the actor, so the move to the other scene has
    // nothing more to hide and the list starts with the new category.
    editor->OnGoToPreviousScene();
    SelectSceneActor();
    EXPECT_TRUE(editor->HasState(Editor::kInitialPlacementEditing));
    EXPECT_EQ(stageHost.categories, (Shown{{Editor::kCategoryInitialTransformTools, true}}));
    EXPECT_EQ(stageHost.values[Editor::kControlOpacity], 100);
    editor->SelectDisplayObject(nullptr, false, true, true);
    EXPECT_EQ(stageHost.categories,
              (Shown{{Editor::kCategoryInitialTransformTools, true}, {Editor::kCategoryInitialTransformTools, false}}));
}

TEST_F(TransformStage, TransformActorAddsOneTransformToEdit) {
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(editor->HasState(Editor::kTransformEditing));
    // Tells a transform of its own from the placement in the add action, which uses the same
    // handles.
    EXPECT_FALSE(editor->HasState(Editor::kInitialPlacementEditing));
    EXPECT_EQ(NewestUndoName(), VQString(u"Add Actor Transformation Action"));
    // The data keeps opacity as a fraction, while the ribbon's control shows it in percent.
    EXPECT_DOUBLE_EQ(data->GetOpacity(), 1.0);
    EXPECT_EQ(stageHost.values[Editor::kControlOpacity], 100);
    // A second one on the same scene is refused.
    editor->RunCommand(33337);
    EXPECT_EQ(stageHost.notices, std::vector<uint32_t>{VQStageText::kNoticeSecondTransform});
    // So is one on the scene that adds the actor.
    editor->OnGoToPreviousScene();
    SelectSceneActor();
    editor->RunCommand(33337);
    // Read from the back, since the notice of the refused second transform is still in the list.
    EXPECT_EQ(stageHost.notices.back(), VQStageText::kNoticeTransformOnAddScene);
}

// Regression: a duration typed with a decimal comma was read as thousands, and a huge
// one overflowed the millisecond count.
TEST_F(TransformStage, DurationsAreReadAsTheLocaleWritesThem) {
    ASSERT_NE(data, nullptr);
    const int steps = UndoCount();
    // With a decimal comma this is one and a half seconds, kept as 1500 milliseconds.
    editor->OnTransformDuration(VQString(u"1,5"), kCommaDecimals);
    EXPECT_EQ(data->GetTransformDuration(), 1500u);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(NewestUndoName(), VQString(u"Change Transform Duration"));
    editor->OnTransformDuration(VQString(u"1,500"), kPointDecimals);
    // Here the comma groups thousands: 1,500 seconds are 1,500,000 milliseconds.
    EXPECT_EQ(data->GetTransformDuration(), 1500000u);
    struct Refused {
        const char16_t* text;
        VQNumberSeparators separators;
        const char16_t* shown;
    };
    // Each refusal beeps and writes the number as it was read, with two decimals. "1,5" cannot be
    // read where the comma groups thousands and so shows 0.00, and 1500 is refused because it is
    // the duration already set.
    const Refused refused[] = {
        {u"1,5", kPointDecimals, u"0.00"},
        {u"0", kPointDecimals, u"0.00"},
        {u"-2", kPointDecimals, u"-2.00"},
        {u"1500", kPointDecimals, u"1500.00"},  // the same duration
        {u"99999999999", kPointDecimals, u"99999999999.00"},
    };
    for (const Refused& r : refused) {
        const int beeps = stageHost.beeps;
        editor->OnTransformDuration(VQString(r.text), r.separators);
        EXPECT_EQ(stageHost.beeps, beeps + 1) << VQString(r.text).ToUtf8();
        EXPECT_EQ(stageHost.texts[Editor::kControlDuration], VQString(r.shown)) << VQString(r.text).ToUtf8();
        EXPECT_EQ(data->GetTransformDuration(), 1500000u);
    }
    // Two steps for the two accepted entries; the refused ones added none.
    EXPECT_EQ(UndoCount(), steps + 2);
}

// The sample's own actions are the engine's plain point actions, which follow no data;
// a transform added to one of its actors is the Studio's and follows its data. A new
// duration shows wherever the action's length counts: the timeline's bar (100 pixels a
// second), the arguments the theme's function gets, the saved document, and undo.
TEST_F(TransformStage, ANewTransformDurationShowsInTheTimelineThePlayerAndTheFile) {
    ASSERT_NE(data, nullptr);
    VQPresentationPointAction* action = editor->GetSelectedAction();
    ASSERT_NE(action, nullptr);
    VQTimeline timeline(17, 16);
    timeline.SetClientSize(800, 400);
    timeline.SetPresentation(Presentation());
    // The presentation is taken away and given back so that the rows are built from the current
    // durations. -1 means that no row belongs to the action.
    const auto barWidth = [&] {
        timeline.SetPresentation(nullptr);
        timeline.SetPresentation(Presentation());
        for (const VQTimeline::Row& row : timeline.Rows())
            if (row.action == action) return row.rect.right - row.rect.left;
        return -1;
    };
    // The arguments are prepared anew before the read, so the value follows the action's present
    // duration. It is in seconds, the action's own in milliseconds.
    const auto secondsPassed = [](VQPresentationPointAction* a) {
        a->PrepareArguments(nullptr, false);
        VQRenderActionObject seconds;
        a->GetArguments().GetMember(u"VQTransformDuration", seconds);
        return seconds.Dereference()->ToNumber();
    };
    const int32_t before = action->GetDuration();
    ASSERT_GT(before, 0);
    // At 100 pixels a second one pixel stands for 10 milliseconds.
    EXPECT_EQ(barWidth(), before / 10);

    editor->OnTransformDuration(VQString(u"3.25"), kPointDecimals);
    EXPECT_EQ(action->GetDuration(), 3250);
    EXPECT_EQ(barWidth(), 325);
    EXPECT_DOUBLE_EQ(secondsPassed(action), 3.25);

    const std::string folder = TestFolder("stage-duration");
    const VQString path = Path(folder + "durations.vqcs");
    ASSERT_TRUE(doc->DoSave(&path, true));
    {
        // The second document lives only in this block, so it is closed before the first one is
        // used again.
        RecordingHost host;
        VQAppThemeDoc reopened(host);
        ASSERT_TRUE(reopened.OnOpenDocument(path));
        int found = 0;
        for (VQUndoObject* element : *reopened.GetPresentation()->GetLayouts()) {
            auto* act = static_cast<VQPresentationLayout*>(element);
            for (int i = 0; i < act->GetPointCount(); ++i)
                for (VQUndoObject* a : *act->GetPointByIndex(i)->GetActions()) {
                    auto* stored = static_cast<VQPresentationPointAction*>(a);
                    // The sample's other actions are skipped; only the added transform was given
                    // the new duration.
                    if (stored->GetActionName() != VQString(u"VQTransformActor")) continue;
                    ++found;
                    EXPECT_EQ(stored->GetDuration(), 3250);
                    EXPECT_DOUBLE_EQ(secondsPassed(stored), 3.25);
                }
        }
        // Without this count the test would also pass if the saved file held no transform at all.
        EXPECT_EQ(found, 1);
    }
    // Another document has been opened in between, so the first is made active again before its
    // undo runs.
    doc->Activate(true);

    Undo();
    // The same action object is asked again, so the undo has to restore it in place.
    EXPECT_EQ(action->GetDuration(), before);
    EXPECT_EQ(barWidth(), before / 10);
    EXPECT_DOUBLE_EQ(secondsPassed(action), before / 1000.0);
}

TEST_F(TransformStage, AnOpacityDragIsOneUndoStep) {
    ASSERT_NE(data, nullptr);
    const Bytes before = Stored();
    const int steps = UndoCount();
    // There is nothing to clear while the opacity is still 1.0.
    EXPECT_FALSE(editor->IsCommandEnabled(25002));
    // True says the slider is still moving, false that it was let go. The three calls make up one
    // drag.
    editor->OnOpacitySlider(80, true);
    editor->OnOpacitySlider(60, true);
    // The actor on the stage follows during the drag, before the step is complete.
    EXPECT_EQ(editor->GetSelectedActor()->GetAlpha(), 60);
    editor->OnOpacitySlider(40, false);
    EXPECT_DOUBLE_EQ(data->GetOpacity(), 0.4);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(NewestUndoName(), VQString(u"Change Transform Opacity"));
    ASSERT_TRUE(editor->IsCommandEnabled(25002));
    ASSERT_TRUE(editor->RunCommand(25002));
    EXPECT_DOUBLE_EQ(data->GetOpacity(), 1.0);
    EXPECT_EQ(NewestUndoName(), VQString(u"Clear Transform Opacity"));
    // Two undos, one for clearing the opacity and one for the drag.
    Undo();
    Undo();
    EXPECT_SAME_BYTES(Stored(), before);
}

TEST_F(SampleStage, TheInitialPlacementKeepsItsOpacityInTheAddAction) {
    const VQPoint centre = ViewCentreOf(SceneActor());
    editor->OnLButtonDown(Editor::kKeyLeftButton, centre);
    editor->OnLButtonUp(0, centre);
    ASSERT_TRUE(editor->HasState(Editor::kInitialPlacementEditing));
    VQPresentationPointAction* add = editor->GetSelectedAction();
    ASSERT_NE(add, nullptr);
    // The same slider as for a transform, but with the placement selected the value goes into the
    // add action, in percent and not as a fraction.
    editor->OnOpacitySlider(50, true);
    editor->OnOpacitySlider(30, false);
    EXPECT_EQ(add->GetInitialAlpha(), 30);
    EXPECT_EQ(UndoCount(), 1);
    ASSERT_TRUE(editor->RunCommand(25002));
    EXPECT_EQ(add->GetInitialAlpha(), 100);
    // At 100 again, the command to clear the opacity has nothing to do and is off.
    EXPECT_FALSE(editor->IsCommandEnabled(25002));
}

TEST_F(TransformStage, AHandleDragChangesTheTransformAction) {
    ASSERT_NE(data, nullptr);
    const double x0 = data->GetX();
    const Bytes before = Stored();
    const VQPoint centre = ViewCentreOf(editor->GetSelectedActor());
    Drag(centre, VQPoint(centre.x + 30, centre.y));
    // The 30 pixels are turned into twips by converting two points and subtracting, then divided
    // by 20, because the transform's x is in pixels.
    EXPECT_NEAR(data->GetX() - x0, (Renderer()->ViewToStage(VQPoint(30, 0)).x - Renderer()->ViewToStage(VQPoint(0, 0)).x) / 20.0, 1.0);
    EXPECT_EQ(NewestUndoName(), VQString(u"Change Actor Transform"));
    Undo();
    EXPECT_SAME_BYTES(Stored(), before);
}

}  // namespace

namespace {

// The sample's first scene adds a sound; its actor clip is selected with its add action.
struct SoundStage : SampleStage {
    // The data of the selected add action. It stays null if no sound was found, which each test
    // checks first.
    VQActionSoundData* data = nullptr;
    void SetUp() override {
        SampleStage::SetUp();
        if (HasFatalFailure()) return;
        for (auto* e = Renderer()->GetPresentationClip()->GetChildren().GetHead(); e; e = e->next) {
            VQString path;
            e->instance->GetPath(path);
            // Selected by its path and not by a click, with the same arguments the other tests use
            // for an actor.
            if (path.Find(u".VQSA") >= 0) editor->SelectDisplayObject(e->instance, true, false, true);
        }
        data = editor->GetSelectedSoundData();
    }
};

TEST_F(SoundStage, TheAddSoundActionShowsItsTools) {
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(editor->GetSelectedAction()->GetActionName(), VQString(u"VQAddSound"));
    EXPECT_TRUE(editor->HasState(Editor::kSoundActionSelected));
    // The controls must show what the action holds, so the expected values come from the data and
    // not from fixed numbers.
    EXPECT_EQ(stageHost.values[Editor::kControlInitialVolume], data->GetVolume());
    EXPECT_EQ(stageHost.texts[Editor::kControlLoopCount], VQString::Formatted(u"%d", int(data->GetLoops())));
}

TEST_F(SoundStage, TheSoundToolsShowForTheSoundAndGoWithIt) {
    ASSERT_NE(data, nullptr);
    using Shown = std::vector<std::pair<int32_t, bool>>;
    EXPECT_EQ(stageHost.categories, (Shown{{Editor::kCategorySoundTools, true}}));
    stageHost.categories.clear();
    editor->SelectDisplayObject(nullptr, false, true, true);
    // Clearing the selection hides all three sound categories, although only the first had been
    // shown.
    EXPECT_EQ(stageHost.categories, (Shown{{Editor::kCategorySoundTools, false},
                                           {Editor::kCategorySoundVolumeTools, false},
                                           {Editor::kCategorySoundBalanceTools, false}}));
    EXPECT_FALSE(editor->HasState(Editor::kSoundActionSelected));
}

TEST_F(SoundStage, LoopsAreCheckedCountsAndEachChangeOneStep) {
    ASSERT_NE(data, nullptr);
    // The sample's own setting is read first, so the test works whichever way the flag stands.
    const bool forever = data->GetLoopFlag();
    ASSERT_TRUE(editor->RunCommand(33318));
    EXPECT_NE(data->GetLoopFlag(), forever);
    EXPECT_EQ(editor->IsCommandChecked(33318), !forever);
    EXPECT_EQ(UndoCount(), 1);
    // The comma groups thousands here, so this is 1000.
    editor->OnLoopCount(VQString(u"1,000"), kPointDecimals);
    EXPECT_EQ(data->GetLoops(), 1000);
    EXPECT_EQ(UndoCount(), 2);
    // In turn: below one loop, the count already set, not a whole number, too large and no number
    // at all. Each beeps and leaves 1000 in place.
    for (const char16_t* refused : {u"0", u"1000", u"2.5", u"99999999999", u"ten"}) {
        const int beeps = stageHost.beeps;
        editor->OnLoopCount(VQString(refused), kPointDecimals);
        EXPECT_EQ(stageHost.beeps, beeps + 1) << VQString(refused).ToUtf8();
        EXPECT_EQ(data->GetLoops(), 1000);
    }
    EXPECT_EQ(UndoCount(), 2);
}

TEST_F(SoundStage, AVolumeActionTakesADurationAndOneStepPerSliderDrag) {
    ASSERT_NE(data, nullptr);
    const Bytes before = Stored();
    // On the scene that adds the sound the volume action follows it.
    ASSERT_TRUE(editor->RunCommand(33320));
    ASSERT_NE(editor->GetSelectedAction(), nullptr);
    EXPECT_EQ(editor->GetSelectedAction()->GetActionName(), VQString(u"VQSoundVolume"));
    // The data of the new volume action, fetched again because data still belongs to the action
    // that adds the sound.
    VQActionSoundData* volume = editor->GetSelectedSoundData();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(NewestUndoName(), VQString(u"Add Sound Volume Action"));
    const int steps = UndoCount();
    // The two calls with true belong to a drag still under way, and the one with false ends it, so
    // three values make one step.
    editor->OnSoundSlider(Editor::kControlFinalVolume, 70, true);
    editor->OnSoundSlider(Editor::kControlFinalVolume, 50, true);
    editor->OnSoundSlider(Editor::kControlFinalVolume, 20, false);
    EXPECT_EQ(volume->GetVolume(), 20);
    EXPECT_EQ(UndoCount(), steps + 1);
    // The drag's undo transaction has to be closed once the slider is let go; an open one would
    // swallow the edits that follow.
    EXPECT_EQ(VQUndoManager::Get().GetNestingLevel(), 0u);
    // Regression: a duration beyond 32-bit milliseconds was cut to its low bits.
    editor->OnSoundDuration(Editor::kControlVolumeDuration, VQString(u"2,5"), kCommaDecimals);
    EXPECT_EQ(volume->GetEffectDuration(), 2500u);
    const int beeps = stageHost.beeps;
    // 4,294,968 seconds are 4,294,968,000 milliseconds, 705 more than 32 bits can hold. Cut to the
    // low bits that would be 704 milliseconds, so the entry has to be refused.
    editor->OnSoundDuration(Editor::kControlVolumeDuration, VQString(u"4294968"), kPointDecimals);
    EXPECT_EQ(stageHost.beeps, beeps + 1);
    EXPECT_EQ(volume->GetEffectDuration(), 2500u);
    editor->OnSoundDuration(Editor::kControlVolumeDuration, VQString(u"-1"), kPointDecimals);
    // A refused negative duration is written back in the control's own format with two decimals.
    EXPECT_EQ(stageHost.texts[Editor::kControlVolumeDuration], VQString(u"-1.00"));
    while (doc->CanUndo()) Undo();
    // Undoing covers the added volume action as well as its later changes, so the presentation is
    // back to the sample's.
    EXPECT_SAME_BYTES(Stored(), before);
}

}  // namespace

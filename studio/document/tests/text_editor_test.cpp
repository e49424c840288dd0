/*
 * Checks text editing on the stage at two levels: the lookup tables are called directly with plain
 * numbers, and the editor is driven through a fixture that opens a sample document. There, mouse
 * and key messages enter at the stage editor while ribbon commands go straight to the text editor.
 * Results are read back from the field, the probe hosts, the undo and redo names and the saved
 * bytes. A test that sets a selection on the field itself calls RefreshTextFormat before the next
 * command, so that the editor's current format matches the selection.
 */
#include "studio/document/text/VQTextEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "text_test_support.h"
#include "foundation/fonts/VQFont.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQRenderActionTextField.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/text/VQTextEditHost.h"
#include "studio/document/text/VQTextFormatTables.h"

namespace {

using namespace doc_test;
using F = VQRenderActionTextFormat;
namespace T = VQTextTables;

// ---- the tables ----

TEST(TextTables, GrowAndShrinkStepThroughTheListedSizes) {
    const auto sizes = T::ListedSizes();
    ASSERT_EQ(sizes.size(), 40u);
    EXPECT_EQ(sizes.front(), 8);
    EXPECT_EQ(sizes.back(), 128);
    // Both ends and the gaps are covered: 128 cannot grow further, 6 lies below the list and lands
    // on 8 in both directions, and 10.5 goes to its listed neighbours 11 and 10. Since 21 is not
    // listed, 20 grows straight to 22.
    struct Case {
        double from, grown, shrunk;
    } cases[] = {
        {128, 128, 120}, {6, 8, 8}, {10, 11, 9}, {21, 22, 20}, {20, 22, 19}, {48, 52, 46}, {72, 80, 68}, {10.5, 11, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(T::GrowSize(sizes, c.from), c.grown) << c.from;
        EXPECT_EQ(T::ShrinkSize(sizes, c.from), c.shrunk) << c.from;
    }
    // GrowIndex gives a position, not a size: at the largest size it stays on the last of the 40
    // entries, index 39. With an empty list GrowSize hands the size back unchanged.
    EXPECT_EQ(T::GrowIndex(sizes, 128), 39);
    EXPECT_EQ(T::GrowSize({}, 13), 13);
}

TEST(TextTables, LineSpacingRatiosAreTheLabelsLessOne) {
    const auto items = T::LineSpacingItems();
    ASSERT_EQ(items.size(), 15u);
    // The comparison below is exact, so the values are written as double arithmetic leaves them:
    // 0.7 - 1 gives -0.30000000000000004, and a plain -0.3 would fail. The ratio is the extra
    // space as a share of the font size, so the label 2.0 stands for 1.
    std::map<uint32_t, double> expected = {
        {33688, -0.9}, {33699, -0.30000000000000004}, {33700, -0.19999999999999996}, {33701, -0.09999999999999998},
        {33356, 0},    {33351, 0.15},                 {33355, 1},                    {33357, 2},
    };
    for (const auto& [id, ratio] : expected) {
        // The pointer is asserted before it is read, because FindLineSpacing answers null for an
        // id outside its table, as the last check of this test shows.
        ASSERT_NE(T::FindLineSpacing(id), nullptr) << id;
        EXPECT_EQ(T::FindLineSpacing(id)->ratio, ratio) << id;
    }
    EXPECT_EQ(T::FindLineSpacing(32928), nullptr);
}

TEST(TextTables, IndentSteps) {
    // A step is 25 and an indent stops at 0: 40 goes to 15, while 10 goes to 0 and not to -15.
    // With false as the second argument the decrease drops the given number altogether, so 30
    // gives 0 and not 5.
    EXPECT_EQ(T::IncreasedIndent(0, false), 25);
    EXPECT_EQ(T::IncreasedIndent(25, true), 50);
    EXPECT_EQ(T::DecreasedIndent(10, true), 0);
    EXPECT_EQ(T::DecreasedIndent(40, true), 15);
    EXPECT_EQ(T::DecreasedIndent(0, true), 0);
    EXPECT_EQ(T::DecreasedIndent(30, false), 0);
}

// The installed families, as fontconfig lists them.
VQFontFamily* Family(const char16_t* name) {
    // A function-local static runs the enumeration once, on the first call and before the first
    // lookup. Its result is not looked at: a family that is missing comes back as null, and the
    // callers skip on that.
    static const bool listed = VQEnumerateFontFamilies();
    (void)listed;
    return VQFindFontFamily(name);
}

TEST(TextTables, FacesForBoldAndItalicInInstalledFamilies) {
    struct Case {
        const char16_t* family;
        bool bold, italic;
        bool expectBold, expectItalic;
    } cases[] = {
        {u"DejaVu Sans", true, false, true, false},      {u"DejaVu Sans", false, true, false, true},
        {u"DejaVu Sans", true, true, true, true},        {u"Liberation Serif", true, true, true, true},
        {u"Liberation Serif", false, false, false, false}, {u"Liberation Sans", false, true, false, true},
    };
    for (const Case& c : cases) {
        VQFontFamily* family = Family(c.family);
        // GTEST_SKIP returns from the whole test, so the rows after a missing family are not run
        // either.
        if (!family) GTEST_SKIP() << "not installed";
        const VQFont* face = T::ChooseFace(*family, c.bold, c.italic);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->IsBold(), c.expectBold) << VQString(c.family).ToUtf8();
        EXPECT_EQ(face->IsItalic(), c.expectItalic) << VQString(c.family).ToUtf8();
    }
}

TEST(TextTables, ASingleFaceFamilyHasNoBoldOrItalicFace) {
    VQFontFamily* family = Family(u"D050000L");
    if (!family) GTEST_SKIP() << "not installed";
    // With both styled faces null, ChooseFace still has to find a face for the plain request, and
    // must answer null for bold instead of falling back to the plain face.
    EXPECT_EQ(family->GetBold(), nullptr);
    EXPECT_EQ(family->GetItalic(), nullptr);
    ASSERT_NE(T::ChooseFace(*family, false, false), nullptr);
    // Bold alone finds no face: the caller turns bold off first (the toggle is disabled).
    EXPECT_EQ(T::ChooseFace(*family, true, false), nullptr);
}

// ---- the editor on the sample stage ----

class ProbeStage : public VQStageHost {
public:
    // Keeps the ids in the order they arrive and drops the text, so back() is the latest notice.
    std::vector<uint32_t> notices;
    int beeps = 0;
    void ShowOneTimeNotice(uint32_t id, uint32_t, const VQString&) override { notices.push_back(id); }
    void Beep() override { ++beeps; }
};

// Plays the ribbon's controls. The getters hand the editor whatever the test has put in the
// fields, whichever control id is asked for, and the Show calls are kept for the test to read. A
// command that takes a value, such as the size box, therefore needs its field set before
// RunCommand.
class ProbeRibbon : public VQTextEditHost {
public:
    // Keyed by control id, with a later call replacing an earlier one, so a test sees what the
    // control shows last.
    std::map<uint32_t, VQString> fonts, sizes;
    std::map<uint32_t, uint32_t> colours;
    VQString chosenFont;
    VQString sizeText;
    uint32_t buttonColour = 0;
    bool textTools = false;
    int miniToolbars = 0;
    VQString GetChosenFont(uint32_t) override { return chosenFont; }
    void ShowFont(uint32_t id, const VQString& text) override { fonts[id] = text; }
    VQString GetSizeText(uint32_t) override { return sizeText; }
    void ShowSize(uint32_t id, const VQString& text) override { sizes[id] = text; }
    uint32_t GetButtonColor(uint32_t) override { return buttonColour; }
    void ShowButtonColor(uint32_t id, uint32_t rgb) override { colours[id] = rgb; }
    void ShowTextTools(bool show) override { textTools = show; }
    void OpenMiniToolbar(VQPoint) override { ++miniToolbars; }
};

using text_test::FindField;

// A property of the character at an index.
double SizeAt(VQRenderActionTextField* field, int32_t i) {
    VQCountedFormat format;
    // The range is half open and one character long, so the format cannot mix two runs and its
    // properties are those of that character.
    format.Set(field->GetRangeTextFormat(i, i + 1));
    // A missing format gives -1, which no size expected in these tests can equal.
    return format ? format->GetProperty(F::kSize).Dereference()->ToNumber() : -1;
}
bool BoolAt(VQRenderActionTextField* field, int32_t i, F::Property p) {
    VQCountedFormat format;
    format.Set(field->GetRangeTextFormat(i, i + 1));
    // False stands for a missing format as well as for a property that is off, so the helper
    // proves something only where true is expected.
    return format && format->GetProperty(p).Dereference()->ToBoolean();
}
// Tells a single size from a mixed selection, whose size property is undefined or null. The format
// itself must not be null, as it is used unchecked.
bool IsDefinedSize(const F* format) {
    const VQRenderActionObject* size = format->GetProperty(F::kSize).Dereference();
    return !size->IsUndefined() && !size->IsNull();
}

struct TextStage : ::testing::Test {
    // The hosts are handed to the objects below by reference, so they are declared first and are
    // destroyed last.
    RecordingHost documentHost;
    ProbeStage stageHost;
    ProbeRibbon ribbon;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageEditor> stage;
    std::unique_ptr<VQTextEditor> text;

    void SetUp() override {
        // The final argument switches the presentation into its editing mode, and the folder name
        // keeps this fixture's copy of the theme file apart from those of other tests.
        doc = text_test::OpenSampleDocument(documentHost, "text", true);
        stage = std::make_unique<VQStageEditor>(*doc, stageHost);
        text = std::make_unique<VQTextEditor>(*stage, stageHost, ribbon);
        stage->RefreshStage(false);
    }
    void TearDown() override {
        // Reverse order of construction: the text editor was built on the stage editor and the
        // stage editor on the document, so each goes before the object it refers to.
        text.reset();
        stage.reset();
        doc.reset();
    }
    VQPresentationRenderer* Renderer() const { return doc->GetRenderer(); }
    // The first text field of the scene's actors.
    VQRenderActionTextField* SceneField() const {
        // Looks through the clip's children in list order, with FindField going down into buttons,
        // and gives null when no field turns up. The stage can make its fields again, so the tests
        // call this afresh after a refresh instead of keeping the pointer.
        for (auto* e = Renderer()->GetPresentationClip()->GetChildren().GetHead(); e; e = e->next)
            if (VQRenderActionTextField* field = FindField(e->instance)) return field;
        return nullptr;
    }
    VQPoint CentreOf(VQPlayerDisplayObject* object) const {
        // The bounds are brought up to date before the rectangle is read. The middle is then
        // converted from stage to view coordinates, which is what the mouse messages take.
        object->EnsureBounds();
        const VQRect r = object->GetGlobalRect();
        return Renderer()->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    VQPoint LeftOf(VQPlayerDisplayObject* object) const {
        object->EnsureBounds();
        const VQRect r = object->GetGlobalRect();
        return Renderer()->StageToView(VQPoint(r.left + 40, (r.top + r.bottom) / 2));
    }
    // Sends the full message series of a double click: down, up, double click, up. An ASSERT that
    // fails in here leaves this helper and not the calling test, which would carry on without an
    // open edit.
    void StartEditing() {
        VQRenderActionTextField* field = SceneField();
        ASSERT_NE(field, nullptr);
        const VQPoint at = CentreOf(field);
        stage->OnLButtonDown(VQStageEditor::kKeyLeftButton, at);
        stage->OnLButtonUp(0, at);
        stage->OnLButtonDblClk(VQStageEditor::kKeyLeftButton, at);
        stage->OnLButtonUp(0, at);
        ASSERT_TRUE(text->IsEditing());
    }
    void Type(const char* letters) {
        for (const char* c = letters; *c; ++c) {
            // The letter's code is passed both as the key and as the character. Keep the text to
            // ASCII: where char is signed, a byte such as 0xE9 would widen to 0xFFE9.
            stage->OnKeyDown(uint16_t(*c), uint16_t(*c), 0);
            stage->OnKeyUp(uint16_t(*c), uint16_t(*c));
        }
    }
    // The saved form of the presentation. Comparing bytes catches anything an undo leaves behind
    // that neither the text nor the undo names would show.
    Bytes Stored() const { return pres_test::SaveDocument(*doc->GetPresentation()); }
    VQString NewestUndoName() const {
        // The names come newest first, and an empty string means that there is no step yet.
        const std::vector<VQString> names = doc->GetUndoNames();
        return names.empty() ? VQString() : names.front();
    }
};

TEST_F(TextStage, ADoubleClickSelectsAllOfTextNeverCommitted) {
    StartEditing();
    VQRenderActionTextField* field = text->GetEditedField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(ribbon.textTools);
    // The selection runs from 0 to the text's length, so the first letter typed replaces the whole
    // of it. Later tests rely on this when they expect exactly what they typed.
    EXPECT_EQ(field->GetSelectionBegin(), 0);
    EXPECT_EQ(field->GetSelectionEnd(), field->GetText().GetLength());
    EXPECT_NE(text->GetCurrentFormat(), nullptr);
}

// The commit's mark on the text data (flag bit 0) was not undone, so the stored form
// after undo differed from the one before the edit.
TEST_F(TextStage, TypingThenAClickOutsideIsOneUndoStepThatUndoes) {
    // Taken before the double click, so that the comparison after undo also covers whatever
    // opening the edit changes.
    const Bytes before = Stored();
    const size_t undoCount = doc->GetUndoNames().size();
    StartEditing();
    const VQString name = text->GetEditedField()->GetName();
    Type("Hi");
    EXPECT_EQ(text->GetEditedField()->GetText(), VQString(u"Hi"));
    // A press in the corner of the view, away from the field, is what ends the edit and commits
    // it.
    stage->OnLButtonDown(VQStageEditor::kKeyLeftButton, VQPoint(2, 2));
    stage->OnLButtonUp(0, VQPoint(2, 2));
    EXPECT_FALSE(text->IsEditing());
    EXPECT_FALSE(ribbon.textTools);
    // Two letters were typed but one step is expected: the step belongs to the edit, not to the
    // key.
    ASSERT_EQ(doc->GetUndoNames().size(), undoCount + 1);
    EXPECT_EQ(NewestUndoName(), VQString(u"Replace Content: ") + name);
    ASSERT_NE(SceneField(), nullptr);
    EXPECT_EQ(SceneField()->GetText(), VQString(u"Hi"));
    doc->OnUndo(-1);
    // The undo changes the document, and the refresh brings the stage in line with it before
    // SceneField is read.
    stage->RefreshStage(false);
    EXPECT_EQ(Stored(), before);
    EXPECT_NE(SceneField()->GetText(), VQString(u"Hi"));
}

// Undo with an edit open undid the step before it and left the edit open on a field the
// stage had made again: typing went nowhere, and the next click recorded an empty
// "Replace Content" step that emptied the redo list.
TEST_F(TextStage, UndoDuringAnEditCommitsItAsItsOwnStepAndUndoesThat) {
    const std::vector<VQString> namesBefore = doc->GetUndoNames();
    // The empty list is a precondition here: with an older step on it, CanUndo would be true with
    // or without an open edit.
    ASSERT_TRUE(namesBefore.empty());
    EXPECT_FALSE(doc->CanUndo());
    StartEditing();
    // The open edit is a step to undo, also on an empty stack.
    EXPECT_TRUE(doc->CanUndo());
    // Both edits work on the same field, so their steps carry the same label. The name lists can
    // then show only how many steps there are, and the stored bytes tell which ones are in force.
    const VQString step = VQString(u"Replace Content: ") + text->GetEditedField()->GetName();
    Type("One");
    stage->OnLButtonDown(VQStageEditor::kKeyLeftButton, VQPoint(2, 2));
    stage->OnLButtonUp(0, VQPoint(2, 2));
    const Bytes afterOne = Stored();
    std::vector<VQString> namesAfterOne = namesBefore;
    namesAfterOne.insert(namesAfterOne.begin(), step);
    ASSERT_EQ(doc->GetUndoNames(), namesAfterOne);

    StartEditing();
    Type("Two");
    // "One" has been committed, so this time the double click leaves a caret and "Two" goes in
    // beside the old letters. The result is read from the field because it depends on where the
    // caret landed.
    const VQString typed = text->GetEditedField()->GetText();
    ASSERT_NE(typed, VQString(u"One"));
    // Two things happen in this one call: the open edit is committed as a second step, and that
    // step is then undone. The undo list is back at one name and the redo list holds the other.
    doc->OnUndo(-1);
    EXPECT_FALSE(text->IsEditing());
    EXPECT_FALSE(ribbon.textTools);
    EXPECT_EQ(Stored(), afterOne);
    EXPECT_EQ(doc->GetUndoNames(), namesAfterOne);
    EXPECT_EQ(doc->GetRedoNames(), std::vector<VQString>{step});
    stage->RefreshStage(false);
    EXPECT_EQ(SceneField()->GetText(), VQString(u"One"));
    // A click on the stage now records nothing: the typed text stays one redo away.
    stage->OnLButtonDown(VQStageEditor::kKeyLeftButton, VQPoint(2, 2));
    stage->OnLButtonUp(0, VQPoint(2, 2));
    EXPECT_EQ(doc->GetUndoNames(), namesAfterOne);
    EXPECT_EQ(doc->GetRedoNames(), std::vector<VQString>{step});

    // The redo has to bring back the text that was still being typed when undo was called, which
    // proves that it was recorded and not dropped.
    doc->OnRedo(-1);
    stage->RefreshStage(false);
    const Bytes afterTwo = Stored();
    EXPECT_NE(afterTwo, afterOne);
    EXPECT_EQ(SceneField()->GetText(), typed);
    std::vector<VQString> namesAfterTwo = namesAfterOne;
    namesAfterTwo.insert(namesAfterTwo.begin(), step);
    EXPECT_EQ(doc->GetUndoNames(), namesAfterTwo);
    EXPECT_TRUE(doc->GetRedoNames().empty());
    doc->OnUndo(-1);
    EXPECT_EQ(Stored(), afterOne);
    doc->OnRedo(-1);
    EXPECT_EQ(Stored(), afterTwo);
}

// The other ways into a replay while an edit is open: a step picked in the undo list
// counts from the list the author saw (the edit's own step comes first), an edit that
// changed nothing records no step, and redo after a changed edit finds the redo list
// emptied by its step as by any new one.
TEST_F(TextStage, PickedStepsAndRedoDuringAnEditStartFromTheEditsOwnStep) {
    const Bytes before = Stored();
    const std::vector<VQString> namesBefore = doc->GetUndoNames();
    StartEditing();
    const VQString step = VQString(u"Replace Content: ") + text->GetEditedField()->GetName();
    Type("One");
    text->FinishTextEditing(true, VQPoint(2, 2));
    const Bytes afterOne = Stored();

    // The list's first entry picked while "Two" is typed: both edits go.
    StartEditing();
    Type("Two");
    // The 1 counts steps in the list without the open edit. Committing "Two" puts one more in
    // front, so two steps are undone and both end up in the redo list.
    doc->OnUndo(1);
    EXPECT_FALSE(text->IsEditing());
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(doc->GetUndoNames(), namesBefore);
    EXPECT_EQ(doc->GetRedoNames(), (std::vector<VQString>{step, step}));
    // No edit is open now, so 1 means a single step: "One" returns and "Two" stays in the redo
    // list for the next part.
    doc->OnRedo(1);
    EXPECT_EQ(Stored(), afterOne);

    // An edit that changed nothing is no step: redo goes on with the list as it was.
    StartEditing();
    // Nothing was typed, so closing the edit must leave the redo list alone. If it recorded a
    // step, "Two" would be gone and the text would still be "One".
    doc->OnRedo(-1);
    EXPECT_FALSE(text->IsEditing());
    EXPECT_TRUE(doc->GetRedoNames().empty());
    stage->RefreshStage(false);
    EXPECT_NE(SceneField()->GetText(), VQString(u"One"));
    doc->OnUndo(-1);
    EXPECT_EQ(Stored(), afterOne);
    // One step must be waiting here, or the next part could not show that a changed edit empties
    // the redo list.
    ASSERT_EQ(doc->GetRedoNames().size(), 1u);

    // A changed edit is a step of its own: it empties the redo list, and redo has
    // nothing more to do.
    StartEditing();
    Type("Three");
    const VQString typed = text->GetEditedField()->GetText();
    doc->OnRedo(-1);
    EXPECT_FALSE(text->IsEditing());
    EXPECT_TRUE(doc->GetRedoNames().empty());
    stage->RefreshStage(false);
    EXPECT_EQ(SceneField()->GetText(), typed);
    std::vector<VQString> names = namesBefore;
    // The two steps are "One" and "Three". The undone "Two" has left both lists.
    names.insert(names.begin(), {step, step});
    EXPECT_EQ(doc->GetUndoNames(), names);
}

TEST_F(TextStage, EscapeThrowsTheEditAway) {
    const size_t undoCount = doc->GetUndoNames().size();
    StartEditing();
    const VQString original = text->GetEditedField()->GetText();
    Type("x");
    // Escape is sent as a key with character 0, unlike the letters from Type.
    stage->OnKeyDown(VQTextEditor::kVirtualKeyEscape, 0, 0);
    EXPECT_FALSE(text->IsEditing());
    EXPECT_EQ(doc->GetUndoNames().size(), undoCount);
    EXPECT_EQ(SceneField()->GetText(), original);
}

TEST_F(TextStage, ACommittedTextIsNotSelectedWholeAgain) {
    StartEditing();
    Type("Hello");
    text->FinishTextEditing(true, VQPoint(2, 2));
    StartEditing();
    VQRenderActionTextField* field = text->GetEditedField();
    // An equal begin and end means a caret without a selection, so further typing adds to the
    // committed text instead of replacing it.
    EXPECT_EQ(field->GetSelectionBegin(), field->GetSelectionEnd());
}

// The release was not taken as a move: where a busy program's last move was merged
// away, the selection of a drag stopped short of where the button came up.
TEST_F(TextStage, ADragSelectsUpToWhereTheButtonComesUp) {
    StartEditing();
    Type("Hello");
    text->FinishTextEditing(true, VQPoint(2, 2));
    StartEditing();
    VQRenderActionTextField* field = text->GetEditedField();
    ASSERT_NE(field, nullptr);
    field->EnsureBounds();
    const VQRect r = field->GetGlobalRect();
    const VQPoint right = Renderer()->StageToView(VQPoint(r.right - 60, (r.top + r.bottom) / 2));
    const VQPoint left = Renderer()->StageToView(VQPoint(r.left + 60, (r.top + r.bottom) / 2));
    // The drag runs from right to left, and its last move message stops at the centre. Only the
    // release reports the left point, so a selection from 0 to 5 shows that the release was
    // counted. Dragging backwards still gives a begin below the end.
    stage->OnLButtonDown(VQStageEditor::kKeyLeftButton, right);
    stage->OnMouseMove(VQStageEditor::kKeyLeftButton, CentreOf(field));
    stage->OnLButtonUp(0, left);
    EXPECT_EQ(field->GetSelectionBegin(), 0);
    EXPECT_EQ(field->GetSelectionEnd(), 5);
}

TEST_F(TextStage, GrowAndShrinkRunByRun) {
    StartEditing();
    Type("abcd");
    VQRenderActionTextField* field = text->GetEditedField();
    // Builds two runs, "ab" at size 10 and "cd" at size 21, so that the whole selection has no
    // single size.
    field->SetSelection(0, 2);
    text->RefreshTextFormat();
    ribbon.sizeText = VQString(u"10");
    text->RunCommand(VQTextEditor::kSizeBox);
    field->SetSelection(2, 4);
    text->RefreshTextFormat();
    ribbon.sizeText = VQString(u"21");
    text->RunCommand(VQTextEditor::kSizeBox);
    field->SetSelection(0, 4);
    text->RefreshTextFormat();
    EXPECT_FALSE(IsDefinedSize(text->GetCurrentFormat()));
    // With no common size to start from, every run steps from its own: 10 becomes 11 and 21
    // becomes 22. Shrinking "cd" afterwards gives 20 and not 21, since 21 is not a listed size.
    text->RunCommand(VQTextEditor::kGrowFont);
    EXPECT_EQ(SizeAt(field, 0), 11);
    EXPECT_EQ(SizeAt(field, 3), 22);
    field->SetSelection(2, 4);
    text->RefreshTextFormat();
    text->RunCommand(VQTextEditor::kShrinkFont);
    EXPECT_EQ(SizeAt(field, 3), 20);
}

TEST_F(TextStage, TheMaximumPointSizeCapsTypedAndGrownSizes) {
    StartEditing();
    VQRenderActionTextField* field = text->GetEditedField();
    // The cap is read when editing starts.
    text->FinishTextEditing(false, VQPoint(2, 2));
    // The cap is a member on the field itself, so it is set between two edits and the second one
    // picks it up.
    SceneField()->SetMember(u"VQMaximumPointSize", VQRenderActionObject(24));
    StartEditing();
    field = text->GetEditedField();
    EXPECT_EQ(text->GetMaximumPointSize(), 24);
    ribbon.sizeText = VQString(u"36");
    // 36 is above the cap of 24, so the text gets 24, the size box is corrected to match and a
    // notice is raised. The 20 entered later is below the cap and is taken as it is.
    text->RunCommand(VQTextEditor::kSizeBox);
    EXPECT_EQ(SizeAt(field, 0), 24);
    EXPECT_EQ(ribbon.sizes[VQTextEditor::kSizeBox], VQString(u"24"));
    ASSERT_FALSE(stageHost.notices.empty());
    EXPECT_EQ(stageHost.notices.back(), 22061u);
    ribbon.sizeText = VQString(u"20");
    text->RunCommand(VQTextEditor::kSizeBox);
    EXPECT_EQ(SizeAt(field, 0), 20);
}

TEST_F(TextStage, BoldFollowsTheMajorityAndMakesEveryRunBold) {
    StartEditing();
    Type("abcd");
    VQRenderActionTextField* field = text->GetEditedField();
    // The font is chosen first because bold depends on the family having a bold face.
    ribbon.chosenFont = VQString(u"DejaVu Sans");
    field->SelectAll();
    text->RefreshTextFormat();
    text->RunCommand(VQTextEditor::kFontBox);
    ASSERT_TRUE(text->IsBoldAvailable());
    // Makes "ab" bold and leaves "cd" plain. Two characters of four are no majority, so the toggle
    // reads as off and the next press turns bold on for the whole selection. Flipping each run
    // would merely swap the two halves.
    field->SetSelection(0, 2);
    text->RefreshTextFormat();
    text->RunCommand(VQTextEditor::kBold);
    field->SetSelection(0, 4);
    text->RefreshTextFormat();
    // Half bold: the toggle shows off.
    EXPECT_FALSE(text->IsBoldOn());
    EXPECT_TRUE(text->IsCommandEnabled(VQTextEditor::kBold));
    text->RunCommand(VQTextEditor::kBold);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(BoolAt(field, i, F::kBold)) << i;
    text->RefreshTextFormat();
    EXPECT_TRUE(text->IsBoldOn());
}

TEST_F(TextStage, AFamilyWithoutABoldFaceDisablesBold) {
    if (!Family(u"D050000L")) GTEST_SKIP() << "not installed";
    StartEditing();
    ribbon.chosenFont = VQString(u"D050000L");
    // Choosing the family is enough: availability, the enabled state and the toggle all follow
    // from it without a bold command being run.
    text->RunCommand(VQTextEditor::kFontBox);
    EXPECT_FALSE(text->IsBoldAvailable());
    EXPECT_FALSE(text->IsCommandEnabled(VQTextEditor::kBold));
    EXPECT_FALSE(text->IsBoldOn());
}

TEST_F(TextStage, ParagraphCommandsAndTheirStates) {
    StartEditing();
    // Commands without a rule of their own are disabled rather than doing nothing.
    for (uint32_t id : {32787u, 32937u, 32939u, 32935u, 32934u, 33081u})
        EXPECT_FALSE(text->IsCommandEnabled(id)) << id;
    // Increase Indent was disabled at indent 0, so no indent could ever be started.
    EXPECT_TRUE(text->IsCommandEnabled(VQTextEditor::kIncreaseIndent));
    EXPECT_FALSE(text->IsCommandEnabled(VQTextEditor::kDecreaseIndent));
    // Starts from indent 0, where decreasing is disabled, and goes to 25 and then 50, after which
    // decreasing becomes available.
    text->RunCommand(VQTextEditor::kIncreaseIndent);
    text->RunCommand(VQTextEditor::kIncreaseIndent);
    EXPECT_EQ(text->GetCurrentFormat()->GetProperty(F::kBlockIndent).Dereference()->ToNumber(), 50);
    EXPECT_TRUE(text->IsCommandEnabled(VQTextEditor::kDecreaseIndent));
    text->RunCommand(VQTextEditor::kAlignCenter);
    EXPECT_TRUE(text->IsCommandChecked(VQTextEditor::kAlignCenter));
    EXPECT_FALSE(text->IsCommandChecked(VQTextEditor::kJustify));
    text->RunCommand(33355);  // "2.0"
    VQRenderActionTextField* field = text->GetEditedField();
    // The format is read over the whole text, so the alignment and the leading must hold
    // throughout it to come back as single values.
    field->SelectAll();
    text->RefreshTextFormat();
    const F* format = text->GetCurrentFormat();
    EXPECT_EQ(format->GetProperty(F::kAlign).Dereference()->GetString(), VQString(u"center"));
    // The ratio of the 2.0 label is 1, so the leading is one full font size, whatever size the
    // sample text has.
    EXPECT_EQ(format->GetProperty(F::kLeading).Dereference()->ToNumber(),
              format->GetProperty(F::kSize).Dereference()->ToNumber());
}

// The editing mode's own background was put back when editing ended, so the background
// the author chose was lost at the commit.
TEST_F(TextStage, TheChosenBlockBackgroundIsWhatTheCommitStores) {
    StartEditing();
    ribbon.buttonColour = 0x336699;
    text->RunCommand(VQTextEditor::kTextBlockBackground);
    text->FinishTextEditing(true, VQPoint(2, 2));
    auto* data = dynamic_cast<VQActionTextFieldData*>(text->FindTextFieldData(nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->GetTextFormat().background);
    // The ribbon's colour has no alpha. The stored one carries it in the lowest byte, so 0x336699
    // becomes 0x336699FF.
    EXPECT_EQ(data->GetTextFormat().backgroundColor, 0x336699FFu);
    // No Background twice gives the background back with its colour.
    StartEditing();
    EXPECT_FALSE(text->IsCommandChecked(VQTextEditor::kNoBackground));
    // The first press takes the background away and the second brings it back. The colour has to
    // survive in between, as the ribbon is not asked to supply it again by the test.
    text->RunCommand(VQTextEditor::kNoBackground);
    EXPECT_TRUE(text->IsCommandChecked(VQTextEditor::kNoBackground));
    text->RunCommand(VQTextEditor::kNoBackground);
    text->FinishTextEditing(true, VQPoint(2, 2));
    data = dynamic_cast<VQActionTextFieldData*>(text->FindTextFieldData(nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->GetTextFormat().background);
    EXPECT_EQ(data->GetTextFormat().backgroundColor, 0x336699FFu);
}

}  // namespace

// The theme settings form without its window: each commit is one undo step under its
// own text, and undo and redo show in the form.
#include <gtest/gtest.h>

#include <map>

#include "assets/theme/VQCAssetTheme.h"
#include "designer/document/VQDesignerDoc.h"
#include "designer/settings/VQThemeSettingsForm.h"
#include "studio/document/tests/document_test_support.h"

using namespace doc_test;

namespace {

// Runs the settings form against controls kept in two maps and a real design document. A test puts
// a value into a map and calls Commit, the form reads it back through the controls and changes the
// theme, and the document records the undo step. The other way round, a change to the attached
// theme, by undo, redo or other code, makes the form write the maps again. The form must be
// attached to a theme before a commit and detached while that theme still exists.
struct FakeSettingsControls : VQThemeSettingsControls {
    std::string GetText(int32_t id) const override {
        auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }
    void SetText(int32_t id, const std::string& text) override { texts[id] = text; }
    // The count comes first because at() throws for an id that was never set; such a box reads as
    // unchecked.
    bool IsChecked(int32_t id) const override { return checks.count(id) && checks.at(id); }
    void SetChecked(int32_t id, bool on) override { checks[id] = on; }
    std::map<int32_t, std::string> texts;
    std::map<int32_t, bool> checks;
};

// The order of the members matters: the document is built on the host and the form on the
// controls, so each must stand after what it refers to.
struct SettingsFixture {
    RecordingHost host;
    VQDesignerDoc doc{host};
    FakeSettingsControls controls;
    VQThemeSettingsForm form{controls};
    SettingsFixture() {
        // The theme to attach comes from the new document, so this runs first. EXPECT is used
        // because the ASSERT macros return from the function, which a constructor does not allow.
        EXPECT_TRUE(doc.OnNewDocument());
        form.Attach(doc.GetTheme());
    }
    // Detaches while the document and its theme are still alive, as the members are destroyed
    // after this body.
    ~SettingsFixture() { form.Attach(nullptr); }
    VQCAssetTheme& Theme() { return *doc.GetTheme(); }
    // Types into the control and commits it.
    void Type(int32_t id, const std::string& text) {
        // Writes the map directly, as typing would; the theme learns of the text at Commit.
        controls.texts[id] = text;
        form.Commit(id);
    }
};

}  // namespace

TEST(ThemeSettingsForm, TheInitialUpdateFillsTheForm) {
    SettingsFixture f;
    EXPECT_EQ(f.controls.texts[VQThemeSettingsForm::kThemeName], f.Theme().GetName().ToUtf8());
    // The three id controls hold consecutive pieces of one formatted id, without the hyphens that
    // join them.
    VQString id;
    f.Theme().GetThemeId().Format(&id);
    EXPECT_EQ(f.controls.texts[VQThemeSettingsForm::kIdFirst] + "-" + f.controls.texts[VQThemeSettingsForm::kIdSecond] +
                  "-" + f.controls.texts[VQThemeSettingsForm::kIdThird],
              id.ToUtf8());
    EXPECT_EQ(f.controls.texts[VQThemeSettingsForm::kVersionMajor], std::to_string(f.Theme().GetVersionMajor()));
}

TEST(ThemeSettingsForm, ANameChangeIsOneNamedStepAndNoChangeIsNone) {
    SettingsFixture f;
    const std::string old = f.Theme().GetName().ToUtf8();
    // Committing the name the theme already has must leave the undo list empty, or merely leaving
    // the field would add a step.
    f.Type(VQThemeSettingsForm::kThemeName, old);
    EXPECT_FALSE(f.doc.CanUndo());
    f.Type(VQThemeSettingsForm::kThemeName, "Harbour Lights");
    EXPECT_EQ(f.Theme().GetName(), VQString(u"Harbour Lights"));
    ASSERT_EQ(f.doc.GetUndoNames().size(), 1u);
    EXPECT_EQ(f.doc.GetUndoNames()[0].ToUtf8(), "Change Name From \"" + old + "\" to \"Harbour Lights\"");
    f.doc.OnUndo(-1);
    EXPECT_EQ(f.controls.texts[VQThemeSettingsForm::kThemeName], old);
}

TEST(ThemeSettingsForm, DesignerFieldsEachWithTheirTextAndUndoShowsTheOldValue) {
    const struct {
        int32_t control;
        const char* undoText;
    } cases[] = {
        {VQThemeSettingsForm::kDesignerName, "Change Theme Designer Name"},
        {VQThemeSettingsForm::kDesignerCompany, "Change Theme Designer Company"},
        {VQThemeSettingsForm::kDesignerContact, "Change Theme Designer Contact"},
        {VQThemeSettingsForm::kDesignerNotes, "Change Theme Designer Notes"},
    };
    for (const auto& c : cases) {
        SettingsFixture f;
        f.Type(c.control, "first");
        // Two commits to one field stay two steps, so a single undo goes back to "first" and not
        // to the empty form. The line break must come through undo and redo unchanged.
        f.Type(c.control, "second\nline");
        ASSERT_EQ(f.doc.GetUndoNames().size(), 2u) << c.undoText;
        EXPECT_EQ(f.doc.GetUndoNames()[0].ToUtf8(), c.undoText);
        f.doc.OnUndo(-1);
        EXPECT_EQ(f.controls.texts[c.control], "first") << c.undoText;
        f.doc.OnRedo(-1);
        EXPECT_EQ(f.controls.texts[c.control], "second\nline") << c.undoText;
    }
}

TEST(ThemeSettingsForm, OnlyTheMinorChangedSetsAllThreeInOneStep) {
    SettingsFixture f;
    const uint32_t major = f.Theme().GetVersionMajor(), build = f.Theme().GetVersionBuild();
    // Adding 3 to the present minor number makes this a real change whatever version a new design
    // starts with. The major and build numbers are set along with it from their own controls, so
    // they must come out as they were.
    f.Type(VQThemeSettingsForm::kVersionMinor, std::to_string(f.Theme().GetVersionMinor() + 3));
    ASSERT_EQ(f.doc.GetUndoNames().size(), 1u);
    EXPECT_EQ(f.doc.GetUndoNames()[0], VQString(u"Change Theme Version"));
    EXPECT_EQ(f.Theme().GetVersionMajor(), major);
    EXPECT_EQ(f.Theme().GetVersionBuild(), build);
    // A version set by other code shows at once.
    f.Theme().SetVersion(7, 8, 9);
    EXPECT_EQ(f.controls.texts[VQThemeSettingsForm::kVersionBuild], "9");
}

TEST(ThemeSettingsForm, AutoIncrementIsTheThemesOptionBitWithUndo) {
    SettingsFixture f;
    f.controls.checks[VQThemeSettingsForm::kAutoIncrement] = true;
    f.form.Commit(VQThemeSettingsForm::kAutoIncrement);
    // The option word holds several bits, so the test masks out this one. The box being unchecked
    // after the undo also shows that a new theme starts with it off.
    EXPECT_TRUE(f.Theme().GetThemeOptionWord() & VQCAssetTheme::kOptionIncrementBuild);
    ASSERT_EQ(f.doc.GetUndoNames().size(), 1u);
    EXPECT_EQ(f.doc.GetUndoNames()[0], VQString(u"Auto-increment Version Build Number"));
    f.doc.OnUndo(-1);
    EXPECT_FALSE(f.controls.checks[VQThemeSettingsForm::kAutoIncrement]);
}

TEST(ThemeSettingsForm, ANewUniqueIdShowsAndUndoRestoresIt) {
    SettingsFixture f;
    // A copy, not a reference: the commit makes the form write over the same map.
    const auto before = f.controls.texts;
    f.form.Commit(VQThemeSettingsForm::kGenerateId);
    // Joined, the parts need to differ in one place at least; after the undo each part is compared
    // by itself.
    EXPECT_NE(f.controls.texts[VQThemeSettingsForm::kIdFirst] + f.controls.texts[VQThemeSettingsForm::kIdSecond] +
                  f.controls.texts[VQThemeSettingsForm::kIdThird],
              before.at(VQThemeSettingsForm::kIdFirst) + before.at(VQThemeSettingsForm::kIdSecond) +
                  before.at(VQThemeSettingsForm::kIdThird));
    ASSERT_EQ(f.doc.GetUndoNames().size(), 1u);
    EXPECT_EQ(f.doc.GetUndoNames()[0], VQString(u"Change Theme Unique ID"));
    f.doc.OnUndo(-1);
    for (int32_t id : {VQThemeSettingsForm::kIdFirst, VQThemeSettingsForm::kIdSecond, VQThemeSettingsForm::kIdThird})
        EXPECT_EQ(f.controls.texts[id], before.at(id));
}

// The arguments are the window's width, the group's left and right edge and the edits' right edge.
// At 1000 the group ends at 1000 - 10 = 990, and the edits keep their distance of 760 - 740 = 20,
// ending at 970. At 300 the sum would give 290, so the designed 760 and 740 hold.
TEST(ThemeSettingsForm, WideningNeverShrinksBelowTheDesign) {
    // Group from 10 to 760, name edit's right edge 740.
    EXPECT_EQ(VQThemeSettingsForm::RightEdges(1000, 10, 760, 740).groups, 990);
    EXPECT_EQ(VQThemeSettingsForm::RightEdges(1000, 10, 760, 740).edits, 970);
    EXPECT_EQ(VQThemeSettingsForm::RightEdges(300, 10, 760, 740).groups, 760);
    EXPECT_EQ(VQThemeSettingsForm::RightEdges(300, 10, 760, 740).edits, 740);
}

// The contact and notes edits take line breaks: the design keeps them through a save and
// a reopen, and the form shows them again.
TEST(ThemeSettingsForm, LineBreaksInTheContactAndNotesSurviveSaveAndReopen) {
    const std::string path = TestFolder("settings") + "lines.vqcd";
    const std::string contact = "Harbour Studio\nQuay 4\n", notes = "First line\n\nThird line\nend";
    {
        // The inner block ends the first document before the file is opened again, so what is read
        // below can come from the file alone.
        SettingsFixture f;
        f.Type(VQThemeSettingsForm::kDesignerContact, contact);
        f.Type(VQThemeSettingsForm::kDesignerNotes, notes);
        const VQString target = Path(path);
        ASSERT_TRUE(f.doc.DoSave(&target, true));
    }
    RecordingHost host;
    // No fixture here, since its constructor would start a new design.
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(path)));
    EXPECT_EQ(doc.GetTheme()->GetDesignerContact().ToUtf8(), contact);
    EXPECT_EQ(doc.GetTheme()->GetDesignerNotes().ToUtf8(), notes);
    FakeSettingsControls controls;
    VQThemeSettingsForm form(controls);
    form.Attach(doc.GetTheme());
    EXPECT_EQ(controls.texts[VQThemeSettingsForm::kDesignerContact], contact);
    EXPECT_EQ(controls.texts[VQThemeSettingsForm::kDesignerNotes], notes);
    // Committing what the form shows changes nothing.
    const size_t steps = doc.GetUndoNames().size();
    // The text with its line breaks must come back from the control equal to the theme's, or an
    // untouched field would add an undo step.
    form.Commit(VQThemeSettingsForm::kDesignerNotes);
    EXPECT_EQ(doc.GetUndoNames().size(), steps);
    // Without the fixture's destructor the form has to be detached by hand before the document
    // goes.
    form.Attach(nullptr);
}

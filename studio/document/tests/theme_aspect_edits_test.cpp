// The theme's own aspects and canvas colour as the theme author changes them: each
// command is one undo step that takes the presentation along, and undo puts both back.
#include "studio/document/stage/VQThemeAspectEdits.h"

#include <gtest/gtest.h>

#include <memory>

#include "assets/theme/VQCAssetTheme.h"
#include "document_test_support.h"
#include "foundation/undo/containers/VQNamedUndoObjectList.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/stage/VQPresentationCommands.h"
#include "studio/document/stage/VQStageStrings.h"

namespace {

using namespace doc_test;
namespace Edits = VQThemeAspectEdits;

// The sample theme with its sample presentation in a document.
struct ThemeAspects : ::testing::Test {
    RecordingHost host;
    std::unique_ptr<VQAppThemeDoc> doc;

    void SetUp() override {
        const std::string folder = TestFolder("theme-aspects");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(host);
        ASSERT_TRUE(doc->LoadThemeFile(Path(folder + "sample.vqct"), true, true));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // default aspect without checking it for null.
        ASSERT_NE(Theme()->GetDefaultAspect(), nullptr);
    }
    VQCAssetTheme* Theme() const { return doc->GetTheme(); }
    VQCPresentation* Presentation() const { return doc->GetPresentation(); }
    std::vector<VQString> AspectNames() const {
        std::vector<VQString> names;
        // The list hands out plain undo objects, and the cast is unchecked, so it relies on this
        // list holding nothing but aspects. The names keep the list's order, which the tests
        // compare too.
        for (VQUndoObject* aspect : *Theme()->GetAspects())
            names.push_back(static_cast<VQPresentationAspect*>(aspect)->GetName());
        return names;
    }
    VQString NewestUndoName() const {
        const std::vector<VQString> names = doc->GetUndoNames();
        return names.empty() ? VQString() : names.front();
    }
    std::pair<int32_t, int32_t> PixelsOf(const VQPresentationAspect& aspect) const {
        int32_t width = 0, height = 0;
        aspect.GetSizeInPixels(width, height);
        return {width, height};
    }
};

}  // namespace

TEST_F(ThemeAspects, AddingAndChoosingTheDefaultAreStepsTheyUndo) {
    // The name and the size are copied before any edit, so they still hold the old values when the
    // undo is checked.
    const VQString first = Theme()->GetDefaultAspect()->GetName();
    const std::pair<int32_t, int32_t> firstSize = PixelsOf(Presentation()->GetAspect());
    const Bytes before = pres_test::SaveDocument(*Presentation());
    // With a single aspect there is nothing to fall back on, so deleting is refused. A width of 0
    // is refused as well, and neither call may leave a step behind.
    EXPECT_FALSE(Edits::CanDeleteDefaultAspect(*doc));
    EXPECT_FALSE(Edits::AddAspect(*doc, VQString(u"Flat"), 0, 100));

    ASSERT_TRUE(Edits::AddAspect(*doc, VQString(u"Wide"), firstSize.first + 300, firstSize.second));
    EXPECT_EQ(AspectNames(), (std::vector<VQString>{first, VQString(u"Wide")}));
    EXPECT_EQ(NewestUndoName(), VQStageStringWith(VQStageText::kAddAspect, VQString(u"Wide")));
    // Adding leaves the default (and the presentation) as they were.
    int selected = -1;
    // The entries come back in the list's order, and the default's position is written to
    // selected: 0 for the original, and 1 once "Wide" has been chosen.
    std::vector<Edits::AspectEntry> entries = Edits::DefaultAspectEntries(*doc, selected);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(Edits::CanDeleteDefaultAspect(*doc));

    // The default again changes nothing.
    EXPECT_FALSE(Edits::SetDefaultAspect(*doc, *entries[0].aspect));
    EXPECT_EQ(doc->GetUndoNames().size(), 1u);
    // Choosing the default also resizes the presentation. The 300 extra pixels of width make sure
    // that the two sizes differ, so the check cannot pass by chance.
    ASSERT_TRUE(Edits::SetDefaultAspect(*doc, *entries[1].aspect));
    EXPECT_EQ(Theme()->GetDefaultAspect(), entries[1].aspect);
    EXPECT_EQ(PixelsOf(Presentation()->GetAspect()), PixelsOf(*entries[1].aspect));
    EXPECT_EQ(NewestUndoName(), VQStageStringWith(VQStageText::kChangeDefaultAspect, first, VQString(u"Wide")));
    EXPECT_EQ(doc->GetUndoNames().size(), 2u);
    Edits::DefaultAspectEntries(*doc, selected);
    EXPECT_EQ(selected, 1);

    // Undo goes backwards: the first call returns the default and the presentation's size, and the
    // second removes "Wide". After that the saved presentation must match byte for byte.
    doc->OnUndo(-1);
    EXPECT_EQ(Theme()->GetDefaultAspect()->GetName(), first);
    EXPECT_EQ(PixelsOf(Presentation()->GetAspect()), firstSize);
    doc->OnUndo(-1);
    EXPECT_EQ(AspectNames(), std::vector<VQString>{first});
    EXPECT_EQ(pres_test::SaveDocument(*Presentation()), before);
    doc->OnRedo(-1);
    doc->OnRedo(-1);
    EXPECT_EQ(Theme()->GetDefaultAspect()->GetName(), VQString(u"Wide"));
    EXPECT_EQ(PixelsOf(Presentation()->GetAspect()), PixelsOf(*Theme()->GetDefaultAspect()));
}

TEST_F(ThemeAspects, EditingTheDefaultResizesThePresentationAndUndoes) {
    // The pointer is kept across the edit and its undo, because the aspect is changed in place and
    // not replaced by a new object.
    VQPresentationAspect* aspect = Theme()->GetDefaultAspect();
    const VQString name = aspect->GetName();
    const std::pair<int32_t, int32_t> size = PixelsOf(*aspect);
    const Bytes before = pres_test::SaveDocument(*Presentation());
    // An unchanged name and size is no edit, and a height of 0 is not accepted. Both answer false,
    // and the count of one step further down shows that they recorded nothing.
    EXPECT_FALSE(Edits::EditDefaultAspect(*doc, name, size.first, size.second));
    EXPECT_FALSE(Edits::EditDefaultAspect(*doc, name, size.first, 0));

    ASSERT_TRUE(Edits::EditDefaultAspect(*doc, VQString(u"Tall"), size.first, size.second + 100));
    EXPECT_EQ(aspect->GetName(), VQString(u"Tall"));
    EXPECT_EQ(PixelsOf(*aspect), std::pair(size.first, size.second + 100));
    EXPECT_EQ(PixelsOf(Presentation()->GetAspect()), PixelsOf(*aspect));
    // The content moved down by half the growth to stay centred.
    EXPECT_NE(pres_test::SaveDocument(*Presentation()), before);
    // The step is labelled with the name the aspect had before the edit, not with "Tall".
    EXPECT_EQ(NewestUndoName(), VQStageStringWith(VQStageText::kEditAspect, name));
    EXPECT_EQ(doc->GetUndoNames().size(), 1u);

    doc->OnUndo(-1);
    EXPECT_EQ(aspect->GetName(), name);
    EXPECT_EQ(PixelsOf(*aspect), size);
    EXPECT_EQ(pres_test::SaveDocument(*Presentation()), before);
}

TEST_F(ThemeAspects, DeletingTheDefaultTakesTheFirstRemainingAndUndoes) {
    VQPresentationAspect* first = Theme()->GetDefaultAspect();
    EXPECT_FALSE(Edits::DeleteDefaultAspect(*doc));
    ASSERT_TRUE(Edits::AddAspect(*doc, VQString(u"Wide"), 1000, 400));
    int selected = -1;
    std::vector<Edits::AspectEntry> entries = Edits::DefaultAspectEntries(*doc, selected);
    // "Wide" has to be the default first, since the delete command takes no aspect and works on
    // the current default.
    ASSERT_TRUE(Edits::SetDefaultAspect(*doc, *entries[1].aspect));

    ASSERT_TRUE(Edits::DeleteDefaultAspect(*doc));
    EXPECT_EQ(AspectNames(), std::vector<VQString>{first->GetName()});
    EXPECT_EQ(Theme()->GetDefaultAspect(), first);
    EXPECT_EQ(NewestUndoName(), VQStageStringWith(VQStageText::kDeleteAspect, VQString(u"Wide")));
    // The last aspect stays.
    EXPECT_FALSE(Edits::CanDeleteDefaultAspect(*doc));
    EXPECT_FALSE(Edits::DeleteDefaultAspect(*doc));

    // One undo reverses both halves of the delete: "Wide" returns to its place after the first
    // aspect and is the default again.
    doc->OnUndo(-1);
    EXPECT_EQ(AspectNames(), (std::vector<VQString>{first->GetName(), VQString(u"Wide")}));
    EXPECT_EQ(Theme()->GetDefaultAspect()->GetName(), VQString(u"Wide"));
}

TEST_F(ThemeAspects, CanvasColourIsTheThemesAndThePresentationsInOneStep) {
    const uint32_t themeColor = Theme()->GetBackgroundColor();
    const uint32_t showColor = Presentation()->GetBackgroundColor();
    const uint32_t currentRef = Edits::ThemeBackgroundColorRef(*doc);
    // The colour reference carries no alpha, while the theme's colour keeps it in the lowest byte,
    // so that byte is filled with 0xFF before the two are compared.
    EXPECT_EQ(VQPresentationCommands::PresentationColorOf(currentRef), themeColor | 0xFF);
    // The theme's own colour again: nothing to record (the caller beeps).
    ASSERT_EQ(themeColor & 0xFF, 0xFFu);
    EXPECT_FALSE(Edits::SetThemeBackgroundColor(*doc, currentRef));
    EXPECT_FALSE(doc->CanUndo());
    // Picks the second colour when the theme already has the first, so that the call below really
    // changes something.
    const uint32_t other = currentRef == 0x00336699 ? 0x00102030 : 0x00336699;
    ASSERT_TRUE(Edits::SetThemeBackgroundColor(*doc, other));
    const uint32_t expected = VQPresentationCommands::PresentationColorOf(other);
    EXPECT_EQ(Theme()->GetBackgroundColor(), expected);
    EXPECT_EQ(Presentation()->GetBackgroundColor(), expected);
    EXPECT_EQ(Edits::ThemeBackgroundColorRef(*doc), other);
    EXPECT_EQ(doc->GetUndoNames(), std::vector<VQString>{VQString(u"Default Theme Background Color")});
    EXPECT_FALSE(Edits::SetThemeBackgroundColor(*doc, other));

    doc->OnUndo(-1);
    // The theme and the presentation each return to a colour of their own, which need not have
    // been the same before the step.
    EXPECT_EQ(Theme()->GetBackgroundColor(), themeColor);
    EXPECT_EQ(Presentation()->GetBackgroundColor(), showColor);
}

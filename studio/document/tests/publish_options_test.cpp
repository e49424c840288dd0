/*
 * Runs the print and playback option commands against a document that has loaded a copy of the
 * sample theme. Each test changes an option through a command, then reads the result back from the
 * presentation and checks the document's modified flag, its undo list, or both. Toggles, the title
 * and colours mark the document without recording an undo step, while a layout change records one.
 * The commands' results matter too: false means that the call was refused or that the value was
 * already set.
 */
#include "studio/document/publish/VQPublishOptionCommands.h"

#include <gtest/gtest.h>

#include <memory>

#include "document_test_support.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/shell/commands/VQCommandIds.h"

using namespace doc_test;
namespace Options = VQPublishOptionCommands;
using P = VQCPresentation;

namespace {

// The host is declared before the document that is built on it, so it is destroyed after the
// document.
struct PublishOptions : ::testing::Test {
    RecordingHost host;
    std::unique_ptr<VQAppThemeDoc> doc;

    void SetUp() override {
        const std::string folder = TestFolder("options");
        // With no copy options, copy_file throws if the target exists, so the folder must not
        // still hold a copy from an earlier run.
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(host);
        ASSERT_TRUE(doc->LoadThemeFile(Path(folder + "sample.vqct"), true, true));
        // Starts from an unmodified document, so that a later modified flag can only come from the
        // command under test.
        doc->SetModifiedFlag(false);
    }
    P* Presentation() const { return doc->GetPresentation(); }
    int UndoCount() const { return int(doc->GetUndoNames().size()); }
};

}  // namespace

// Regression: print settings and the playback options changed the presentation but left
// the document unmodified, so closing it lost them.
TEST_F(PublishOptions, EveryToggleFlipsItsBitAndMarksTheDocumentModifiedWithoutAnUndoStep) {
    // The option field tells which word holds the bit: the presentation's options when true, its
    // print flags when false.
    struct Case {
        uint32_t command;
        uint32_t bit;
        bool option;
    };
    const Case cases[] = {
        {VQPublishCommands::kIncludeTitle, P::kPrintTitle, false},
        {VQPublishCommands::kIncludePageNumbers, P::kPrintPageNumbers, false},
        {VQPublishCommands::kIncludeLabels, P::kPrintLabels, false},
        {VQPublishCommands::kTitleUnderline, P::kPrintTitleUnderline, false},
        {VQPublishCommands::kBodyUnderline, P::kPrintBodyUnderline, false},
        {VQPublishCommands::kPlaybackButtons, VQPresentation::kOptionPlayerControls, true},
        {VQPublishCommands::kClicksAdvancePlayback, VQPresentation::kOptionClickToAdvance, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Cleared for every row; otherwise the mark left by the first toggle would satisfy the
        // check for the rest.
        doc->SetModifiedFlag(false);
        const uint32_t before = c.option ? Presentation()->GetOptions() : Presentation()->GetPrintFlags();
        const bool wasChecked = Options::GetState(*doc, c.command).checked;
        EXPECT_EQ(wasChecked, (before & c.bit) != 0);
        ASSERT_TRUE(Options::Toggle(*doc, c.command));
        const uint32_t after = c.option ? Presentation()->GetOptions() : Presentation()->GetPrintFlags();
        // Compares the whole word, so a toggle that also disturbed a neighbouring bit fails. The
        // exclusive or works from either starting state: 0101 with bit 0100 gives 0001, and a
        // second toggle would give 0101 again.
        EXPECT_EQ(after, before ^ c.bit);
        EXPECT_EQ(Options::GetState(*doc, c.command), (Options::State{true, !wasChecked}));
        EXPECT_TRUE(doc->IsModified());
    }
    EXPECT_EQ(UndoCount(), 0);
    // A publish command that is not an on/off option is refused.
    EXPECT_FALSE(Options::Toggle(*doc, VQPublishCommands::kViewer));
}

TEST_F(PublishOptions, AFontWithoutAnItalicFaceClearsItalicAndDisablesIt) {
    // The last two arguments say whether the font has a bold and an italic face, in that order.
    ASSERT_TRUE(Options::SetFontFace(*doc, Options::PrintText::title, VQString(u"Both"), true, true));
    ASSERT_TRUE(Options::Toggle(*doc, VQPublishCommands::kTitleItalic));
    ASSERT_TRUE(Options::Toggle(*doc, VQPublishCommands::kTitleBold));
    EXPECT_EQ(Options::GetState(*doc, VQPublishCommands::kTitleItalic), (Options::State{true, true}));

    doc->SetModifiedFlag(false);
    ASSERT_TRUE(Options::SetFontFace(*doc, Options::PrintText::title, VQString(u"Upright"), true, false));
    EXPECT_EQ(Presentation()->GetTitleFontFace(), VQString(u"Upright"));
    EXPECT_TRUE(doc->IsModified());
    // The chosen style and the bit that allows it go together, so italic cannot stay set while its
    // command is disabled.
    EXPECT_EQ(Presentation()->GetPrintFlags() & (P::kPrintTitleItalic | P::kPrintAllowTitleItalic), 0u);
    EXPECT_EQ(Options::GetState(*doc, VQPublishCommands::kTitleItalic), (Options::State{false, false}));
    EXPECT_FALSE(Options::Toggle(*doc, VQPublishCommands::kTitleItalic));
    // Bold stays as it was; the body's styles are untouched.
    EXPECT_EQ(Options::GetState(*doc, VQPublishCommands::kTitleBold), (Options::State{true, true}));

    ASSERT_TRUE(Options::SetFontFace(*doc, Options::PrintText::body, VQString(u"Plain"), false, false));
    EXPECT_EQ(Presentation()->GetBodyFontFace(), VQString(u"Plain"));
    EXPECT_FALSE(Options::GetState(*doc, VQPublishCommands::kBodyBold).enabled);
    EXPECT_EQ(Options::GetState(*doc, VQPublishCommands::kTitleBold), (Options::State{true, true}));
    // The same face and faces again change nothing.
    EXPECT_FALSE(Options::SetFontFace(*doc, Options::PrintText::body, VQString(u"Plain"), false, false));
}

TEST_F(PublishOptions, SizeTextIsReadAsANumberTruncated) {
    struct Case {
        const char16_t* text;
        int32_t size;
    };
    // The whole text must be a number once outer spaces are dropped: "14pt" gives 0, not 14.
    // Fractions are cut toward zero, so -3.5 gives -3. Values too large stop at INT32_MAX, and
    // "nan" gives 0; converting either straight to an integer would be undefined.
    const Case cases[] = {{u"14", 14}, {u" 14 ", 14}, {u"14.9", 14}, {u"-3.5", -3}, {u"abc", 0}, {u"", 0},
                          {u"14pt", 0}, {u"1e2", 100}, {u"nan", 0}, {u"99999999999", INT32_MAX}};
    for (const Case& c : cases) EXPECT_EQ(Options::FontSizeOfText(VQString(c.text)), c.size) << VQString(c.text).ToUtf8();

    ASSERT_TRUE(Options::SetFontSizeText(*doc, Options::PrintText::title, VQString(u"14")));
    EXPECT_EQ(Presentation()->GetTitleFontSize(), 14);
    EXPECT_TRUE(doc->IsModified());
    // Text that is no number is not refused: it is stored as size 0.
    ASSERT_TRUE(Options::SetFontSizeText(*doc, Options::PrintText::body, VQString(u"no digits")));
    EXPECT_EQ(Presentation()->GetBodyFontSize(), 0);
}

TEST_F(PublishOptions, TitleAndColoursAreStoredAndMarkTheDocument) {
    ASSERT_TRUE(Options::SetPrintTitle(*doc, VQString(u"Quarterly")));
    EXPECT_EQ(Presentation()->GetPrintTitle(), VQString(u"Quarterly"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(Options::SetPrintTitle(*doc, VQString(u"Quarterly")));

    doc->SetModifiedFlag(false);
    // A COLORREF (red in the low byte) becomes the opaque RGBA the presentation keeps.
    ASSERT_TRUE(Options::SetTextColor(*doc, Options::PrintText::title, 0x00302010));
    // From the low byte up, 0x00302010 holds red 0x10, green 0x20 and blue 0x30. The bytes are
    // reversed and an alpha of 0xFF is put in the lowest place, giving 0x102030FF.
    EXPECT_EQ(Presentation()->GetTitleColor(), 0x102030FFu);
    ASSERT_TRUE(Options::SetTextColor(*doc, Options::PrintText::body, 0x000000FF));
    EXPECT_EQ(Presentation()->GetBodyColor(), 0xFF0000FFu);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(Options::SetTextColor(*doc, Options::PrintText::body, 0x000000FF));
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(PublishOptions, LayoutsAreOneUndoStepEachAndTheCurrentOneAgainRecordsNothing) {
    const int32_t print = Presentation()->GetPrintLayout();
    EXPECT_FALSE(Options::SelectPrintLayout(*doc, print));
    // Layouts count from 0, so the count itself is the first index out of range.
    EXPECT_FALSE(Options::SelectPrintLayout(*doc, P::kPrintLayoutCount));
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_FALSE(doc->IsModified());

    // The remainder wraps the last layout round to 0, so the index is valid whatever layout the
    // presentation starts with.
    ASSERT_TRUE(Options::SelectPrintLayout(*doc, (print + 1) % P::kPrintLayoutCount));
    EXPECT_EQ(UndoCount(), 1);
    // The newest step is at the front of the undo names.
    EXPECT_EQ(doc->GetUndoNames().front(), VQString(u"Print Layout"));
    EXPECT_TRUE(doc->IsModified());

    const int32_t takeAway = Presentation()->GetTakeAwayLayout();
    ASSERT_TRUE(Options::SelectTakeAwayLayout(*doc, (takeAway + 2) % P::kTakeAwayLayoutCount));
    EXPECT_EQ(UndoCount(), 2);
    EXPECT_EQ(doc->GetUndoNames().front(), VQString(u"eWayfold\u2122 Layout"));
    EXPECT_FALSE(Options::SelectTakeAwayLayout(*doc, -1));

    // Steps are undone newest first, so the take-away layout comes back before the print layout.
    doc->OnUndo(-1);
    EXPECT_EQ(Presentation()->GetTakeAwayLayout(), takeAway);
    doc->OnUndo(-1);
    EXPECT_EQ(Presentation()->GetPrintLayout(), print);
}

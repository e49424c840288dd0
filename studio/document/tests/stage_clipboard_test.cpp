/*
 * Checks copy, cut and paste on the stage, first the conversions between clipboard bytes and text
 * or formatted runs, then whole commands on a sample document. The fixture joins the document, the
 * stage editor, the text editor and the command object, with a map in memory as the clipboard. A
 * test copies or fills the map, alters the bytes and pastes. The text formats are tried while a
 * field is edited, the lifetime format while an actor is selected. Outcomes are read from the
 * paste result, the beeps, the actors on the stage and the undo names.
 */
#include "studio/document/text/VQStageClipboard.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "text_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQRenderActionTextField.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/text/VQStageClipboardCommands.h"
#include "studio/document/text/VQTextEditHost.h"
#include "studio/document/text/VQTextEditor.h"

namespace {

using namespace doc_test;
using namespace VQStageClipboard;
using F = VQRenderActionTextFormat;

class MemoryClipboard : public VQClipboardAccess {
public:
    std::map<std::string, std::vector<uint8_t>> formats;
    // Answers true for an unreadable format as well, so a paste can find a format on offer and
    // then fail to read it.
    bool HasFormat(const std::string& format) override { return formats.count(format) != 0; }
    std::optional<std::vector<uint8_t>> GetData(const std::string& format, size_t maxBytes) override {
        ++reads;
        auto found = formats.find(format);
        if (found == formats.end() || unreadable.count(format) != 0) return std::nullopt;
        // A source that ignores the bound: the stage checks the size itself.
        (void)maxBytes;
        return found->second;
    }
    std::set<std::string> unreadable;  // formats offered whose read fails
    int reads = 0;
    void SetData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& data) override {
        // New data replaces the whole content. A format left from an earlier copy could otherwise
        // be pasted in place of the new one.
        formats.clear();
        for (const auto& [name, bytes] : data) formats[name] = bytes;
    }
};

std::vector<uint8_t> Utf8(const char* text) { return std::vector<uint8_t>(text, text + strlen(text)); }

// The pair "\r\n" makes one break, not two. Text going out gets "\n" for each "\r" of the field.
TEST(StageClipboardText, PlainTextLineEndsBecomeParagraphBreaks) {
    EXPECT_EQ(PlainTextToField(Utf8("a\r\nb\nc\rd")), VQString(u"a\rb\rc\rd"));
    EXPECT_EQ(PlainTextToField(Utf8("caf\xC3\xA9")), VQString(u"caf\u00E9"));
    bool valid = true;
    // C3 opens a two-byte UTF-8 sequence that never ends. The whole text is refused, including the
    // good part "bad ", and the flag tells this apart from text that is really empty.
    EXPECT_TRUE(PlainTextToField(Utf8("bad \xC3"), &valid).IsEmpty());
    EXPECT_FALSE(valid);
    const std::vector<uint8_t> out = FieldTextToPlain(VQString(u"one\rtwo"));
    EXPECT_EQ(std::string(out.begin(), out.end()), "one\ntwo");
}

// One bold run over all of "ell". The end is exclusive, so 0 to 3 covers three characters, and 3
// is the largest end this text allows.
VQRenderActionTextFormatBlockList BoldRuns() {
    VQRenderActionTextFormatBlockList runs;
    runs.text = VQString(u"ell");
    VQRenderActionTextFormatBlock* block = runs.AddBlock();
    block->begin = 0;
    block->end = 3;
    block->format.SetProperty(F::kBold, VQRenderActionObject(true));
    return runs;
}

// A cut stream raised the archive error out of Paste instead of pasting nothing.
TEST(StageClipboardText, ABlockListGoesRoundAndEveryCutOfItIsNothing) {
    VQRenderActionTextFormatBlockList runs = BoldRuns();
    const std::vector<uint8_t> bytes = WriteTextBlock(runs);
    std::unique_ptr<VQRenderActionTextFormatBlockList> back = ReadTextBlock(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text, VQString(u"ell"));
    ASSERT_EQ(back->blocks.size(), 1u);
    EXPECT_TRUE(back->blocks.front().format.GetProperty(F::kBold).Dereference()->ToBoolean());
    // Tries each proper prefix, from no bytes to all but the last, so a cut inside any field must
    // give null rather than a partly filled list.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_EQ(ReadTextBlock(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut))), nullptr) << cut;
}

TEST(StageClipboardText, RunsOutsideTheTextAreRefused) {
    VQRenderActionTextFormatBlockList runs = BoldRuns();
    // One past the text's length of 3. The next case has a valid end of 2, so the negative begin
    // is the only reason left to refuse it.
    runs.blocks.front().end = 4;
    EXPECT_EQ(ReadTextBlock(WriteTextBlock(runs)), nullptr);
    runs.blocks.front().begin = -1;
    runs.blocks.front().end = 2;
    EXPECT_EQ(ReadTextBlock(WriteTextBlock(runs)), nullptr);
    // A count far beyond the data ends with the data.
    VQRenderActionTextFormatBlockList good = BoldRuns();
    // Made from valid runs, so that once the first byte is changed the version is the only thing
    // wrong.
    std::vector<uint8_t> bytes = WriteTextBlock(good);
    EXPECT_EQ(ReadTextBlock(std::vector<uint8_t>(50, 0xFF)), nullptr);
    bytes[0] = 2;  // another version
    EXPECT_EQ(ReadTextBlock(bytes), nullptr);
}

struct BeepCountingHost : VQStageHost {
    int beeps = 0;
    void Beep() override { ++beeps; }
};

struct ClipboardStage : ::testing::Test {
    RecordingHost documentHost;
    BeepCountingHost stageHost;
    VQTextEditHost ribbon;
    MemoryClipboard clipboard;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageEditor> stage;
    std::unique_ptr<VQTextEditor> text;
    std::unique_ptr<VQStageClipboardCommands> commands;

    void SetUp() override {
        doc = text_test::OpenSampleDocument(documentHost, "clipboard", true);
        stage = std::make_unique<VQStageEditor>(*doc, stageHost);
        text = std::make_unique<VQTextEditor>(*stage, stageHost, ribbon);
        // Built from the four objects before it, which is why TearDown releases in the reverse
        // order.
        commands = std::make_unique<VQStageClipboardCommands>(*doc, *stage, *text, stageHost, clipboard);
        stage->RefreshStage(false);
    }
    void TearDown() override {
        commands.reset();
        text.reset();
        stage.reset();
        doc.reset();
    }
    // Finds the first clip on the stage whose path contains ".VQA", or null if there is none. It
    // reads the drawn display list, so after a change to the document the stage has to be
    // refreshed first.
    VQPlayerDisplayObject* SceneActor() const {
        for (auto* e = doc->GetRenderer()->GetPresentationClip()->GetChildren().GetHead(); e; e = e->next) {
            VQString path;
            e->instance->GetPath(path);
            if (path.Find(u".VQA") >= 0) return e->instance;
        }
        return nullptr;
    }
    // The scene's first text field edited in place, its text all selected.
    VQRenderActionTextField* EditField() {
        VQRenderActionTextField* field = nullptr;
        for (auto* e = doc->GetRenderer()->GetPresentationClip()->GetChildren().GetHead(); e && !field; e = e->next)
            field = text_test::FindField(e->instance);
        if (!field) return nullptr;
        // The bounds are brought up to date before the rectangle is read, since the click is aimed
        // at its centre.
        field->EnsureBounds();
        const VQRect r = field->GetGlobalRect();
        // The rectangle is in stage coordinates, while the mouse handlers take view coordinates.
        const VQPoint at = doc->GetRenderer()->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        // A double click arrives as press, release, double click, release; the same four calls are
        // made here in that order.
        stage->OnLButtonDown(VQStageEditor::kKeyLeftButton, at);
        stage->OnLButtonUp(0, at);
        stage->OnLButtonDblClk(VQStageEditor::kKeyLeftButton, at);
        stage->OnLButtonUp(0, at);
        return text->GetEditedField();
    }
    int ActorCount() const {
        int n = 0;
        for (auto* e = doc->GetRenderer()->GetPresentationClip()->GetChildren().GetHead(); e; e = e->next) {
            VQString path;
            e->instance->GetPath(path);
            if (path.Find(u".VQA") >= 0) ++n;
        }
        return n;
    }
};

TEST_F(ClipboardStage, AnActorPastesAsANewActorThatUndoRemoves) {
    VQPlayerDisplayObject* actor = SceneActor();
    ASSERT_NE(actor, nullptr);
    stage->SelectDisplayObject(actor, true, false, true);
    ASSERT_TRUE(commands->IsCommandEnabled(VQStageClipboardCommands::kCopy));
    ASSERT_TRUE(commands->RunCommand(VQStageClipboardCommands::kCopy));
    const std::vector<uint8_t>& bytes = clipboard.formats[kLifetimeFormat];
    // Byte 28 is read below, so the data has to be longer than the theme id alone.
    ASSERT_GT(bytes.size(), 28u);
    // The theme id: version 1, then the node bytes and the counter (28 bytes), then the
    // label's archive string.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[28], 0xFF);
    const int before = ActorCount();
    EXPECT_EQ(commands->OnPaste(), VQStageClipboardCommands::PasteResult::kPasted);
    EXPECT_EQ(ActorCount(), before + 1);
    // A result of 0 means the newest undo name starts with this text; the actor's own name may
    // follow.
    EXPECT_EQ(doc->GetUndoNames().front().Find(u"Paste Actor: "), 0);
    doc->OnUndo(-1);
    // ActorCount looks at the clips on the stage, so the undone paste is counted only after a
    // refresh.
    stage->RefreshStage(false);
    EXPECT_EQ(ActorCount(), before);
}

TEST_F(ClipboardStage, AnotherThemesActorAndBrokenBytesPasteNothing) {
    stage->SelectDisplayObject(SceneActor(), true, false, true);
    commands->OnCopy();
    std::vector<uint8_t> bytes = clipboard.formats[kLifetimeFormat];
    const int before = ActorCount();
    const size_t undoCount = doc->GetUndoNames().size();
    std::vector<uint8_t> other = bytes;
    // Byte 4 is the first node byte, just after the four-byte version. The exclusive or is sure to
    // change it, which leaves a well-formed id of a different theme.
    other[4] ^= 0x55;
    clipboard.formats[kLifetimeFormat] = other;
    EXPECT_EQ(commands->OnPaste(), VQStageClipboardCommands::PasteResult::kThemeMismatch);
    // The cuts fall inside the version, one byte short of the theme id, inside the label, in the
    // middle and just before the last byte.
    for (size_t cut : {size_t(3), size_t(27), size_t(30), bytes.size() / 2, bytes.size() - 1}) {
        clipboard.formats[kLifetimeFormat] = std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut));
        EXPECT_EQ(commands->OnPaste(), VQStageClipboardCommands::PasteResult::kNothing) << cut;
    }
    EXPECT_EQ(ActorCount(), before);
    // A paste that does nothing must not leave an undo step behind.
    EXPECT_EQ(doc->GetUndoNames().size(), undoCount);
}

TEST_F(ClipboardStage, CutAnActorIsOneStepLabelledCut) {
    stage->SelectDisplayObject(SceneActor(), true, false, true);
    ASSERT_TRUE(commands->RunCommand(VQStageClipboardCommands::kCut));
    EXPECT_TRUE(clipboard.HasFormat(kLifetimeFormat));
    EXPECT_EQ(doc->GetUndoNames().front().Find(u"Cut Actor: "), 0);
}

// What a paste reads is what the field holds after it, pasted over all its text: the block
// list's text or the plain text, paragraph breaks given back as "\n". A U+FFFF in the
// text used to end the field's text there.
TEST_F(ClipboardStage, APasteOverTheWholeFieldLeavesExactlyTheTextRead) {
    VQRenderActionTextField* field = EditField();
    ASSERT_NE(field, nullptr);
    VQRenderActionTextFormatBlockList runs = BoldRuns();
    runs.text = VQString(u"one\rtwo\uFFFFthree");
    // BoldRuns ends its run at 3; the run is stretched so that it covers the whole of the new
    // text.
    runs.blocks.front().end = runs.text.GetLength();
    clipboard.formats = {{kTextBlockFormat, WriteTextBlock(runs)}};
    // A paste replaces the selection, so the whole text is selected again before each of the two
    // pastes.
    field->SelectAll();
    EXPECT_EQ(commands->OnPaste(), VQStageClipboardCommands::PasteResult::kPasted);
    EXPECT_EQ(field->GetText(), VQString(u"one\ntwo\uFFFFthree"));
    // The "c" is written as \x63 because a plain c after \xBF would be read as one more hex digit
    // of that escape.
    clipboard.formats = {{kPlainTextFormat, Utf8("a\r\nb\xEF\xBF\xBF\x63")}};  // "c" after U+FFFF
    field->SelectAll();
    EXPECT_EQ(commands->OnPaste(), VQStageClipboardCommands::PasteResult::kPasted);
    EXPECT_EQ(field->GetText(), VQString(u"a\nb\uFFFFc"));
}

// A clipboard read that fails, or that gives more than the stage reads, is a refused
// paste (the information beep) and changes nothing, in both text formats and for an
// actor. Another program's payload of any size used to be read whole and parsed.
TEST_F(ClipboardStage, AFailedOrOversizedClipboardReadIsARefusedPaste) {
    using Result = VQStageClipboardCommands::PasteResult;
    VQRenderActionTextField* field = EditField();
    ASSERT_NE(field, nullptr);
    const VQString before = field->GetText();
    // One byte over the limit, the smallest size that has to be refused.
    const std::vector<uint8_t> oversized(kMaxPasteBytes + 1, 'x');
    for (const char* format : {kTextBlockFormat, kPlainTextFormat}) {
        SCOPED_TRACE(format);
        clipboard.formats = {{format, Utf8("pasted")}};
        // The format is still on offer but cannot be read. The mark is cleared before the second
        // half, so that there the size alone causes the refusal.
        clipboard.unreadable = {format};
        EXPECT_EQ(commands->OnPaste(), Result::kRefused);
        EXPECT_EQ(stageHost.beeps, 1);
        clipboard.unreadable.clear();
        clipboard.formats = {{format, oversized}};
        EXPECT_EQ(commands->OnPaste(), Result::kRefused);
        EXPECT_EQ(stageHost.beeps, 2);
        EXPECT_EQ(field->GetText(), before);
        // The beeps are counted as 1 and then 2 for each format, so the count starts again at 0
        // for the next.
        stageHost.beeps = 0;
    }
    // Up to the bound the bytes are read: these are no block list, so nothing pastes.
    clipboard.formats = {{kTextBlockFormat, std::vector<uint8_t>(kMaxPasteBytes, 0xFF)}};
    EXPECT_EQ(commands->OnPaste(), Result::kNothing);
    EXPECT_EQ(stageHost.beeps, 0);
    // While a field is edited a paste goes to its text, so editing ends before the actor format is
    // tried.
    text->FinishTextEditing(false, VQPoint(0, 0));

    // An actor's lifetime.
    ASSERT_FALSE(text->IsEditing());
    stage->SelectDisplayObject(SceneActor(), true, false, true);
    commands->OnCopy();
    std::vector<uint8_t> lifetime = clipboard.formats[kLifetimeFormat];
    const int actors = ActorCount();
    clipboard.unreadable = {kLifetimeFormat};
    EXPECT_EQ(commands->OnPaste(), Result::kRefused);
    clipboard.unreadable.clear();
    // Growing the vector keeps the valid lifetime at its start and adds zeros after it, so its
    // size is what gets it refused.
    lifetime.resize(kMaxPasteBytes + 1);
    clipboard.formats[kLifetimeFormat] = lifetime;
    EXPECT_EQ(commands->OnPaste(), Result::kRefused);
    // One beep for the failed read and one for the oversized data; the paste of exactly
    // kMaxPasteBytes above added none.
    EXPECT_EQ(stageHost.beeps, 2);
    EXPECT_EQ(ActorCount(), actors);
}

}  // namespace

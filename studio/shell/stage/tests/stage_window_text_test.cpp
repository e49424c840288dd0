// Text edited in the stage's window, without a display: the double click, the keys, the
// text tools, the clipboard through the frame's side, and the commit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQRenderActionTextField.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/text/VQStageClipboard.h"
#include "studio/document/text/VQTextEditor.h"
#include "studio/shell/commands/VQTextToolsCommands.h"
#include "studio/shell/stage/VQStageWindow.h"
#include "studio/shell/text/VQStageTextTools.h"

namespace {

// The frame's side: the Text Tools, the focus and a clipboard in memory.
class TextPaneHost : public VQStudioStagePaneHost {
public:
    std::map<std::string, std::vector<uint8_t>> clipboard;
    bool textTools = false;
    int focused = 0;
    int clipboardReads = 0;
    void RepaintPane(const VQRect&) override {}
    void StartPaneTimer(uint32_t) override {}
    void StopPaneTimer() override {}
    void SetPaneCursor(int32_t) override {}
    void PostCommand(uint32_t) override {}
    void ShowTextTools(bool show) override { textTools = show; }
    void FocusPane() override { ++focused; }
    bool HasClipboardFormat(const std::string& format) override {
        ++clipboardReads;
        return clipboard.count(format) != 0;
    }
    std::vector<uint8_t> GetClipboardData(const std::string& format) override {
        ++clipboardReads;
        const auto found = clipboard.find(format);
        return found == clipboard.end() ? std::vector<uint8_t>() : found->second;
    }
    void SetClipboardData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& formats) override {
        clipboard.clear();
        for (const auto& [name, bytes] : formats) clipboard[name] = bytes;
    }
};

VQRenderActionTextField* FindField(VQPlayerDisplayObject* object) {
    if (auto* field = VQRenderActionTextField::From(object)) return field;
    auto* button = dynamic_cast<VQRenderActionButton*>(object);
    if (!button) return nullptr;
    for (auto* e = button->GetChildren().GetHead(); e; e = e->next)
        if (VQRenderActionTextField* field = FindField(e->instance)) return field;
    return nullptr;
}

std::vector<uint8_t> Utf8(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The sample presentation in the presentation-editing mode on a stage window.
struct StageWindowTextTest : ::testing::Test {
    VQDocumentHost documentHost;
    TextPaneHost paneHost;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageWindow> window;
    std::string folder;

    void SetUp() override {
        VQStudioResources::Register();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = ::testing::TempDir() + "stage_text_" + info->name() + "_" + std::to_string(getpid()) + "/";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(doc->LoadThemeFile(VQString::FromUtf8(folder + "sample.vqct"), true, true));
        ASSERT_TRUE(doc->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation));
        window = std::make_unique<VQStageWindow>(paneHost, *doc);
        window->OnSize(1000, 700);
    }
    void TearDown() override {
        window.reset();
        doc.reset();
        std::filesystem::remove_all(folder);
    }
    VQRenderActionTextField* SceneField() const {
        for (auto* e = doc->GetRenderer()->GetPresentationClip()->GetChildren().GetHead(); e; e = e->next)
            if (VQRenderActionTextField* field = FindField(e->instance)) return field;
        return nullptr;
    }
    VQPoint PaneCentreOf(VQPlayerDisplayObject* object) const {
        object->EnsureBounds();
        const VQRect r = object->GetGlobalRect();
        const VQPoint view = doc->GetRenderer()->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return VQPoint(view.x + window->GetStageRect().left, view.y + window->GetStageRect().top);
    }
    // A click and a double click at the field, as the toolkit reports them.
    void DoubleClick(VQPoint at) {
        window->OnMouse(at.x, at.y, 4, true, 0);
        window->OnMouse(at.x, at.y, 5, false, 0);
        ASSERT_TRUE(window->OnDoubleClick(at.x, at.y, 0));
        window->OnMouse(at.x, at.y, 5, false, 0);
    }
    void Type(const char* letters) {
        for (const char* c = letters; *c; ++c) {
            window->OnKey(uint16_t(*c), uint16_t(*c), true, 0);
            window->OnKey(uint16_t(*c), uint16_t(*c), false, 0);
        }
    }
    VQTextToolsTarget& Tools() { return *window->GetTextTools(); }
};

TEST_F(StageWindowTextTest, ADoubleClickEditsTheToolsActAndAClickBesideTheStageCommitsOneStep) {
    VQRenderActionTextField* field = SceneField();
    ASSERT_NE(field, nullptr);
    const std::string name = field->GetName().ToUtf8();
    const size_t undoCount = doc->GetUndoNames().size();
    DoubleClick(PaneCentreOf(field));
    ASSERT_TRUE(Tools().IsEditingText());
    EXPECT_TRUE(paneHost.textTools);
    // The design's text was selected whole: typing replaces it.
    Type("Hi");
    VQRenderActionTextField* edited = window->GetStageTextTools().GetTextEditor().GetEditedField();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->GetText(), VQString(u"Hi"));
    // A text tool runs on the edited text and gives the keys back to the stage.
    edited->SelectAll();
    ASSERT_TRUE(Tools().RunTextCommand(VQTextEditor::kUnderline));
    EXPECT_TRUE(Tools().IsTextCommandChecked(VQTextEditor::kUnderline));
    EXPECT_GT(paneHost.focused, 0);
    EXPECT_EQ(doc->GetUndoNames().size(), undoCount);

    // A press beside the stage commits the edit as one step and hides the Text Tools.
    window->OnMouse(window->GetStageRect().left / 2, 350, 4, true, 0);
    window->OnMouse(window->GetStageRect().left / 2, 350, 5, false, 0);
    EXPECT_FALSE(Tools().IsEditingText());
    EXPECT_FALSE(paneHost.textTools);
    ASSERT_EQ(doc->GetUndoNames().size(), undoCount + 1);
    EXPECT_EQ(doc->GetUndoNames().front().ToUtf8(), "Replace Content: " + name);
    // No text is edited: the text tools have no state of their own.
    EXPECT_FALSE(VQTextToolsCommands::StateOf(&Tools(), VQTextEditor::kBold));
}

TEST_F(StageWindowTextTest, CopyAndPasteOfTheEditedTextGoThroughTheFramesClipboard) {
    DoubleClick(PaneCentreOf(SceneField()));
    ASSERT_TRUE(Tools().IsEditingText());
    Type("Hi");
    ASSERT_TRUE(window->RunCommand(VQStageClipboardCommands::kSelectAll));
    ASSERT_TRUE(window->RunCommand(VQStageClipboardCommands::kCopy));
    EXPECT_EQ(paneHost.clipboard[VQStageClipboard::kPlainTextFormat], Utf8("Hi"));
    EXPECT_EQ(paneHost.clipboard.count(VQStageClipboard::kTextBlockFormat), 1u);

    // Plain text of another program replaces the selection.
    paneHost.clipboard = {{VQStageClipboard::kPlainTextFormat, Utf8("Yo")}};
    ASSERT_TRUE(window->RunCommand(VQStageClipboardCommands::kPaste));
    EXPECT_EQ(window->GetStageTextTools().GetTextEditor().GetEditedField()->GetText(), VQString(u"Yo"));
}

// Paste's state read the system clipboard, which waits for its owner in an event loop of
// its own, at every pause (and so from inside that loop).
TEST_F(StageWindowTextTest, PastesStateNeverReadsTheClipboard) {
    DoubleClick(PaneCentreOf(SceneField()));
    ASSERT_TRUE(Tools().IsEditingText());
    paneHost.clipboardReads = 0;
    const std::optional<std::pair<bool, bool>> paste = window->GetCommandState(VQStageClipboardCommands::kPaste);
    ASSERT_TRUE(paste);
    EXPECT_TRUE(paste->first);
    EXPECT_EQ(paneHost.clipboardReads, 0);
    // Run with nothing there, it reads the clipboard and pastes nothing.
    const VQString before = window->GetStageTextTools().GetTextEditor().GetEditedField()->GetText();
    EXPECT_FALSE(window->RunCommand(VQStageClipboardCommands::kPaste));
    EXPECT_GT(paneHost.clipboardReads, 0);
    EXPECT_EQ(window->GetStageTextTools().GetTextEditor().GetEditedField()->GetText(), before);
}

}  // namespace

// Text edited in the stage's window, without a display: the double click, the keys, the
// text tools, the clipboard through the frame's side, and the commit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/tests/sample_theme_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQRenderActionTextField.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/text/VQStageClipboard.h"
#include "studio/document/text/VQTextEditor.h"
#include "studio/document/text/VQTextStrings.h"
#include "studio/document/theme/VQThemeFile.h"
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
    std::optional<std::vector<uint8_t>> GetClipboardData(const std::string& format, size_t maxBytes) override {
        ++clipboardReads;
        const auto found = clipboard.find(format);
        if (found == clipboard.end() || found->second.size() > maxBytes) return std::nullopt;
        return found->second;
    }
    void SetClipboardData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& formats) override {
        clipboard.clear();
        for (const auto& [name, bytes] : formats) clipboard[name] = bytes;
    }
    // The ribbon's categories of theme assets, as "+name" (shown) and "-name" (hidden),
    // with "actions:" for a design element's actions; every asset has one.
    std::vector<std::string> categories;
    bool ShowAssetCategory(VQCAsset& asset, bool show) override {
        const bool designElementActions = VQDynamicCast<VQCAssetDesignElement>(&asset) != nullptr;
        categories.push_back(std::string(show ? "+" : "-") + (designElementActions ? "actions:" : "") +
                             asset.GetName().ToUtf8());
        return true;
    }
    std::vector<std::string> information;
    void ShowInformation(const std::string& text) override { information.push_back(text); }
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

// The first actor clip of the scene.
VQPlayerDisplayObject* FirstActor(VQAppThemeDoc& doc) {
    for (auto* e = doc.GetRenderer()->GetPresentationClip()->GetChildren().GetHead(); e; e = e->next) {
        VQRenderActionMovieClipEx* clip = VQRenderActionMovieClipEx::From(e->instance);
        if (clip && clip->GetUniqueInstanceId() != -1) return e->instance;
    }
    return nullptr;
}

TEST_F(StageWindowTextTest, TheRibbonShowsTheSelectedActorsCategoriesAndHidesThemWithTheSelection) {
    // A new presentation on the sample theme with its actors analysed (the installed
    // sample keeps no analysis), and an actor of its slide added as a drop from the
    // gallery adds one.
    if (!std::filesystem::exists(sample_theme::SampleThemeMovie())) GTEST_SKIP() << "the sample theme was not built";
    {
        sample_theme::Held<VQCAssetTheme> analysed;
        sample_theme::ReadSampleTheme(*analysed, sample_theme::SampleThemeAssetData());
        VQFileException error;
        ASSERT_TRUE(VQThemeFile::Write(VQString::FromUtf8(folder + "actors.vqct"), *analysed, nullptr, nullptr, &error))
            << error.what();
    }
    window.reset();
    doc = std::make_unique<VQAppThemeDoc>(documentHost);
    ASSERT_TRUE(doc->LoadThemeFile(VQString::FromUtf8(folder + "actors.vqct"), true, true));
    ASSERT_TRUE(doc->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation));
    window = std::make_unique<VQStageWindow>(paneHost, *doc);
    window->OnSize(1000, 700);
    VQCPresentation* p = doc->GetPresentation();
    auto* slide = dynamic_cast<VQCAssetDesignElement*>(doc->GetTheme()->FindBySymbolName(u"PlainBulletSlide"));
    ASSERT_NE(slide, nullptr);
    const int32_t id = int32_t(p->TakeNextID());
    ASSERT_NE(p->AddActorAction(id, slide, u"VQAddActor", u"VQA_new", 0), nullptr);
    window->OnDocumentChanged();
    VQPlayerDisplayObject* actor = doc->GetRenderer()->FindActorClip(id);
    ASSERT_NE(actor, nullptr);
    const VQPoint at = PaneCentreOf(actor);
    window->OnMouse(at.x, at.y, 4, true, 0);
    window->OnMouse(at.x, at.y, 5, false, 0);
    VQPresentationPointAction* action = window->GetEditor().GetSelectedAction();
    ASSERT_NE(action, nullptr);
    auto* studioAction = dynamic_cast<VQCPresentationPointAction*>(action);
    auto* element = studioAction ? dynamic_cast<VQCAssetDesignElement*>(studioAction->GetAsset()) : nullptr;
    ASSERT_NE(element, nullptr);
    const VQCAsset* own = element->FindSequenceAction(action->GetActionName());
    ASSERT_NE(own, nullptr);
    const std::string elementName = element->GetName().ToUtf8(), ownName = own->GetName().ToUtf8();
    // The element's actions, then the selected action's own category, whose controls take
    // their states from the action from now on.
    const std::vector<std::string> shown = {"+actions:" + elementName, "+" + ownName};
    EXPECT_EQ(paneHost.categories, shown);
    EXPECT_TRUE(window->GetStageTextTools().GetPropertyControls().IsCategoryShown());

    // A click beside the stage selects nothing: both go.
    paneHost.categories.clear();
    window->OnMouse(window->GetStageRect().left / 2, 350, 4, true, 0);
    window->OnMouse(window->GetStageRect().left / 2, 350, 5, false, 0);
    // The action's category goes with the selected action, then the element's.
    const std::vector<std::string> hidden = {"-" + ownName, "-actions:" + elementName};
    EXPECT_EQ(paneHost.categories, hidden);
    EXPECT_FALSE(window->GetStageTextTools().GetPropertyControls().IsCategoryShown());
}

TEST_F(StageWindowTextTest, AnActorOfAnotherThemeIsRefusedWithTheMessageThatSaysWhy) {
    VQPlayerDisplayObject* actor = FirstActor(*doc);
    ASSERT_NE(actor, nullptr);
    const VQPoint at = PaneCentreOf(actor);
    window->OnMouse(at.x, at.y, 4, true, 0);
    window->OnMouse(at.x, at.y, 5, false, 0);
    ASSERT_TRUE(window->RunCommand(VQStageClipboardCommands::kCopy));
    std::vector<uint8_t>& bytes = paneHost.clipboard[VQStageClipboard::kLifetimeFormat];
    ASSERT_GT(bytes.size(), 28u);
    // Another theme's id: a node byte differs.
    bytes[4] ^= 0x55;
    const size_t undoCount = doc->GetUndoNames().size();
    window->RunCommand(VQStageClipboardCommands::kPaste);
    ASSERT_EQ(paneHost.information.size(), 1u);
    EXPECT_EQ(paneHost.information.front(), VQTextString(VQTextText::kThemeMismatch).ToUtf8());
    EXPECT_EQ(paneHost.information.front().find("The theme file associated with this presentation"), 0u);
    EXPECT_EQ(doc->GetUndoNames().size(), undoCount);

    // The same theme's actor pastes without a word.
    bytes[4] ^= 0x55;
    window->RunCommand(VQStageClipboardCommands::kPaste);
    EXPECT_EQ(paneHost.information.size(), 1u);
    EXPECT_EQ(doc->GetUndoNames().size(), undoCount + 1);
}

// The field read Shift and Ctrl from the player's host, which the stage's renderer has
// not: Shift with the arrows and Home moved the caret without selecting.
TEST_F(StageWindowTextTest, ShiftWithTheArrowsAndHomeSelectsTheEditedText) {
    DoubleClick(PaneCentreOf(SceneField()));
    ASSERT_TRUE(Tools().IsEditingText());
    Type("Hello");
    paneHost.clipboard = {{VQStageClipboard::kPlainTextFormat, Utf8(" big\r\nworld")}};
    ASSERT_TRUE(window->RunCommand(VQStageClipboardCommands::kPaste));
    VQRenderActionTextField* field = window->GetStageTextTools().GetTextEditor().GetEditedField();
    // The line end is one paragraph break.
    ASSERT_EQ(field->GetText().GetLength(), 15);
    constexpr uint16_t kShift = 0x10, kUp = 0x26, kHome = 0x24;
    window->OnKey(kShift, 0, true, VQStudioStagePane::kShift);
    for (uint16_t key : {kUp, kHome}) {
        window->OnKey(key, 0, true, VQStudioStagePane::kShift);
        window->OnKey(key, 0, false, VQStudioStagePane::kShift);
    }
    window->OnKey(kShift, 0, false, 0);
    EXPECT_EQ(field->GetSelectionBegin(), 0);
    EXPECT_EQ(field->GetSelectionEnd(), 15);
    // Copy is on for the selection, and Home without Shift drops it.
    EXPECT_TRUE(window->GetCommandState(VQStageClipboardCommands::kCopy)->first);
    window->OnKey(kHome, 0, true, 0);
    EXPECT_EQ(field->GetSelectionBegin(), field->GetSelectionEnd());
}

}  // namespace

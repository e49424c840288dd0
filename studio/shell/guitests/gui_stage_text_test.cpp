// Text edited on the stage in the Studio as a user meets it: the real program in a virtual
// X server with a window manager, driven by xdotool. The text field is found in the
// test's own copy of the document, drawn by the headless renderer at the stage's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "player/headless/VQEngineSession.h"
#include "player/text/VQRenderActionTextField.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "players/tests/gui_support.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/text/VQStageClipboard.h"
#include "studio/document/text/VQTextEditHost.h"
#include "studio/document/text/VQTextEditor.h"
#include "studio/document/text/VQTextFormatTables.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace {

using namespace gui_studio;

class GuiStageTextTest : public StageWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StageWindowTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadOwnPresentation());
        ASSERT_NO_FATAL_FAILURE(SaveDocument("Text.vqcs"));
        // The scene as the Studio's stage shows it.
        OpenStageEditor();
    }
    std::string talk() const { return folder / "Text.vqcs"; }
    // The middle of the first scene's text field on the screen, found in the test's own
    // document drawn at the stage's size; the field's instance name and its text (line
    // breaks as "|", as the state writes them).
    std::pair<int, int> FieldOnScreen(std::string& name, std::string& text) {
        const std::vector<int> rect = studioState.SettledStageRect();
        VQPresentationRenderer* renderer = document->GetRenderer();
        renderer->SetViewRect(VQRect(0, 0, rect[2] - rect[0], rect[3] - rect[1]), true);
        VQRenderActionTextField* field = FirstTextField(*renderer);
        EXPECT_NE(field, nullptr);
        if (!field) return {0, 0};
        name = field->GetName().ToUtf8();
        text = field->GetText().ToUtf8();
        for (char& c : text)
            if (c == '\r' || c == '\n') c = '|';
        field->EnsureBounds();
        const VQRect r = field->GetGlobalRect();
        const VQPoint middle = renderer->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        const VQPoint topLeft = renderer->StageToView(VQPoint(r.left, r.top));
        const VQPoint bottomRight = renderer->StageToView(VQPoint(r.right, r.bottom));
        const std::pair<int, int> a = Screen(rect[0] + topLeft.x, rect[1] + topLeft.y);
        const std::pair<int, int> b = Screen(rect[0] + bottomRight.x, rect[1] + bottomRight.y);
        fieldOnScreen = VQRect(a.first, a.second, b.first, b.second);
        return Screen(rect[0] + middle.x, rect[1] + middle.y);
    }
    // An edit in place of the field in the test's own document, as the stage makes one:
    // the double click, the keys typed, then change (the text tools); committed.
    void EditFieldHeadless(const char* letters, const std::function<void(VQTextEditor&)>& change) {
        struct FontBox : VQTextEditHost {
            VQString family;
            VQString GetChosenFont(uint32_t) override { return family; }
        } box;
        box.family = VQString(u"DejaVu Sans");
        VQTextEditor text(*editor, stageHost, box);
        VQPresentationRenderer* renderer = document->GetRenderer();
        VQRenderActionTextField* field = FirstTextField(*renderer);
        ASSERT_NE(field, nullptr);
        field->EnsureBounds();
        const VQRect r = field->GetGlobalRect();
        const VQPoint at = renderer->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        editor->OnLButtonDown(VQStageEditor::kKeyLeftButton, at);
        editor->OnLButtonUp(0, at);
        editor->OnLButtonDblClk(VQStageEditor::kKeyLeftButton, at);
        editor->OnLButtonUp(0, at);
        ASSERT_TRUE(text.IsEditing());
        for (const char* c = letters; *c; ++c) {
            editor->OnKeyDown(uint16_t(*c), uint16_t(*c), 0);
            editor->OnKeyUp(uint16_t(*c), uint16_t(*c));
        }
        text.GetEditedField()->SelectAll();
        text.RefreshTextFormat();
        change(text);
        ASSERT_NE(text.FinishTextEditing(true, at), -1);
        editor->RefreshStage(false);
    }
    // The field's text set plain in DejaVu Sans (chosen in the font box), saved before the
    // Studio opens the document.
    void SetFieldText(const char* letters) {
        EditFieldHeadless(letters, [](VQTextEditor& text) {
            ASSERT_TRUE(text.RunCommand(VQTextEditor::kFontBox));
            // The design's title is bold: the text starts plain.
            text.RefreshTextFormat();
            if (text.IsBoldOn()) {
                ASSERT_TRUE(text.RunCommand(VQTextEditor::kBold));
            }
        });
        const VQString target = VQString::FromUtf8(talk());
        ASSERT_TRUE(document->DoSave(&target, true)) << document->GetLastError().ToUtf8();
        editor->RefreshStage(false);
    }
    // The field's place on the screen shows what the headless renderer draws of the test's
    // own document at the stage's size (waiting for the screen to settle).
    void ExpectFieldShowsHeadless() {
        const std::vector<int> rect = Numbers(State()["stage-rect"]);
        const std::pair<int, int> stage = Screen(rect[0], rect[1]);
        const int width = rect[2] - rect[0], height = rect[3] - rect[1];
        VQPresentationRenderer* renderer = document->GetRenderer();
        renderer->SetViewRect(VQRect(0, 0, width, height), true);
        std::vector<uint8_t> expected(size_t(width) * size_t(height) * 3);
        ASSERT_TRUE(VQCopyViewPixels(&renderer->GetMainRasterizer(), VQRect(0, 0, width, height), expected.data(),
                                     size_t(width) * 3));
        const int left = std::max(0, fieldOnScreen.left - stage.first),
                  top = std::max(0, fieldOnScreen.top - stage.second);
        const int right = std::min(width, fieldOnScreen.right - stage.first);
        const int bottom = std::min(height, fieldOnScreen.bottom - stage.second);
        ASSERT_TRUE(right > left && bottom > top);
        size_t differing = 0, compared = 0;
        for (int attempt = 0; attempt < kWait / 250; ++attempt) {
            gui_test::Picture screen;
            std::string error;
            ASSERT_TRUE(display->Screenshot(screen, error)) << error;
            const gui_test::Picture shown = screen.Crop(stage.first, stage.second, width, height);
            differing = compared = 0;
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    ++compared;
                    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
                    for (int c = 0; c < 3; ++c) {
                        if (std::abs(int(shown.rgb[i + c]) - int(expected[i + c])) > 2) {
                            ++differing;
                            break;
                        }
                    }
                }
            }
            if (differing * 500 < compared) break;
            gui_test::Pause(250);
        }
        EXPECT_LT(differing * 500, compared) << differing << " of " << compared << " differ";
    }
    // A drag of the pointer with the left button from one screen point to another, by
    // the middle, each step taken before the next.
    void Drag(std::pair<int, int> from, std::pair<int, int> to) {
        DragMotion motion;
        motion.steps = 2;
        ASSERT_NO_FATAL_FAILURE(StageWindowTest::Drag(from, to, motion));
    }
    // A click beside the stage: the edit is committed.
    void ClickBesideTheStage() {
        const std::vector<int> rect = Numbers(State()["stage-rect"]);
        Click(Screen(rect[0] / 2, (rect[1] + rect[3]) / 2));
    }
    // The Studio on the test's document, editing the presentation on its stage: the
    // window, the field on the screen (its name and text) and the number of undo steps.
    void Open() {
        studio = StartOn(talk());
        window = display->WaitForWindow(" - Text\\.vqcs$", kWait);
        ASSERT_NE(window, 0u) << studio->Log();
        ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
        // Places are read once the frame has laid its panes out for the window's size.
        ASSERT_TRUE(WaitForState("layout-final", "1")) << studio->Log();
        field = FieldOnScreen(fieldName, fieldText);
        ASSERT_FALSE(fieldName.empty());
        ASSERT_TRUE(WaitForState("stage-undo", [](const std::string& v) { return !v.empty(); }));
        start = UndoCount();
    }
    // Exit from the File menu, the changes not saved.
    void Quit() { StageWindowTest::Quit(window, *studio); }
    // A button of the state (screen coordinates) under key, once it is enabled.
    std::pair<int, int> Place(const std::string& key) {
        EXPECT_TRUE(WaitForState(key,
                                 [](const std::string& v) {
                                     const std::vector<int> n = Numbers(v);
                                     return n.size() == 2 || (n.size() == 4 && n[2] == 1);
                                 }))
            << key << " " << State()[key];
        const std::vector<int> at = Numbers(State()[key]);
        return at.size() >= 2 ? std::pair{at[0], at[1]} : std::pair{0, 0};
    }
    // The double click that starts editing the field, with the Text Tools shown.
    void StartEditing(std::pair<int, int> field) {
        Click(field, 2);
        ASSERT_TRUE(WaitForState("stage-text-editing", "1")) << State()["stage-text-editing"];
        EXPECT_TRUE(WaitForState("active", [](const std::string& v) { return v.find("@359") != std::string::npos; }))
            << State()["active"];
    }

    // The field's rectangle on the screen, as FieldOnScreen found it.
    VQRect fieldOnScreen = VQRect(0, 0, 0, 0);
    // What Open found.
    std::unique_ptr<gui_test::Process> studio;
    unsigned long window = 0;
    std::pair<int, int> field;
    std::string fieldName, fieldText;
    size_t start = 0;
};

TEST_F(GuiStageTextTest, TypingUnderlineFromTheRibbonAndAClickBesideCommitOneStepThatUndoes) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string& name = fieldName;
    const std::string& designText = fieldText;

    // The design's sample text is selected whole: typing replaces it.
    StartEditing(field);
    Xdotool({"type", "--delay", "60", "Hello"});
    ASSERT_TRUE(WaitForState("stage-text", "Hello")) << State()["stage-text"];
    EXPECT_EQ(UndoCount(), start);

    // The ribbon's tools act on the edited text: the title's family has no bold face
    // installed, so Bold is off; Underline underlines the text typed.
    EXPECT_EQ(Numbers(State()["text-tool-" + std::to_string(VQTextCommands::kBold)]).at(2), 0);
    ASSERT_TRUE(display->Key(window, "shift+Home"));
    Click(Place("text-tool-" + std::to_string(VQTextCommands::kUnderline)));
    EXPECT_TRUE(WaitForState("stage-text-underline", "1")) << State()["stage-text-underline"];
    EXPECT_EQ(UndoCount(), start);

    // The title is a multi-line field: Enter breaks the line (a single-line field would
    // commit); Backspace takes the break away again.
    ASSERT_TRUE(display->Key(window, "End Return"));
    EXPECT_TRUE(WaitForState("stage-text", "Hello|")) << State()["stage-text"];
    ASSERT_TRUE(display->Key(window, "BackSpace"));
    EXPECT_TRUE(WaitForState("stage-text", "Hello")) << State()["stage-text"];

    // A click outside the stage commits the edit as one step named for the field; the
    // Text Tools go with the edit.
    const std::vector<int> rect = Numbers(State()["stage-rect"]);
    Click(Screen(rect[0] / 2, (rect[1] + rect[3]) / 2));
    EXPECT_EQ(WaitForUndoCount(start + 1), "Replace Content: " + name);
    EXPECT_EQ(State()["stage-text-editing"], "0");
    EXPECT_TRUE(WaitForState("active", [](const std::string& v) { return v.find("@359") == std::string::npos; }));

    // The undo gives the design's text back; a new edit starts from it.
    ASSERT_TRUE(display->Key(window, "alt+e u"));
    WaitForUndoCount(start);
    EXPECT_EQ(UndoCount(), start);
    StartEditing(field);
    EXPECT_EQ(State()["stage-text"], designText);
    ASSERT_TRUE(display->Key(window, "Escape"));
    ASSERT_TRUE(WaitForState("stage-text-editing", "0"));
    EXPECT_EQ(UndoCount(), start);
    Quit();
}

// Ctrl+Z with an edit open undid the step before it and left the edit open: what was
// typed then went nowhere, and the next click recorded an empty step over the redo list.
// Now the edit is committed as its own step and that step is undone; Ctrl+Y brings it.
TEST_F(GuiStageTextTest, CtrlZDuringAnEditUndoesTheEditAsOneStepAndCtrlYBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string step = "Replace Content: " + fieldName;
    StartEditing(field);
    Xdotool({"type", "--delay", "60", "Hello"});
    ASSERT_TRUE(WaitForState("stage-text", "Hello")) << State()["stage-text"];
    ClickBesideTheStage();
    ASSERT_EQ(WaitForUndoCount(start + 1), step);

    // Editing again: the caret at the end, more typed.
    StartEditing(field);
    ASSERT_TRUE(display->Key(window, "End"));
    Xdotool({"type", "--delay", "60", " there"});
    ASSERT_TRUE(WaitForState("stage-text", "Hello there")) << State()["stage-text"];
    EXPECT_EQ(UndoCount(), start + 1);

    // Ctrl+Z: the edit ends, its step is undone and waits in the redo list; the step
    // before it stays.
    ASSERT_TRUE(display->Key(window, "ctrl+z"));
    ASSERT_TRUE(WaitForState("undo-list-57644", "1 " + step)) << State()["undo-list-57644"] << studio->Log();
    auto state = State();
    ASSERT_EQ(state["stage-text-editing"], "0");
    ASSERT_EQ(state["stage-undo"], std::to_string(start + 1) + " " + step);
    EXPECT_TRUE(WaitForState("active", [](const std::string& v) { return v.find("@359") == std::string::npos; }));
    // The stage shows "Hello", as the headless player draws that edit.
    EditFieldHeadless("Hello", [](VQTextEditor&) {});
    ExpectFieldShowsHeadless();

    // Ctrl+Y brings the typed text back as the newest step.
    ASSERT_TRUE(display->Key(window, "ctrl+y"));
    ASSERT_TRUE(WaitForState("undo-list-57644", "0")) << State()["undo-list-57644"];
    EXPECT_EQ(WaitForUndoCount(start + 2), step);
    document->OnUndo(-1);
    editor->RefreshStage(false);
    EditFieldHeadless("Hello there", [](VQTextEditor&) {});
    ExpectFieldShowsHeadless();
    Quit();
}

TEST_F(GuiStageTextTest, TheMiniToolbarOfADraggedSelectionMakesItBold) {
    // A family with a bold face installed (the design's has none).
    SetFieldText("Hello");
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string& name = fieldName;
    ASSERT_EQ(fieldText, "Hello");

    // A committed text is not selected whole: the caret goes where the click was, and no
    // mini toolbar shows.
    StartEditing(field);
    EXPECT_EQ(State()["mini-toolbar"], "0");
    EXPECT_EQ(State()["stage-text-bold"], "0");
    // A drag across the line selects it; the mini toolbar comes up over it.
    Drag({fieldOnScreen.right - 3, field.second}, {fieldOnScreen.left + 3, field.second});
    ASSERT_TRUE(WaitForState("mini-toolbar", "1")) << studio->Log();
    EXPECT_EQ(State()["stage-text-selection"], "0 5");
    Click(Place("mini-tool-" + std::to_string(VQTextCommands::kBold)));
    EXPECT_TRUE(WaitForState("stage-text-bold", "1")) << State()["stage-text-bold"];
    EXPECT_EQ(State()["stage-text"], "Hello");
    // The ribbon's Bold shows the same state.
    EXPECT_TRUE(WaitForState("text-tool-" + std::to_string(VQTextCommands::kBold), [](const std::string& v) {
        const std::vector<int> n = Numbers(v);
        return n.size() == 4 && n[2] == 1 && n[3] == 1;
    })) << State()["text-tool-" + std::to_string(VQTextCommands::kBold)];

    ClickBesideTheStage();
    EXPECT_EQ(WaitForUndoCount(start + 1), "Replace Content: " + name);
    EXPECT_EQ(State()["mini-toolbar"], "0");
    // The stage shows the bold text as the headless player draws the same edit.
    EditFieldHeadless("", [](VQTextEditor& text) { ASSERT_TRUE(text.RunCommand(VQTextEditor::kBold)); });
    ExpectFieldShowsHeadless();
    Quit();
}

TEST_F(GuiStageTextTest, TheRibbonsGrowShrinkAlignmentAndBulletToolsChangeTheRunsAndUndoGivesTheBytesBack) {
    SetFieldText("Hello");
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string& name = fieldName;
    auto tool = [](uint32_t id) { return "text-tool-" + std::to_string(id); };
    auto runs = [this] { return State()["stage-text-runs"]; };
    // The runs' state line: its single run's fields (length, size, colour, alignment,
    // bullet, line-spacing ratio).
    auto single = [](const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> fields;
        for (std::string f; in >> f;) fields.push_back(f);
        return fields;
    };

    // The stored bytes of the field's text, as saved, and its runs.
    StartEditing(field);
    ASSERT_TRUE(WaitForState("stage-text-data", [](const std::string& v) { return v != "-" && !v.empty(); }))
        << State()["stage-text-data"];
    const std::string storedBefore = State()["stage-text-data"];
    ASSERT_TRUE(WaitForState("stage-text-runs", [&](const std::string& v) { return single(v).size() == 6; })) << runs();
    const std::vector<std::string> before = single(runs());
    ASSERT_EQ(before[0], "5");
    ASSERT_TRUE(display->Key(window, "End shift+Home"));
    ASSERT_TRUE(WaitForState("stage-text-selection", "0 5")) << State()["stage-text-selection"];

    // Each tool changes the whole selection's one run; nothing is committed meanwhile.
    struct Step {
        uint32_t tool;
        size_t field;  // of the run
        std::string value;
    };
    const int size = std::stoi(before[1]);
    const std::vector<Step> steps = {
        {VQTextCommands::kGrowFont, 1, std::to_string(int(VQTextTables::GrowSize(VQTextTables::ListedSizes(), size)))},
        {VQTextCommands::kShrinkFont, 1, std::to_string(size)},
        {VQTextCommands::kAlignRight, 3, "right"},
        {VQTextCommands::kCenter, 3, "center"},
        {VQTextCommands::kBullets, 4, "true"},
    };
    for (const Step& step : steps) {
        Click(Place(tool(step.tool)));
        EXPECT_TRUE(WaitForState("stage-text-runs",
                                 [&](const std::string& v) {
                                     const std::vector<std::string> f = single(v);
                                     return f.size() == 6 && f[step.field] == step.value;
                                 }))
            << step.tool << ": " << runs();
        EXPECT_EQ(UndoCount(), start);
    }
    // Alignment checks its own button only.
    EXPECT_TRUE(WaitForState(tool(VQTextCommands::kCenter), [](const std::string& v) {
        const std::vector<int> n = Numbers(v);
        return n.size() == 4 && n[3] == 1;
    }));
    EXPECT_EQ(Numbers(State()[tool(VQTextCommands::kAlignRight)]).at(3), 0);
    EXPECT_EQ(State()["stage-text"], "Hello");

    // A click beside the stage commits every change as one step.
    ClickBesideTheStage();
    EXPECT_EQ(WaitForUndoCount(start + 1), "Replace Content: " + name);
    StartEditing(field);
    EXPECT_TRUE(WaitForState("stage-text-data", [&](const std::string& v) { return v != "-" && v != storedBefore; }))
        << State()["stage-text-data"];
    ASSERT_TRUE(display->Key(window, "Escape"));
    ASSERT_TRUE(WaitForState("stage-text-editing", "0"));
    // The undo gives the stored bytes and the runs back exactly.
    ASSERT_TRUE(display->Key(window, "alt+e u"));
    WaitForUndoCount(start);
    EXPECT_EQ(UndoCount(), start);
    StartEditing(field);
    EXPECT_TRUE(WaitForState("stage-text-data", storedBefore)) << State()["stage-text-data"];
    EXPECT_TRUE(WaitForState("stage-text-runs", [&](const std::string& v) { return single(v) == before; })) << runs();
    ASSERT_TRUE(display->Key(window, "Escape"));
    ASSERT_TRUE(WaitForState("stage-text-editing", "0"));
    Quit();
}

#ifdef VQ_XCLIPOWNER_PATH
TEST_F(GuiStageTextTest, AnotherProgramsTextPastesWithCtrlVAndCtrlCAndCtrlXUseTheSystemClipboard) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string& name = fieldName;
    StartEditing(field);
    Xdotool({"type", "--delay", "60", "Hello"});
    ASSERT_TRUE(WaitForState("stage-text", "Hello")) << State()["stage-text"];

    // Another program copies text with a Windows line end in it.
    gui_test::Process owner({VQ_XCLIPOWNER_PATH, " big\r\nworld"}, display->Environment(), folder / "owner.log");
    ASSERT_TRUE(owner.Started());
    for (int i = 0; i < kWait / 100 && owner.Log().find("owned") == std::string::npos; ++i) gui_test::Pause(100);
    ASSERT_NE(owner.Log().find("owned"), std::string::npos) << owner.Log();
    // Ctrl+V on the stage pastes it at the caret, the line end as one paragraph break.
    ASSERT_TRUE(display->Key(window, "ctrl+v"));
    ASSERT_TRUE(WaitForState("stage-text", "Hello big|world")) << State()["stage-text"] << studio->Log();

    // Ctrl+C copies the selection to the system's clipboard: the other program loses it.
    ASSERT_TRUE(display->Key(window, "shift+Up shift+Home"));
    ASSERT_TRUE(display->Key(window, "ctrl+c"));
    EXPECT_EQ(owner.Wait(kWait), 0) << owner.Log() << studio->Log();
    // Ctrl+X takes it out, Ctrl+V brings it back twice.
    ASSERT_TRUE(display->Key(window, "ctrl+x"));
    ASSERT_TRUE(WaitForState("stage-text", "")) << State()["stage-text"];
    ASSERT_TRUE(display->Key(window, "ctrl+v"));
    ASSERT_TRUE(WaitForState("stage-text", "Hello big|world")) << State()["stage-text"];
    ASSERT_TRUE(display->Key(window, "ctrl+v"));
    ASSERT_TRUE(WaitForState("stage-text", "Hello big|worldHello big|world")) << State()["stage-text"];

    ClickBesideTheStage();
    EXPECT_EQ(WaitForUndoCount(start + 1), "Replace Content: " + name);
    Quit();
}

// Another program offers formatted text in the Studio's own format, larger than a paste
// reads, while a text is edited: Ctrl+V pastes nothing, no dialog comes up, and the next
// key goes into the text. Such a payload used to be read whole and pasted.
TEST_F(GuiStageTextTest, AForeignTextBlockLargerThanAPasteReadsPastesNothingAndTheStudioGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Open());
    StartEditing(field);
    Xdotool({"type", "--delay", "60", "Hello"});
    ASSERT_TRUE(WaitForState("stage-text", "Hello")) << State()["stage-text"];
    // A whole block list, a little over the bound.
    VQRenderActionTextFormatBlockList runs;
    runs.text = VQString(std::u16string(VQStageClipboard::kMaxPasteBytes / 2 + 1000, u'x').c_str());
    const std::vector<uint8_t> bytes = VQStageClipboard::WriteTextBlock(runs);
    ASSERT_GT(bytes.size(), VQStageClipboard::kMaxPasteBytes);
    ASSERT_NE(VQStageClipboard::ReadTextBlock(bytes), nullptr);
    const std::string payload = folder / "large.bin";
    std::ofstream(payload, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    gui_test::Process owner({VQ_XCLIPOWNER_PATH, "--target", VQStageClipboard::kTextBlockFormat, "--file", payload},
                            display->Environment(), folder / "owner.log");
    ASSERT_TRUE(owner.Started());
    for (int i = 0; i < kWait / 100 && owner.Log().find("owned") == std::string::npos; ++i) gui_test::Pause(100);
    ASSERT_NE(owner.Log().find("owned"), std::string::npos) << owner.Log();
    const size_t windows = display->CountVisibleWindows();
    ASSERT_TRUE(display->Key(window, "ctrl+v"));
    ASSERT_TRUE(display->Key(window, "exclam"));
    ASSERT_TRUE(WaitForState("stage-text", "Hello!")) << State()["stage-text"].substr(0, 80) << studio->Log();
    EXPECT_EQ(display->CountVisibleWindows(), windows);
    ClickBesideTheStage();
    EXPECT_EQ(WaitForUndoCount(start + 1), "Replace Content: " + fieldName);
    Quit();
}
#endif

}  // namespace

// The Studio's document slot filled with the theme document, without a display: what
// opens, what the author is told, and files imported into the open presentation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/core/VQAssetHost.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/headless/VQEngineSession.h"
#include "players/takeawaywindow/VQTakeAwayWindowModel.h"
#include "players/tests/takeaway_window_support.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/dialogs/VQMessageBoxModel.h"
#include "studio/shell/programs/VQStudioThemeDocument.h"
#include "studio/shell/tests/shell_test_folder.h"
#include "studio/shell/themes/VQThemeIndex.h"
#include "studio/shell/timeline/VQAppTimelineToolbar.h"
#include "swf/text/VQRenderFontDef.h"

namespace {

namespace fs = std::filesystem;

// The program's services as a test answers them.
class RecordingServices : public VQStudioDocumentServices {
public:
    struct Message {
        std::string text;
        VQMessageButtons buttons;
        VQMessageIcon icon;
    };
    std::vector<Message> messages;
    std::vector<std::string> progress;  // "show", "hide" and the texts
    VQMessageAnswer answer = VQMessageAnswer::kOk;
    VQThemeIndex themes;

    VQMessageAnswer ShowMessage(const std::string& text, VQMessageButtons buttons, VQMessageIcon icon) override {
        messages.push_back({text, buttons, icon});
        return answer;
    }
    void ShowOneTimeNotice(uint32_t, const std::string& text, VQMessageIcon icon) override {
        messages.push_back({text, VQMessageButtons::kOk, icon});
    }
    int32_t GetSettingsInt(const VQString&, int32_t defaultValue) override { return defaultValue; }
    void WriteSettingsInt(const VQString&, int32_t) override {}
    const VQThemeIndex& GetThemeIndex() const override { return themes; }
    bool ChooseSavePath(std::string&) override { return false; }
    void ShowProgress(bool show, bool) override { progress.push_back(show ? "show" : "hide"); }
    void SetProgress(int32_t, const std::string* text) override {
        if (text) progress.push_back(*text);
    }
    int stageRefreshes = 0;
    void RefreshDocumentStage() override { ++stageRefreshes; }
    // How much progress had shown at each request to stop the playback.
    std::vector<size_t> playbackStops;
    std::function<void()> onStopPlayback;
    void StopDocumentPlayback() override {
        playbackStops.push_back(progress.size());
        if (onStopPlayback) onStopPlayback();
    }
    int undoListRefreshes = 0;
    void UndoListsChanged() override { ++undoListRefreshes; }
    int timelineRefreshes = 0;
    std::function<void()> onTimelineRefresh;
    void RefreshDocumentTimeline() override {
        ++timelineRefreshes;
        if (onTimelineRefresh) onTimelineRefresh();
    }
};

// A pane's frame that shows nothing.
class QuietPaneHost : public VQStudioStagePaneHost {
public:
    void RepaintPane(const VQRect&) override {}
    void StartPaneTimer(uint32_t) override {}
    void StopPaneTimer() override {}
    void SetPaneCursor(int32_t) override {}
    void PostCommand(uint32_t) override {}
};

class StudioThemeDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        VQBuiltinMovies::Register();
        fs::create_directories(folder / "Themes");
        fs::copy_file(theme, folder / "Themes/sample.vqct");
        services.themes.Load(folder / "Themes");
        ASSERT_EQ(services.themes.GetRecords().size(), 1u);
    }
    // A presentation on the installed sample theme, saved at path.
    void MakePresentation(const std::string& path) {
        VQDocumentHost host;
        VQAppThemeDoc document(host);
        ASSERT_TRUE(document.LoadThemeFile(VQString::FromUtf8(folder / "Themes/sample.vqct"), true, true));
        const VQString target = VQString::FromUtf8(path);
        ASSERT_TRUE(document.DoSave(&target, true)) << document.GetLastError().ToUtf8();
    }

    // Read only through the copy in the test's own folder: a storage file open for
    // reading is locked against other openers, and tests run side by side.
    const std::string theme = std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct";
    VQEngineSession engine{VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType,
                           1};
    ShellTestFolder folder;
    RecordingServices services;
};

TEST_F(StudioThemeDocumentTest, APresentationOpensWithItsInstalledThemeAndNamesItself) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    auto document = VQMakeStudioThemeDocument(services);
    EXPECT_FALSE(document->IsOpen());
    EXPECT_EQ(document->GetOperatingMode(), -1);
    ASSERT_TRUE(document->Open(talk));
    EXPECT_TRUE(services.messages.empty()) << services.messages.front().text;  // the theme was found
    EXPECT_TRUE(document->IsOpen());
    EXPECT_TRUE(document->IsOpenAt(talk));
    EXPECT_FALSE(document->IsOpenAt(folder / "talk.vqcs"));  // case counts
    EXPECT_EQ(document->GetTitle(), "Talk.vqcs");
    EXPECT_EQ(document->GetOperatingMode(), 10);
    EXPECT_TRUE(document->CanClose());  // nothing changed since it was read
    document->Close();
    EXPECT_FALSE(document->IsOpen());
    EXPECT_EQ(document->GetTitle(), "");
}

TEST_F(StudioThemeDocumentTest, ADamagedFileGivesOneMessageAndTheOpenDocumentStays) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    std::ofstream(folder / "Broken.vqcs") << "this is no presentation";
    auto document = VQMakeStudioThemeDocument(services);
    ASSERT_TRUE(document->Open(talk));
    EXPECT_FALSE(document->Open(folder / "Broken.vqcs"));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].buttons, VQMessageButtons::kOk);
    EXPECT_TRUE(document->IsOpenAt(talk));
    // Unchanged by it: closing asks nothing.
    EXPECT_TRUE(document->CanClose());
    EXPECT_EQ(services.messages.size(), 1u);
}

// The open document's changes are asked about once a replacement: a caller that asked
// already (New Presentation, a recent document) says so, and its "No" holds for the open
// (the question used to come again, and its "Yes" then saved the dropped changes); an
// open on its own asks once, and its Cancel keeps the document.
TEST_F(StudioThemeDocumentTest, AReplacementAsksAboutTheChangesOnce) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    const auto saved = fs::last_write_time(talk);
    auto document = VQMakeStudioThemeDocument(services);
    const auto changed = [&] {
        services.answer = VQMessageAnswer::kNo;  // what was open before goes unsaved
        ASSERT_TRUE(document->Open(talk));
        document->SetSharingText(false, "a change");
        services.messages.clear();
    };
    ASSERT_NO_FATAL_FAILURE(changed());
    ASSERT_TRUE(document->CanClose());
    ASSERT_EQ(services.messages.size(), 1u);
    services.answer = VQMessageAnswer::kYes;  // a second question would save
    ASSERT_TRUE(document->Open(folder / "Themes/sample.vqct", VQSaveQuestion::kAsked));
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(document->GetTitle(), "Untitled");
    EXPECT_EQ(fs::last_write_time(talk), saved);

    ASSERT_NO_FATAL_FAILURE(changed());
    services.answer = VQMessageAnswer::kCancel;
    EXPECT_FALSE(document->Open(folder / "Themes/sample.vqct"));
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_TRUE(document->IsOpenAt(talk));
    services.answer = VQMessageAnswer::kNo;
    ASSERT_TRUE(document->Open(folder / "Themes/sample.vqct"));
    EXPECT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(fs::last_write_time(talk), saved);
}

// Each publish drew its scene pictures with the stage's renderer and left the stage
// black (or on the last scene pictured) until another scene was chosen: the stage is
// told to draw its scene again after every publish, failed ones too.
TEST_F(StudioThemeDocumentTest, EveryPublishHandsTheStageBackItsScene) {
    auto document = VQMakeStudioThemeDocument(services);
    ASSERT_TRUE(document->Open(folder / "Themes/sample.vqct"));
    for (const bool written : {true, false}) {
        const int before = services.stageRefreshes;
        std::string reason;
        const std::string target = folder / (written ? "Talk.vqcv" : "missing/Talk.vqcv");
        EXPECT_EQ(document->Publish(VQPublishTarget::viewer, target, reason), written) << reason;
        EXPECT_EQ(services.stageRefreshes, before + 1) << written;
    }
}

// The icon a model gives is the icon the box shows. The numbers used to pass on
// unconverted between the model's numbering and the box's: the document's file errors
// came up with the question mark, the asset model's exclamation too, its errors with none.
TEST_F(StudioThemeDocumentTest, TheBoxShowsTheIconTheModelsGave) {
    std::ofstream(folder / "Broken.vqcs") << "this is no presentation";
    auto document = VQMakeStudioThemeDocument(services);
    EXPECT_FALSE(document->Open(folder / "Broken.vqcs"));
    ASSERT_NE(VQGetAssetHost(), nullptr);  // the slot answers the asset model meanwhile
    VQGetAssetHost()->ShowMessage(VQString(u"update failed"), VQAssetHost::kIconStop);
    VQGetAssetHost()->ShowMessage(VQString(u"already added"), VQAssetHost::kIconExclamation);
    VQGetAssetHost()->ShowOneTimeNotice(1, VQString(u"reduced"), VQString(u"Warning"), VQMessageButtons::kOk,
                                        VQAssetHost::kIconInformation);
    services.answer = VQMessageAnswer::kNo;
    EXPECT_EQ(VQGetAssetHost()->AskQuestion(1, VQString(u"merge?"), VQString(u"Warning")), VQAssetHost::kAnswerNo);
    const VQMessageBoxIcon shown[] = {VQMessageBoxIcon::exclamation, VQMessageBoxIcon::stop,
                                      VQMessageBoxIcon::exclamation, VQMessageBoxIcon::information,
                                      VQMessageBoxIcon::exclamation};
    ASSERT_EQ(services.messages.size(), std::size(shown));
    for (size_t i = 0; i < std::size(shown); ++i)
        EXPECT_EQ(VQMessageBoxIconOfCode(VQMessageBoxIconCodeOf(services.messages[i].icon)), shown[i])
            << services.messages[i].text;
    EXPECT_EQ(services.messages[4].buttons, VQMessageButtons::kYesNo);
}

TEST_F(StudioThemeDocumentTest, AThemeFileStartsAnUntitledPresentationOnItsSample) {
    auto document = VQMakeStudioThemeDocument(services);
    ASSERT_TRUE(document->Open(folder / "Themes/sample.vqct"));
    EXPECT_EQ(document->GetTitle(), "Untitled");
    EXPECT_FALSE(document->IsOpenAt(folder / "Themes/sample.vqct"));
    // Not saved yet: closing asks, and "No" lets it go.
    services.answer = VQMessageAnswer::kNo;
    EXPECT_TRUE(document->CanClose());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "Save changes to Untitled?");
    EXPECT_EQ(services.messages[0].buttons, VQMessageButtons::kYesNoCancel);
    // "Cancel" keeps it.
    services.answer = VQMessageAnswer::kCancel;
    EXPECT_FALSE(document->CanClose());
}

// A picture (a corpus picture) goes into the open presentation's theme with a progress
// text; a kind of file nothing reads is refused with a message the author sees.
TEST_F(StudioThemeDocumentTest, ImportedFilesGoIntoTheOpenPresentationWithProgress) {
    fs::copy_file(std::string(VQ_CORPUS_DIR) + "/visual/blend_modes/multiply/expected.png", folder / "picture.png");
    std::ofstream(folder / "notes.xyz") << "nothing any reader knows";
    auto document = VQMakeStudioThemeDocument(services);
    EXPECT_FALSE(document->ImportFile(folder / "picture.png"));  // no document
    ASSERT_TRUE(document->Open(folder / "Themes/sample.vqct"));
    document->BeginImport();
    EXPECT_TRUE(document->ImportFile(folder / "picture.png"));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_FALSE(document->ImportFile(folder / "notes.xyz"));
    EXPECT_EQ(services.messages.size(), 1u);
    document->EndImport();
    EXPECT_EQ(services.progress, (std::vector<std::string>{"show", "Loading Asset: \"picture.png\"",
                                                           "Loading Asset: \"notes.xyz\"", "hide"}));
}

// Regression: after an import the renderer had taken the new assets but the stage was
// never told, and showed the movie it had laid out before.
TEST_F(StudioThemeDocumentTest, AnImportTellsTheStageOnceItsRendererTookTheAssets) {
    fs::copy_file(std::string(VQ_CORPUS_DIR) + "/visual/blend_modes/multiply/expected.png", folder / "one.png");
    fs::copy_file(std::string(VQ_CORPUS_DIR) + "/visual/blend_modes/multiply/expected.png", folder / "two.png");
    auto document = VQMakeStudioThemeDocument(services);
    ASSERT_TRUE(document->Open(folder / "Themes/sample.vqct"));
    const int before = services.stageRefreshes;
    document->ImportDroppedFiles({folder / "one.png", folder / "two.png"});
    EXPECT_EQ(services.stageRefreshes, before + 1);
}

// Regression: an import began with the stage still playing the presentation, whose
// theme assets the import takes away and reads again. The stage is asked to stop first,
// before the progress shows; the program runs its "Stop Presentation Playback" then.
TEST_F(StudioThemeDocumentTest, AnImportStopsTheStagesPlaybackBeforeItBegins) {
    fs::copy_file(std::string(VQ_CORPUS_DIR) + "/visual/blend_modes/multiply/expected.png", folder / "one.png");
    auto document = VQMakeStudioThemeDocument(services);
    ASSERT_TRUE(document->Open(folder / "Themes/sample.vqct"));
    QuietPaneHost paneHost;
    std::unique_ptr<VQStudioStagePane> stage = document->MakeStagePane(paneHost);
    ASSERT_NE(stage, nullptr);
    stage->OnSize(800, 600);
    const auto playing = [&] { return stage->GetCommandState(VQPlaybackCommands::kStopPlayback)->first; };
    ASSERT_TRUE(stage->RunCommand(VQPlaybackCommands::kPlayFromBeginning));
    ASSERT_TRUE(playing());
    bool playingWhenAsked = false;
    services.onStopPlayback = [&] {
        playingWhenAsked = playing();
        stage->RunCommand(VQPlaybackCommands::kStopPlayback);
    };
    services.progress.clear();

    document->ImportDroppedFiles({folder / "one.png"});
    EXPECT_TRUE(playingWhenAsked);
    EXPECT_FALSE(playing());
    EXPECT_EQ(services.playbackStops, std::vector<size_t>{0});
    EXPECT_FALSE(services.progress.empty());

    // The import dialog's path asks the same, once per import.
    services.playbackStops.clear();
    services.progress.clear();
    document->BeginImport();
    document->EndImport();
    EXPECT_EQ(services.playbackStops, std::vector<size_t>{0});
}

// Add Theme Font: the chosen font goes into the open theme as one undo step.
TEST_F(StudioThemeDocumentTest, AThemeFontIsAddedToTheOpenThemeAsOneStep) {
    auto* font = new VQRenderFontDef(0, nullptr, VQRenderFontDef::kTagFont2);
    font->SetRefCounted();
    font->AddRef();
    font->SetFontName(VQString(u"Plain Test Face"));
    auto document = VQMakeStudioThemeDocument(services);
    EXPECT_FALSE(document->AddThemeFont(font));  // no document
    ASSERT_TRUE(document->Open(folder / "Themes/sample.vqct"));
    const bool couldUndo = document->CanUndo();
    EXPECT_TRUE(document->AddThemeFont(font));
    EXPECT_TRUE(document->CanUndo());
    document->Undo(-1);
    EXPECT_EQ(document->CanUndo(), couldUndo);
    font->Release();
}

// The undo button's list follows every step the document takes and gives back, and the
// number picked in it undoes that many steps at once (it undid only the newest one).
TEST_F(StudioThemeDocumentTest, TheUndoListsFollowTheStepsAndAPickedCountUndoesThatMany) {
    auto document = VQMakeStudioThemeDocument(services);
    ASSERT_TRUE(document->Open(folder / "Themes/sample.vqct"));
    const std::vector<std::string> before = document->GetUndoNames();
    std::vector<VQRenderFontDef*> fonts;
    for (const char16_t* face : {u"First Test Face", u"Second Test Face", u"Third Test Face"}) {
        auto* font = new VQRenderFontDef(0, nullptr, VQRenderFontDef::kTagFont2);
        font->SetRefCounted();
        font->AddRef();
        font->SetFontName(VQString(face));
        fonts.push_back(font);
        const int refreshes = services.undoListRefreshes;
        ASSERT_TRUE(document->AddThemeFont(font));
        EXPECT_GT(services.undoListRefreshes, refreshes) << "an ended step refills the lists";
    }
    const std::vector<std::string> names = document->GetUndoNames();
    ASSERT_EQ(names.size(), before.size() + 3);
    EXPECT_NE(names.front().find("Third Test Face"), std::string::npos) << "newest first";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), names.begin() + 3));

    const int refreshes = services.undoListRefreshes;
    document->Undo(3);
    EXPECT_GT(services.undoListRefreshes, refreshes);
    EXPECT_EQ(document->GetUndoNames(), before);
    const std::vector<std::string> redo = document->GetRedoNames();
    ASSERT_EQ(redo.size(), 3u);
    // The step undone last is the first to redo.
    EXPECT_EQ(redo, (std::vector<std::string>{names[2], names[1], names[0]}));
    document->Redo(2);
    EXPECT_EQ(document->GetUndoNames().size(), before.size() + 2);
    for (VQRenderFontDef* font : fonts) font->Release();
}

// An action's length changed by its transform, and the change undone: the sequencer's
// bar follows both times. The change router asked for the sequencer's refresh, but no
// view answered it, and the bar kept the length it had.
TEST_F(StudioThemeDocumentTest, AnActionsNewLengthIsShownInTheSequencerAndSoIsItsUndo) {
    VQAppThemeDoc* open = nullptr;
    VQThemeDocumentHooks hooks;
    hooks.changed = [&](VQAppThemeDoc* document) { open = document; };
    auto document = VQMakeStudioThemeDocument(services, std::move(hooks));
    ASSERT_TRUE(document->Open(folder / "Themes/sample.vqct"));
    ASSERT_NE(open, nullptr);
    QuietPaneHost paneHost;
    std::unique_ptr<VQStudioStagePane> pane = document->MakeTimelinePane(paneHost);
    auto* sequencer = dynamic_cast<VQAppTimelineToolbar*>(pane.get());
    ASSERT_NE(sequencer, nullptr);
    sequencer->OnSize(900, 300);
    services.onTimelineRefresh = [&] { sequencer->OnDocumentChanged(); };
    const VQTimeline& timeline = sequencer->GetTimeline();
    const auto barOf = [&](const VQPresentationPointAction* action) {
        for (const VQTimeline::Row& row : timeline.Rows())
            if (row.action == action) return row.rect;
        return VQRect();
    };
    ASSERT_FALSE(timeline.Rows().empty());
    // The scene's first actor moves over a transform of its own, as the stage adds one.
    auto* transform = new VQActionTransformData;
    transform->SetName(u"VQTransformActor");
    transform->SetContentName(u"VQTransformActor");
    VQCPresentationPointAction* action = nullptr;
    {
        VQUndoRecordingSuspender quiet;
        action = open->GetPresentation()->AddActorAction(timeline.Rows().front().actorId, nullptr,
                                                         VQString(u"VQTransformActor"), VQString(), 0);
        ASSERT_NE(action, nullptr);
        action->AddActionData(transform);
        action->BindActionData();
    }
    sequencer->OnDocumentChanged();
    const VQRect before = barOf(action);
    ASSERT_LT(before.right - before.left, 6000);

    {
        VQUndoTransaction step(u"Change Transform Duration");
        transform->SetDuration(60000);
    }
    EXPECT_EQ(services.timelineRefreshes, 1);
    const VQRect minute = barOf(action);
    EXPECT_EQ(minute.left, before.left);
    EXPECT_EQ(minute.right - minute.left, 6000);
    document->Undo(-1);
    EXPECT_EQ(services.timelineRefreshes, 2);
    EXPECT_EQ(barOf(action), before);
}

}  // namespace

// A theme that cannot be loaded is not bound: the author is told why and the presentation
// stays as it was, on its theme, in its mode, with its stage.
TEST_F(StudioThemeDocumentTest, ApplyingAThemeThatCannotBeLoadedSaysWhyAndChangesNothing) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    const std::string cut = folder / "Cut.vqct";
    fs::copy_file(folder / "Themes/sample.vqct", cut);
    fs::resize_file(cut, fs::file_size(cut) / 2);
    const VQUniqueID sampleId = services.themes.GetRecords().front().themeId;

    auto document = VQMakeStudioThemeDocument(services);
    ASSERT_TRUE(document->Open(talk));
    document->SetOperatingMode(12);
    const VQRenderer* stage = document->GetStageRenderer();
    ASSERT_NE(stage, nullptr);
    for (const std::string& bad : {cut, std::string(folder / "Missing.vqct")}) {
        services.messages.clear();
        EXPECT_FALSE(document->ApplyTheme(bad, false)) << bad;
        ASSERT_EQ(services.messages.size(), 1u) << bad;
        EXPECT_FALSE(services.messages.front().text.empty());
        EXPECT_TRUE(document->IsOpenAt(talk));
        EXPECT_TRUE(document->IsOnTheme(sampleId));
        EXPECT_EQ(document->GetOperatingMode(), 12);
        EXPECT_EQ(document->GetStageRenderer(), stage);
    }
    // The installed theme binds, from its sample's defaults.
    services.messages.clear();
    EXPECT_TRUE(document->ApplyTheme(folder / "Themes/sample.vqct", false));
    EXPECT_TRUE(services.messages.empty()) << services.messages.front().text;
    EXPECT_TRUE(document->IsOnTheme(sampleId));
    EXPECT_NE(document->GetStageRenderer(), nullptr);
}

// The print options' values go into the presentation and come back as the controls show
// them: a colour button's 0xRRGGBB through the document's COLORREF, a size typed as text,
// a layout by its index.
TEST_F(StudioThemeDocumentTest, PublishSettingsRoundTripThroughThePresentation) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    auto document = VQMakeStudioThemeDocument(services);
    EXPECT_FALSE(document->GetPublishSettings().has_value());
    ASSERT_TRUE(document->Open(talk));
    VQPublishSettingValue value;
    value.color = 0x123456;
    EXPECT_TRUE(document->SetPublishSetting(VQPublishCommands::kTitleColor, value));
    EXPECT_FALSE(document->SetPublishSetting(VQPublishCommands::kTitleColor, value));  // the same again
    value.color = 0xA0B0C0;
    EXPECT_TRUE(document->SetPublishSetting(VQPublishCommands::kBodyColor, value));
    value.text = "14.7";
    EXPECT_TRUE(document->SetPublishSetting(VQPublishCommands::kBodySize, value));
    value.text = "Review";
    EXPECT_TRUE(document->SetPublishSetting(VQPublishCommands::kTitleText, value));
    value.index = 2;
    EXPECT_TRUE(document->SetPublishSetting(VQPublishCommands::kPrintLayout, value));
    const std::optional<VQPublishSettingsValues> settings = document->GetPublishSettings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->titleColor, 0x123456u);
    EXPECT_EQ(settings->bodyColor, 0xA0B0C0u);
    EXPECT_EQ(settings->bodySize, 14);
    EXPECT_EQ(settings->printTitle, "Review");
    EXPECT_EQ(settings->printLayout, 2);
}

// A take-away layout chosen as the ribbon's gallery chooses it is what the publish preview
// shows: the wide stage with the notes left of the scene viewer for layout 3. (Each
// layout's arrangement: TakeAwayWindow.EachLayoutIsTheArrangementItsGalleryPictureShows.)
TEST_F(StudioThemeDocumentTest, TheChosenTakeAwayLayoutIsWhatThePublishPreviewShows) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    auto document = VQMakeStudioThemeDocument(services);
    ASSERT_TRUE(document->Open(talk));
    VQPublishSettingValue value;
    value.index = 3;
    EXPECT_TRUE(document->SetPublishSetting(VQPublishCommands::kWayfoldLayout, value));
    ASSERT_EQ(document->GetPublishSettings()->takeAwayLayout, 3);
    takeaway_window_test::TestHost host;
    VQTakeAwayWindowModel preview(host);
    std::string problem;
    ASSERT_TRUE(document->LoadPublishPreview(preview, problem)) << problem;
    EXPECT_EQ(preview.GetMovieBounds(), VQRect(0, 0, 32000, 18000));
    EXPECT_EQ(takeaway_window_test::NotesPlaceOf(preview), "left");
    preview.Reset();
}

// No sharing service is built in: without one in the settings the slot says so and
// starts nothing; the sharing texts are the presentation's and mark it changed.
TEST_F(StudioThemeDocumentTest, SharingWithoutAServiceSaysSoAndKeepsTheTexts) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    auto document = VQMakeStudioThemeDocument(services);
    ASSERT_TRUE(document->Open(talk));
    std::string whyNot;
    EXPECT_FALSE(document->IsSharingConfigured(whyNot));
    EXPECT_FALSE(whyNot.empty());
    bool called = false;
    std::string startWhyNot;
    EXPECT_FALSE(document->StartSharingUpload([&](int) { called = true; }, [&](VQSharingOutcome) { called = true; },
                                              startWhyNot));
    EXPECT_EQ(startWhyNot, whyNot);
    EXPECT_FALSE(called);

    document->SetSharingText(false, "Q3 results");
    document->SetSharingText(true, "What the quarter brought");
    EXPECT_EQ(document->GetSharingTexts(),
              (std::pair<std::string, std::string>{"Q3 results", "What the quarter brought"}));
    services.answer = VQMessageAnswer::kCancel;
    EXPECT_FALSE(document->CanClose());  // the texts are saved with the presentation: it asks
}

// New of a program whose documents start blank (the Designer's): the slot makes one of
// its own kind, tells the program of it, and a second New puts another in its place.
TEST_F(StudioThemeDocumentTest, NewOpensABlankDocumentOfTheProgramsOwnKind) {
    int made = 0;
    std::vector<VQAppThemeDoc*> told;
    VQThemeDocumentHooks hooks;
    hooks.make = [&made](VQDocumentHost& host) {
        ++made;
        return std::make_unique<VQAppThemeDoc>(host);
    };
    hooks.changed = [&told](VQAppThemeDoc* document) { told.push_back(document); };
    std::unique_ptr<VQStudioDocumentSlot> slot = VQMakeStudioThemeDocument(services, hooks);
    ASSERT_TRUE(slot->OpenNew());
    EXPECT_TRUE(slot->IsOpen());
    EXPECT_TRUE(slot->GetPath().empty());
    EXPECT_EQ(made, 1);
    ASSERT_EQ(told.size(), 1u);
    ASSERT_NE(told[0], nullptr);

    ASSERT_TRUE(slot->OpenNew());
    EXPECT_EQ(made, 2);
    // The first one went (the program told so) before the second came.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[1], nullptr);
    EXPECT_NE(told[2], nullptr);
    EXPECT_TRUE(services.messages.empty());
}

// What the show tells the theme author (the Designer's output pane) while a theme plays:
// the actors' completion reports and their faults, a theme action whose target is
// missing, and a finished scene of an act. Without a receiver nothing is said.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/messages/VQOutputSink.h"
#include "foundation/text/VQString.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/document/VQPresentationReports.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "presentation/tests/document_fixture.h"

namespace {

struct ShowReport {
    int level;
    uint32_t colour;
    std::string text;
    bool operator==(const ShowReport&) const = default;
};

void PrintTo(const ShowReport& report, std::ostream* out) {
    *out << report.level << " " << std::hex << report.colour << std::dec << " \"" << report.text << "\"";
}

std::vector<ShowReport> g_showReports;

bool CollectShowReport(void*, int level, const char16_t* text, uint32_t colour) {
    g_showReports.push_back({level, colour, VQString(text).ToUtf8()});
    return true;
}

// Installs the receiver (and the switches) for one test and puts them back after it.
class PlaybackReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_showReports.clear();
        m_saved = VQOutput::GetSwitches();
        VQOutput::SetReceiver(&CollectShowReport, nullptr);
    }
    void TearDown() override {
        VQOutput::SetReceiver(nullptr, nullptr);
        VQOutput::GetSwitches() = m_saved;
    }

    // One scene of the hostile theme "miscalling" whose actor (of the symbol) enters.
    void PlayActor(const char16_t* symbol) {
        ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("miscalling")));
        VQHarnessScene scene;
        VQHarnessAction add;
        add.symbol = symbol;
        scene.actions = {add};
        ASSERT_TRUE(h.Load({scene, VQHarnessScene()}));
        h.Start();
        h.Run(300);
    }

    VQPresentationHarness h;

private:
    VQOutput::Switches m_saved;
};

constexpr int kTrace = VQOutput::kLevelTrace;
constexpr int kErrors = VQOutput::kLevelErrors;
constexpr uint32_t kMaroon = VQOutput::kColourMaroon;
constexpr uint32_t kError = VQOutput::kColourError;
constexpr uint32_t kWarning = VQOutput::kColourWarning;

}  // namespace

// While the scene still waits for a later action, the second report of a finished one is
// warned about; once nothing is outstanding the scene is done and reports are not matched.
TEST_F(PlaybackReportsTest, AnActionReportedTwiceIsCompleteOnceThenWarned) {
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("miscalling")));
    VQHarnessScene scene;
    VQHarnessAction first;
    first.symbol = u"TwiceActor";
    VQHarnessAction later = first;
    later.actorId = 2;
    later.depth = 2;
    later.startTime = 200;
    scene.actions = {first, later};
    ASSERT_TRUE(h.Load({scene, VQHarnessScene()}));
    h.Start();
    h.Run(400);
    const ShowReport complete{kTrace, kMaroon, "Sequence Action Complete: VQAddActor (TwiceActor)\n"};
    EXPECT_EQ(g_showReports,
              (std::vector<ShowReport>{
                  complete,
                  {kTrace, kMaroon,
                   "*** WARNING: VQSequenceCallback called on previously completed action: VQAddActor (TwiceActor)\n"},
                  complete}));
}

TEST_F(PlaybackReportsTest, AnArgumentsObjectOfNoActionIsAMismatch) {
    PlayActor(u"StrangerActor");
    EXPECT_EQ(g_showReports,
              (std::vector<ShowReport>{
                  {kErrors, kError,
                   "*** ERROR: VQSequenceCallback called with mismatched action variables.  Action will never "
                   "complete.\n\t\t\tDesign Element: StrangerActor\n"},
                  {kTrace, kMaroon, "Sequence Action Complete: VQAddActor (StrangerActor)\n"}}));
}

TEST_F(PlaybackReportsTest, MissingArgumentsAndAnActorThatIsNoClip) {
    PlayActor(u"CarelessActor");
    const std::string missing =
        "*** WARNING: VQSequenceCallback called with NULL action variables: Actor Name: \"CarelessActor\"\n";
    EXPECT_EQ(g_showReports,
              (std::vector<ShowReport>{
                  {kErrors, kError, missing},
                  {kErrors, kError, "*** ERROR: VQSequenceCallback called by an invalid Actor: Actor Name: \"\"\n"},
                  // The actor's own report without arguments is still passed on.
                  {kErrors, kWarning, "Sequence Action Callback called with NULL action variables.\n"},
                  {kErrors, kError, missing},
                  {kTrace, kMaroon, "Sequence Action Complete: VQAddActor (CarelessActor)\n"}}));
}

TEST_F(PlaybackReportsTest, ATargetThatReachesNothingNamesTheActorBySymbolWhenItIsThere) {
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("miscalling")));
    VQHarnessScene scene;
    VQHarnessAction add;
    add.symbol = u"TwiceActor";
    VQHarnessAction onActor;
    onActor.name = u"VQShowDate";
    onActor.targetPath = u"VQA1.mNowhere";
    onActor.startTime = 100;
    VQHarnessAction offStage = onActor;
    offStage.actorId = 5;
    offStage.targetPath = u"mNowhere";
    scene.actions = {add, onActor, offStage};
    ASSERT_TRUE(h.Load({scene, VQHarnessScene()}));
    h.Start();
    h.Run(400);
    std::vector<std::string> errors;
    for (const ShowReport& report : g_showReports)
        if (report.level == kErrors) errors.push_back(report.text);
    const auto error = [](const char* target, const char* element) {
        return std::string("*** ERROR: Element/Container could not be located for target: \"") + target +
               "\"\n\t\t\tElement Name: \"" + element +
               "\"   Action Name: \"VQShowDate\"\n"
               "\t\t\tThis problem can be caused by an orphaned Actor inside another actor or a situation\n"
               "\t\t\twhere the actor exposes a container during editing that does not appear during playback.\n\n";
    };
    EXPECT_EQ(errors, (std::vector<std::string>{error("VQA1.mNowhere", "TwiceActor"), error("mNowhere", "VQA5")}));
}

// Each switch silences its own level only, and without a receiver nothing is formatted;
// the show plays the same either way.
TEST_F(PlaybackReportsTest, SwitchesAndNoReceiver) {
    struct Case {
        bool actions, diagnostics, receiver;
        size_t traces, errors;
    };
    for (const Case& c : {Case{true, true, true, 1, 4}, Case{false, true, true, 0, 4}, Case{true, false, true, 1, 0},
                          Case{true, true, false, 0, 0}}) {
        g_showReports.clear();
        VQOutput::GetSwitches().actionsTrace = c.actions;
        VQOutput::GetSwitches().diagnostics = c.diagnostics;
        VQOutput::SetReceiver(c.receiver ? &CollectShowReport : nullptr, nullptr);
        VQPresentationHarness show;
        ASSERT_TRUE(show.OpenTheme(VQPresentationHarness::ThemePath("miscalling")));
        VQHarnessScene scene;
        VQHarnessAction add;
        add.symbol = u"CarelessActor";
        scene.actions = {add};
        ASSERT_TRUE(show.Load({scene, VQHarnessScene()}));
        show.Start();
        show.Run(300);
        size_t traces = 0, errors = 0;
        for (const ShowReport& report : g_showReports) ++(report.level == kTrace ? traces : errors);
        EXPECT_EQ(traces, c.traces) << c.actions << c.diagnostics << c.receiver;
        EXPECT_EQ(errors, c.errors) << c.actions << c.diagnostics << c.receiver;
        EXPECT_FALSE(show.Presentation()->GetRunFlags() & VQPresentation::kRunPointInProgress);
    }
}

// The finished scene of an act is named by the act and its number in the act's layout
// (the layout's own point is 1).
TEST_F(PlaybackReportsTest, AFinishedSceneOfAnActIsNamed) {
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("miscalling")));
    pres_test::FlatAct show(2);
    show.act->SetName(u"Opening");
    VQPresentationPointAction* add = pres_test::AddAction(show.p, show.Scene(0), 1, u"VQAddActor", 0, 0);
    add->SetSymbolName(u"TwiceActor");
    add->SetTargetPath(VQString());
    show.p.RebuildPlaybackChain();
    h.Renderer().SetPresentation(&show.p);
    show.p.StartPlayback(&h.Renderer(), true);
    h.Run(300);
    h.Renderer().SetPresentation(nullptr);
    EXPECT_NE(std::find(g_showReports.begin(), g_showReports.end(),
                        ShowReport{kTrace, VQOutput::kColourGreen,
                                   "All Actions for the current scene have completed: Act: \"Opening\"  Scene: 2\n"}),
              g_showReports.end());
}

// Pictures of scenes are no show: an arguments object of no action is not an error while
// previews are drawn, nor is a missing target while a layout's strip is drawn.
TEST_F(PlaybackReportsTest, PreviewsSayNothingOfMismatchesNorStripsOfMissingTargets) {
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("miscalling")));
    pres_test::FlatAct show(1);
    VQPresentationPointAction* add = pres_test::AddAction(show.p, show.Scene(0), 1, u"VQAddActor", 0, 0);
    add->SetSymbolName(u"StrangerActor");
    add->SetTargetPath(VQString());
    pres_test::AddAction(show.p, show.Scene(0), 1, u"VQShowDate", 0, 0)->SetTargetPath(u"mNowhere");
    show.p.RebuildPlaybackChain();
    h.Renderer().SetPresentation(&show.p);
    show.p.UpdatePreviewSize();
    show.p.UpdateActStripSize();
    show.p.RenderPreviews(&h.Renderer(), false, false);
    for (const ShowReport& report : g_showReports)
        EXPECT_EQ(report.text.find("mismatched"), std::string::npos) << report.text;
    g_showReports.clear();
    show.p.SetCurrentPlaybackPoint(show.p.GetHeadPoint());
    show.p.RenderLayoutPreview(&h.Renderer(), false, nullptr);
    h.Renderer().SetPresentation(nullptr);
    EXPECT_FALSE(std::any_of(g_showReports.begin(), g_showReports.end(),
                             [](const ShowReport& report) { return report.level == kErrors; }));
}

// The stage's drop target while content is dragged: a new target is named with its
// instance and symbol names, the same one again says nothing, and leaving says so once.
TEST_F(PlaybackReportsTest, ADragsContentTargetIsNamedWhenItChanges) {
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("miscalling")));
    VQHarnessScene scene;
    VQHarnessAction add;
    add.symbol = u"TwiceActor";
    scene.actions = {add};
    ASSERT_TRUE(h.Load({scene, VQHarnessScene()}));
    h.Start();
    h.Run(100);
    VQPlayerMovieClip* actor = h.Renderer().FindActorClip(1);
    ASSERT_NE(actor, nullptr);
    g_showReports.clear();
    VQPresentationReports::ContentTargetChanged(nullptr, actor);
    VQPresentationReports::ContentTargetChanged(actor, actor);
    VQPresentationReports::ContentTargetChanged(actor, nullptr);
    VQPresentationReports::ContentTargetChanged(nullptr, nullptr);
    EXPECT_EQ(g_showReports, (std::vector<ShowReport>{
                                 {kTrace, kMaroon, "Selecting Content Container: VQA1 (Instance of TwiceActor)\n"},
                                 {kTrace, kMaroon, "Clearing Content Container Selection.\n"}}));
}

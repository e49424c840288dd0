// What the analysis of a design element tells the theme author (level 2): a name or
// description that is not a text, an action that never reports, and a menu prompt that
// is empty. Without a receiver nothing is said and the analysis is the same.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "design_test_support.h"
#include "foundation/messages/VQOutputSink.h"

using namespace asset_test;
using namespace design_test;

namespace {

// The receiver is a plain function without state of its own, so the reports it collects are kept
// in a global.
std::vector<std::pair<uint32_t, std::string>> g_analysisReports;

// Messages of other levels are accepted but not kept. The colour is stored with the text because
// it is what tells a warning from an error here.
bool CollectAnalysisReport(void*, int level, const char16_t* text, uint32_t colour) {
    if (level == VQOutput::kLevelErrors) g_analysisReports.emplace_back(colour, VQString(text).ToUtf8());
    return true;
}

// Holds a theme made from the actor movie and listens to the output while a test runs. Each
// analysis adds one symbol as an element and reads its descriptor.
struct AnalysisReports : ::testing::Test {
    RecordedActions actions;
    std::optional<Held<VQCAssetTheme>> held;
    void SetUp() override {
        // Skipping returns before the theme is made; googletest then leaves out the test body, so
        // held is not used while empty.
        if (!std::filesystem::exists(ActorMovie())) GTEST_SKIP() << "the actor movie was not built";
        held.emplace(ThemeOf(ActorMovie()));
        g_analysisReports.clear();
        VQOutput::SetReceiver(&CollectAnalysisReport, nullptr);
    }
    // The receiver is global to the program and would otherwise go on collecting during later
    // tests.
    void TearDown() override { VQOutput::SetReceiver(nullptr, nullptr); }
    // The reports of one analysis of the symbol's actor.
    std::vector<std::pair<uint32_t, std::string>> Analyse(const char16_t* symbol) {
        // Clearing here keeps the reports of several analyses in one test apart, and drops
        // whatever adding earlier elements produced.
        g_analysisReports.clear();
        VQCAssetDesignElement* element = AddElement(*held->get(), symbol);
        // EXPECT is used because ASSERT cannot return from a function with a result; the test on
        // the next line therefore guards the pointer.
        EXPECT_NE(element, nullptr);
        if (element) element->ReadDescriptor(nullptr, false);
        return g_analysisReports;
    }
};

// The action appears twice in the text: "Mute" gives both the quoted action name and the line with
// "lPrototype.Mute.VQMenuPrompt".
std::string MenuPromptError(const std::string& actor, const std::string& action) {
    return "*** ERROR: Actor Name: \"" + actor + "\"  Action Name: \"" + action +
           "\":\n\t\tMenu command for this action must be of type String and cannot be empty.\n"
           "\t\t(i.e. lPrototype." +
           action + ".VQMenuPrompt = new String (\"Menu Prompt String\"); )\n";
}

}  // namespace

TEST_F(AnalysisReports, NamesThatAreNoTextsAreWarnedAboutAndNotTaken) {
    // Comparing whole vectors fixes the order and number of reports as well as their text: the
    // description comes first, then the display name.
    EXPECT_EQ(Analyse(u"OddNamesActor"),
              (std::vector<std::pair<uint32_t, std::string>>{
                  {VQOutput::kColourWarning,
                   "\n*** WARNING: __VQActor member variable \"VQDescription\" was found but is not a string.\n"
                   "\t\tThe actor description will not be displayed because is in use by another object.\n"
                   "\t\tThe object found is: \"42\"\n\n"},
                  {VQOutput::kColourWarning,
                   "\n*** WARNING: __VQActor member variable \"VQDisplayName\" was found but is not a string.\n"
                   "\t\tThe actor display name will default to the exported movie clip name for the Actor.\n"
                   "\t\tThe object found is: \"true\"\n\n"}}));
    // The display name was the value true, so the element must still carry the name of its symbol.
    VQCAsset* element = held->get()->GetFolder(VQCAssetBase::kActorsSlot)->FindChildByName(u"OddNamesActor");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetName(), u"OddNamesActor");
}

TEST_F(AnalysisReports, AnActionThatNeverReportsIsAnIncompleteSequence) {
    EXPECT_EQ(Analyse(u"SilentActor"),
              (std::vector<std::pair<uint32_t, std::string>>{
                  {VQOutput::kColourError,
                   "*** ERROR: Actor Name: \"SilentActor\"  Action Name: \"VQAddActor\":\n"
                   "\t\tPresentation Sequence Incomplete - Failed to call \"VQSequenceCallback\"\n"}}));
}

// The standard action's prompt is empty; the custom action has none.
TEST_F(AnalysisReports, EmptyMenuPromptsAreErrors) {
    // FullActor gives exactly two reports, the standard action's before the custom one's.
    EXPECT_EQ(Analyse(u"FullActor"), (std::vector<std::pair<uint32_t, std::string>>{
                                         {VQOutput::kColourError, MenuPromptError("FullActor", "VQRemoveContent")},
                                         {VQOutput::kColourError, MenuPromptError("FullActor", "Mute")}}));
}

TEST_F(AnalysisReports, NothingWithoutAReceiver) {
    // Removes the receiver that SetUp installed. Analyse still expects each element to exist, so
    // the empty results do not come from symbols that failed to load.
    VQOutput::SetReceiver(nullptr, nullptr);
    EXPECT_TRUE(Analyse(u"FullActor").empty());
    EXPECT_TRUE(Analyse(u"SilentActor").empty());
}

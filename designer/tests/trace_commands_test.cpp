// The "Trace" commands over the diagnostics' switches, and the trace of a running script.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "designer/ribbon/VQDesignerRibbon.h"
#include "designer/trace/VQDesignerTrace.h"
#include "designer/trace/VQDesignerTraceCommands.h"
#include "foundation/messages/VQOutputSink.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/ribbon/VQRibbonView.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

namespace TC = VQDesignerTraceCommands;

// The expected end state follows from the table itself: each command is executed exactly once, so
// a command with a switch ends in the opposite state and one without stays unchecked.
TEST(DesignerTraceCommands, SwitchesAndTheirStates) {
    // The switches are shared by the whole process, so they start from their defaults here and are
    // put back at the end for the tests that follow.
    VQOutput::GetSwitches() = VQOutput::Switches{};
    const struct {
        uint32_t command;
        bool enabled, checkedAtStart;
    } table[] = {{TC::kActions, true, true},
                 {TC::kActionProcessor, false, false},
                 {TC::kMovieLoader, false, false},
                 {TC::kVerbose, true, false},
                 {TC::kToDebugger, true, false}};
    for (const auto& row : table) {
        EXPECT_TRUE(TC::IsTraceCommand(row.command));
        EXPECT_EQ(TC::IsEnabled(row.command), row.enabled) << row.command;
        EXPECT_EQ(TC::IsChecked(row.command), row.checkedAtStart) << row.command;
        EXPECT_EQ(TC::Execute(row.command), row.enabled) << row.command;
        // Actions starts checked, so true && !true expects it off; Verbose starts unchecked, so
        // true && !false expects it on. Action Processor is not enabled and must still read
        // unchecked.
        EXPECT_EQ(TC::IsChecked(row.command), row.enabled && !row.checkedAtStart) << row.command;
    }
    EXPECT_FALSE(VQOutput::GetSwitches().actionsTrace);
    EXPECT_TRUE(VQOutput::GetSwitches().debuggerCopy);
    EXPECT_FALSE(TC::IsTraceCommand(33240));
    VQOutput::GetSwitches() = VQOutput::Switches{};
}

// The "Trace Menu" category's "Trace" button opens the five trace commands, each with its
// switch's state; the one chosen is sent.
TEST(DesignerTraceCommands, TheTraceMenuButtonOpensThemWithTheirStates) {
    VQStudioResources::Register();
    VQOutput::GetSwitches() = VQOutput::Switches{};
    VQStudioRibbon ribbon;
    ASSERT_TRUE(VQDesignerRibbon::Apply(ribbon));
    std::vector<int32_t> posted;
    VQRibbonView view(ribbon.GetModel(), [&](int32_t command) { posted.push_back(command); });
    view.Resize(1100);
    // The pair holds enabled first and checked second; a command outside the trace range gets no
    // answer here.
    view.SetCommandState([](int32_t command) -> std::optional<std::pair<bool, bool>> {
        if (!TC::IsTraceCommand(uint32_t(command))) return std::nullopt;
        return std::pair{TC::IsEnabled(uint32_t(command)), TC::IsChecked(uint32_t(command))};
    });
    std::vector<VQRibbonView::MenuItem> shown;
    view.SetPanelMenu([&](int32_t, int32_t, const std::vector<VQRibbonView::MenuItem>& items) {
        shown = items;
        // The index counts from zero in the order of the items, so 3 is the fourth entry of the
        // expected table below.
        return 3;  // "Verbose"
    });
    VQRibbonCategory* trace = ribbon.GetModel().FindCategoryByName("Trace Menu");
    ASSERT_NE(trace, nullptr);
    trace->visible = true;
    ribbon.GetModel().Activate(trace);
    view.Update();
    // The category's one button: pressed where the bar placed it.
    const VQRect area = view.GetCategoryRect();
    bool changed = false;
    // The button's exact place is not assumed: a grid of points 4 pixels apart is clicked until
    // the menu handler fills shown. The search must stop there, since another hit would choose
    // "Verbose" again and post a second command.
    for (int32_t y = area.top + 2; y < area.bottom && shown.empty(); y += 4)
        for (int32_t x = area.left + 2; x < area.left + 120 && shown.empty(); x += 4)
            for (int event : {3, 4, 5}) view.OnMouse(x, y, event, event == 4, changed);
    const struct {
        const char* label;
        uint32_t command;
        bool enabled, checked;
    } expected[] = {{"Actions", TC::kActions, true, true},
                    {"Action Processor", TC::kActionProcessor, false, false},
                    {"Movie Loader", TC::kMovieLoader, false, false},
                    {"Verbose", TC::kVerbose, true, false},
                    {"To Debugger", TC::kToDebugger, true, false}};
    // A fatal check, because the loop below indexes expected by the size of shown.
    ASSERT_EQ(shown.size(), std::size(expected));
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].label, expected[i].label);
        EXPECT_EQ(uint32_t(shown[i].command), expected[i].command);
        EXPECT_EQ(shown[i].enabled, expected[i].enabled) << expected[i].label;
        EXPECT_EQ(shown[i].checked, expected[i].checked) << expected[i].label;
    }
    EXPECT_EQ(posted, std::vector<int32_t>{int32_t(TC::kVerbose)});
    VQOutput::GetSwitches() = VQOutput::Switches{};
}

namespace {

std::vector<std::u16string> g_traces;

// The receiver is a plain function, so the texts are gathered in a global; only level 0 is kept.
bool CollectTrace(void*, int level, const char16_t* text, uint32_t) {
    if (level == 0) g_traces.emplace_back(text);
    return true;
}

}  // namespace

// The script engine's trace reaches the sink while the bridge is installed, and goes where
// it went before once it is gone.
TEST(DesignerTrace, EngineTraceReachesTheSink) {
    g_traces.clear();
    VQOutput::SetReceiver(&CollectTrace, nullptr);
    // Remembered to prove that the bridge's destructor puts back the same sink.
    VQActionTraceSink* before = VQActionEngine::Get().GetTraceSink();
    {
        VQDesignerTrace bridge;
        // 6000 characters come out as two pieces, the first holding 3000 and a line break of its
        // own.
        VQActionEngine::Get().Trace(VQString(std::u16string(6000, u'z')));
    }
    EXPECT_EQ(VQActionEngine::Get().GetTraceSink(), before);
    // Removed before the fatal check, which would leave the test early and keep the receiver
    // installed.
    VQOutput::SetReceiver(nullptr, nullptr);
    ASSERT_EQ(g_traces.size(), 2u);
    EXPECT_EQ(g_traces[0], std::u16string(3000, u'z') + u"\n");
}

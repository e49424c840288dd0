// The "Trace" commands over the diagnostics' switches, and the trace of a running script.
#include <gtest/gtest.h>

#include "designer/trace/VQDesignerTrace.h"
#include "designer/trace/VQDesignerTraceCommands.h"
#include "foundation/messages/VQOutputSink.h"

namespace TC = VQDesignerTraceCommands;

TEST(DesignerTraceCommands, SwitchesAndTheirStates) {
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
        EXPECT_EQ(TC::IsChecked(row.command), row.enabled && !row.checkedAtStart) << row.command;
    }
    EXPECT_FALSE(VQOutput::GetSwitches().actionsTrace);
    EXPECT_TRUE(VQOutput::GetSwitches().debuggerCopy);
    EXPECT_FALSE(TC::IsTraceCommand(33240));
    VQOutput::GetSwitches() = VQOutput::Switches{};
}

namespace {

std::vector<std::u16string> g_traces;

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
    VQActionTraceSink* before = VQActionEngine::Get().GetTraceSink();
    {
        VQDesignerTrace bridge;
        VQActionEngine::Get().Trace(VQString(std::u16string(6000, u'z')));
    }
    EXPECT_EQ(VQActionEngine::Get().GetTraceSink(), before);
    VQOutput::SetReceiver(nullptr, nullptr);
    ASSERT_EQ(g_traces.size(), 2u);
    EXPECT_EQ(g_traces[0], std::u16string(3000, u'z') + u"\n");
}

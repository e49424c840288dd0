/*
 * Maps a command to the address of its switch in the shared output switches; the enabled state,
 * the check mark and the flip all rest on that one lookup, where null means no handler.
 */
#include "designer/trace/VQDesignerTraceCommands.h"

#include "foundation/messages/VQOutputSink.h"

namespace {

bool* TraceSwitchOf(uint32_t command) {
    VQOutput::Switches& switches = VQOutput::GetSwitches();
    switch (command) {
    case VQDesignerTraceCommands::kActions: return &switches.actionsTrace;
    case VQDesignerTraceCommands::kVerbose: return &switches.verbose;
    case VQDesignerTraceCommands::kToDebugger: return &switches.debuggerCopy;
    default: return nullptr;
    }
}

}  // namespace

// A range test, so the five ids must stay consecutive, with kActions lowest and kToDebugger
// highest.
bool VQDesignerTraceCommands::IsTraceCommand(uint32_t command) { return command >= kActions && command <= kToDebugger; }

bool VQDesignerTraceCommands::IsEnabled(uint32_t command) { return TraceSwitchOf(command) != nullptr; }

bool VQDesignerTraceCommands::IsChecked(uint32_t command) {
    const bool* on = TraceSwitchOf(command);
    return on && *on;
}

bool VQDesignerTraceCommands::Execute(uint32_t command) {
    bool* on = TraceSwitchOf(command);
    if (!on) return false;
    *on = !*on;
    return true;
}

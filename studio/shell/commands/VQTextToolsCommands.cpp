/*
 * Connects the table's text tool rows to the target that is active when a command runs, and reads
 * a tool's enabled and checked state from a given target.
 */
#include "studio/shell/commands/VQTextToolsCommands.h"

namespace VQTextToolsCommands {

int Bind(VQCommandDispatcher& dispatcher, ActiveTarget active) {
    int bound = 0;
    for (const VQCommand& command : VQCommandTable::All()) {
        if (command.enabled != VQCommandEnabled::kTextTools) continue;
        // Capturing the callback by value keeps it valid after Bind returns; the target itself is
        // looked up per run and never stored.
        bound += dispatcher.Bind(command.id, [active](uint32_t id) {
            if (VQTextToolsTarget* target = active ? active() : nullptr) target->RunTextCommand(id);
        });
    }
    return bound;
}

std::optional<VQCommandState> StateOf(const VQTextToolsTarget* target, uint32_t id) {
    if (!target || !target->IsEditingText()) return std::nullopt;
    return VQCommandState{target->IsTextCommandEnabled(id), target->IsTextCommandChecked(id)};
}

}  // namespace VQTextToolsCommands

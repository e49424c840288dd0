/*
 * Routes each stage row of the command table to whichever pane shows when the command runs, and
 * turns a pane's state pair into a VQCommandState.
 */
#include "studio/shell/commands/VQStageCommandBinding.h"

#include "studio/shell/app/VQStudioStagePane.h"

namespace VQStageCommandBinding {

int Bind(VQCommandDispatcher& dispatcher, const ShownPane& shown) {
    int bound = 0;
    for (const VQCommand& command : VQCommandTable::All()) {
        if (command.enabled != VQCommandEnabled::kStage) continue;
        // The callback is copied into the handler and asked again on each run, so a change of pane
        // needs no new binding; a null pane makes the run a no-op.
        bound += dispatcher.Bind(command.id, [shown](uint32_t id) {
            if (VQStudioStagePane* pane = shown ? shown() : nullptr) pane->RunCommand(id);
        });
    }
    return bound;
}

std::optional<VQCommandState> StateOf(VQStudioStagePane* pane, uint32_t id) {
    const std::optional<std::pair<bool, bool>> state = pane ? pane->GetCommandState(id) : std::nullopt;
    if (!state) return std::nullopt;
    return VQCommandState{state->first, state->second};
}

}  // namespace VQStageCommandBinding

#pragma once
// The commands the stage decides (the command table's stage rows, the theme's generated
// id ranges among them) bound to the stage pane that shows: each runs there, and its
// state is the pane's (off while no stage shows).

#include <cstdint>
#include <functional>
#include <optional>

#include "studio/shell/commands/VQCommandDispatcher.h"

class VQStudioStagePane;

namespace VQStageCommandBinding {

// The stage pane that shows now, or null.
using ShownPane = std::function<VQStudioStagePane*()>;

// Binds every stage row of the command table to the shown pane; the number bound.
int Bind(VQCommandDispatcher& dispatcher, const ShownPane& shown);
// The state of a stage command in a pane: nothing when the pane is null or does not
// carry the command.
std::optional<VQCommandState> StateOf(VQStudioStagePane* pane, uint32_t id);

}  // namespace VQStageCommandBinding

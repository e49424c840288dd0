#pragma once
// The "Trace" commands: check items over the diagnostics' switches (VQOutput::Switches).
// "Action Processor" and "Movie Loader" have no handler and are shown disabled.

#include <cstdint>

#include "studio/shell/commands/VQCommandIds.h"

namespace VQDesignerTraceCommands {
inline constexpr uint32_t kActions = VQDesignerCommands::kTraceActions;
inline constexpr uint32_t kActionProcessor = VQDesignerCommands::kTraceActionProcessor;
inline constexpr uint32_t kMovieLoader = VQDesignerCommands::kTraceMovieLoader;
inline constexpr uint32_t kVerbose = VQDesignerCommands::kTraceVerbose;
inline constexpr uint32_t kToDebugger = VQDesignerCommands::kTraceToDebugger;

// Whether the command is one of these.
bool IsTraceCommand(uint32_t command);
bool IsEnabled(uint32_t command);
bool IsChecked(uint32_t command);
// Flips the command's switch; false for a command without a handler.
bool Execute(uint32_t command);
}  // namespace VQDesignerTraceCommands

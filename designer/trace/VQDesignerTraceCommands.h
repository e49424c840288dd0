#pragma once
// The "Trace" commands: check items over the diagnostics' switches (VQOutput::Switches).
// "Action Processor" and "Movie Loader" have no handler and are shown disabled.

#include <cstdint>

namespace VQDesignerTraceCommands {
inline constexpr uint32_t kActions = 33235;
inline constexpr uint32_t kActionProcessor = 33236;
inline constexpr uint32_t kMovieLoader = 33237;
inline constexpr uint32_t kVerbose = 33238;
inline constexpr uint32_t kToDebugger = 33239;

// Whether the command is one of these.
bool IsTraceCommand(uint32_t command);
bool IsEnabled(uint32_t command);
bool IsChecked(uint32_t command);
// Flips the command's switch; false for a command without a handler.
bool Execute(uint32_t command);
}  // namespace VQDesignerTraceCommands

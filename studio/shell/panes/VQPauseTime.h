#pragma once
// The pause time of a scene, as the scene strip's edit takes it: seconds, more than 0
// and at most kMaxPauseSeconds (a day), stored as whole milliseconds (at least 1).
// Anything else (a negative time, 0, a time that would round to 0 ms, a time beyond a
// day, a text that is no number) is refused with kPauseRangeMessage and never stored.

#include <cstdint>
#include <optional>
#include <string>

inline constexpr double kMaxPauseSeconds = 86400.0;
inline constexpr const char* kPauseRangeMessage =
    "The pause time must be more than 0 and at most 86400 seconds (one day).";

// The delay in milliseconds the committed text gives (seconds x 1000, truncated), or
// nothing when it is refused.
std::optional<int32_t> VQParsePauseTime(const std::string& text);
// The edit's text for a delay: seconds with two decimals.
std::string VQFormatPauseTime(int32_t delayMs);

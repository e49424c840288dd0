/*
 * Converts the pause edit's text to whole milliseconds and back, leaving the number syntax to the
 * number edits' shared rules.
 */
#include "studio/shell/panes/VQPauseTime.h"

#include <cmath>

#include "studio/shell/controls/VQNumberEditRules.h"

std::optional<int32_t> VQParsePauseTime(const std::string& text) {
    const std::optional<float> seconds = VQNumberEditRules::ParseCommittedFloat(text);
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0.0f || double(*seconds) > kMaxPauseSeconds)
        return std::nullopt;
    const auto milliseconds = int32_t(double(*seconds) * 1000.0);
    // 0.0005 seconds passes the range check but truncates to 0 ms.
    if (milliseconds < 1) return std::nullopt;
    return milliseconds;
}

std::string VQFormatPauseTime(int32_t delayMs) { return VQNumberEditRules::FormatFloat(float(delayMs) / 1000.0f); }

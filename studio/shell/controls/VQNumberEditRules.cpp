/*
 * Decides what a numeric edit may hold and what a commit reads from it, keeping no state between
 * calls. A change is first built as a whole text by ReplaceSelection and then tested by
 * IsFloatPrefix or IsIntegerText, so typing and pasting meet the same rule. Those tests let
 * through unfinished texts, such as an empty one, which the ParseCommitted functions then refuse.
 */
#include "studio/shell/controls/VQNumberEditRules.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace VQNumberEditRules {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(char c) { return c == 'd' || c == 'D' || c == 'e' || c == 'E'; }

}  // namespace

// Walks the text once from left to right. Running out of text at any stage counts as success, so
// an empty text passes too.
bool IsFloatPrefix(const std::string& text) {
    size_t at = 0;
    const size_t end = text.size();
    if (at < end && (text[at] == '+' || text[at] == '-')) ++at;
    bool digitSeen = false;
    while (at < end && IsDigit(text[at])) {
        digitSeen = true;
        ++at;
    }
    if (at < end && text[at] == '.') {
        ++at;
        while (at < end && IsDigit(text[at])) {
            digitSeen = true;
            ++at;
        }
    }
    if (at == end) return true;
    // An exponent needs a digit before it: ".e" fails here, while "1.e" goes on.
    if (!IsExponentLetter(text[at]) || !digitSeen) return false;
    ++at;
    if (at < end && (text[at] == '+' || text[at] == '-')) ++at;
    while (at < end) {
        if (!IsDigit(text[at])) return false;
        ++at;
    }
    return true;
}

std::string ReplaceSelection(const std::string& text, size_t selStart, size_t selEnd, const std::string& inserted) {
    const size_t start = std::min(selStart, text.size());
    // A selEnd before selStart becomes an empty selection at the start. In "12.5", replacing 1 to
    // 3 with "7" gives "1" + "7" + "5".
    const size_t stop = std::max(start, std::min(selEnd, text.size()));
    return text.substr(0, start) + inserted + text.substr(stop);
}

std::optional<std::string> AcceptFloatInput(const std::string& text, size_t selStart, size_t selEnd,
                                            const std::string& inserted) {
    std::string candidate = ReplaceSelection(text, selStart, selEnd, inserted);
    // A longer text is refused whole, not shortened.
    if (candidate.size() > kFloatCandidateLimit) return std::nullopt;
    if (!IsFloatPrefix(candidate)) return std::nullopt;
    return candidate;
}

bool IsIntegerText(const std::string& text) {
    if (text.size() > kIntegerLimit) return false;
    for (const char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

std::optional<std::string> AcceptIntegerInput(const std::string& text, size_t selStart, size_t selEnd,
                                              const std::string& inserted) {
    std::string candidate = ReplaceSelection(text, selStart, selEnd, inserted);
    if (!IsIntegerText(candidate)) return std::nullopt;
    return candidate;
}

std::optional<float> ParseCommittedFloat(const std::string& text) {
    if (text.empty() || text.size() > kFloatCandidateLimit || !IsFloatPrefix(text)) return std::nullopt;
    // The exponent letter d or D reads as e.
    std::string spelled = text;
    for (char& c : spelled)
        if (c == 'd' || c == 'D') c = 'e';
    const char* begin = spelled.c_str();
    char* stop = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &stop);
    // strtod stops early at an unfinished number: of "1e" it reads only the 1, of "-" nothing.
    if (stop != begin + spelled.size()) return std::nullopt;
    return float(value);
}

std::optional<int32_t> ParseCommittedInteger(const std::string& text) {
    if (text.empty() || !IsIntegerText(text)) return std::nullopt;
    int32_t value = 0;
    // At most eight digits get here, so the value cannot overflow 32 bits.
    for (const char c : text) value = value * 10 + (c - '0');
    return value;
}

std::string FormatFloat(float value) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.2f", double(value));
    if (length <= 0 || size_t(length) >= sizeof buffer) return std::string();
    return std::string(buffer, size_t(length));
}

}  // namespace VQNumberEditRules

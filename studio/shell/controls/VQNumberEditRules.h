#pragma once
// What the Studio's numeric edits let through, without the edit: the float edit takes a
// character only when the text it would make is still the start of a number, the integer
// edit only digits up to eight of them. Every change of the whole text (a paste, a drop,
// a program's SetValue) goes through the same test, so no route puts a non-number into
// the edit; a commit then takes only a complete number.

#include <cstddef>
#include <optional>
#include <string>

namespace VQNumberEditRules {

// The integer edit holds at most this many digits (the largest value is 99999999).
constexpr size_t kIntegerLimit = 8;
// The float edit reads and builds at most this many characters of text.
constexpr size_t kFloatCandidateLimit = 119;

// True when text is a number or the start of one: an optional sign, digits, an optional
// point and digits, an optional exponent letter (d, D, e, E) after at least one digit,
// with an optional sign and digits. "-", ".", "12.", "1e" and "1e+" are starts; "e5",
// "1..", "1e5x" are not.
bool IsFloatPrefix(const std::string& text);

// The text that typing (or pasting) inserted in place of the selection [selStart,
// selEnd) gives; positions past the end are taken as the end.
std::string ReplaceSelection(const std::string& text, size_t selStart, size_t selEnd, const std::string& inserted);

// The float edit's decision for a typed character or a pasted text replacing the
// selection: the new text, or nothing when it is refused (the edit beeps and keeps its
// text). The text built is cut at kFloatCandidateLimit characters first.
std::optional<std::string> AcceptFloatInput(const std::string& text, size_t selStart, size_t selEnd,
                                            const std::string& inserted);
// The integer edit's decision: only digits, and at most kIntegerLimit of them in all.
std::optional<std::string> AcceptIntegerInput(const std::string& text, size_t selStart, size_t selEnd,
                                              const std::string& inserted);

// Whole texts, as a paste or a program sets them.
bool IsIntegerText(const std::string& text);

// A committed float edit: the number the whole text spells, or nothing when the text
// is empty, a mere start ("-", "1e") or not a number at all.
std::optional<float> ParseCommittedFloat(const std::string& text);
// A committed integer edit: the digits' value; nothing when the text is empty or holds
// anything but digits.
std::optional<int32_t> ParseCommittedInteger(const std::string& text);

// The float edit's SetValue text: fixed point with two decimals, "-" before a negative
// value (12.25 -> "12.25", 0.5 -> "0.50", -0.05 -> "-0.05", 7 -> "7.00").
std::string FormatFloat(float value);

}  // namespace VQNumberEditRules

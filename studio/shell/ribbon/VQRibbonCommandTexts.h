#pragma once
// The prompts of the commands the ribbon shows, from the command table: "status bar
// text\nshort text". A ribbon label made from a prompt is its short text with every "&"
// removed.

#include <cstdint>
#include <string>

// The whole prompt of a command; empty when the command has none.
std::string VQRibbonCommandPrompt(int32_t commandId);
// The part after the first new line with every "&" removed; empty without a new line.
std::string VQRibbonLabelFromPrompt(const std::string& prompt);
// VQRibbonLabelFromPrompt of the command's prompt.
std::string VQRibbonCommandLabel(int32_t commandId);

#pragma once
// The Studio's string table: the prompts of the command table (the main frame's, its web
// frames' and its toolbars' commands). A prompt is "status-bar text\ntooltip title": the
// status bar shows the first part while a menu item is highlighted, and toolbars take
// the second as a button's tooltip (a prompt without a new line has no tooltip). The
// program adds the table to the registered string tables at start-up.

#include <cstdint>
#include <string>

#include "foundation/text/VQStringTable.h"

const VQResourceModule& VQStudioStrings();

// The command's prompt from the registered string tables (at most 255 characters, as the
// toolbars read it); empty when none holds one.
std::string VQLoadCommandPrompt(uint32_t command);
// The part of a prompt before its first new line: the status-bar text.
std::string VQPromptStatusText(const std::string& prompt);
// The part after the first new line: the tooltip title (empty without a new line).
std::string VQPromptTooltip(const std::string& prompt);

/*
 * Reads command prompts through the string tables and splits each at its first new line into
 * status-bar text and tooltip title.
 */
#include "studio/shell/app/VQStudioStrings.h"

#include "foundation/text/VQString.h"
#include "studio/shell/commands/VQCommandTable.h"

const VQResourceModule& VQStudioStrings() { return VQCommandTable::Prompts(); }

std::string VQLoadCommandPrompt(uint32_t command) {
    char16_t buffer[256];
    if (VQLoadString(command, buffer, 256) <= 0) return std::string();
    return VQString(buffer).ToUtf8();
}

// Without a new line, find gives npos and substr returns the whole prompt.
std::string VQPromptStatusText(const std::string& prompt) { return prompt.substr(0, prompt.find('\n')); }

std::string VQPromptTooltip(const std::string& prompt) {
    const size_t newline = prompt.find('\n');
    return newline == std::string::npos ? std::string() : prompt.substr(newline + 1);
}

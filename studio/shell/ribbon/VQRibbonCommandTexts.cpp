/*
 * Finds a command's prompt in the command table and cuts the ribbon label out of it.
 */
#include "studio/shell/ribbon/VQRibbonCommandTexts.h"

#include "studio/shell/commands/VQCommandTable.h"

std::string VQRibbonCommandPrompt(int32_t commandId) {
    // The sign is tested before the cast, because -1 would become a huge unsigned id.
    const VQCommand* command = commandId > 0 ? VQCommandTable::Find(uint32_t(commandId)) : nullptr;
    return command ? std::string(command->prompt) : std::string();
}

std::string VQRibbonLabelFromPrompt(const std::string& prompt) {
    const size_t newline = prompt.find('\n');
    if (newline == std::string::npos) return {};
    // "Open a file\nOp&en" gives "Open".
    std::string label = prompt.substr(newline + 1);
    std::erase(label, '&');
    return label;
}

std::string VQRibbonCommandLabel(int32_t commandId) { return VQRibbonLabelFromPrompt(VQRibbonCommandPrompt(commandId)); }

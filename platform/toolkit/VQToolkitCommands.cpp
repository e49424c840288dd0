/*
 * Gives a command the next free toolkit id the first time it is asked for and the same one after
 * that, filling both maps together so that each id handed out leads back to its command.
 */
#include "platform/toolkit/VQToolkitCommands.h"

#include <wx/defs.h>

static_assert(VQToolkitCommandTable::kFirstToolkitId == wxID_HIGHEST + 1, "the range starts above the toolkit's ids");

int VQToolkitCommandTable::ToToolkit(uint32_t command) {
    if (command == 0) return -1;
    const auto found = m_toToolkit.find(command);
    if (found != m_toToolkit.end()) return found->second;
    if (m_next > kLastToolkitId) return -1;
    const int id = m_next++;
    m_toToolkit.emplace(command, id);
    m_fromToolkit.emplace(id, command);
    return id;
}

uint32_t VQToolkitCommandTable::FromToolkit(int toolkitId) const {
    const auto found = m_fromToolkit.find(toolkitId);
    return found == m_fromToolkit.end() ? 0 : found->second;
}

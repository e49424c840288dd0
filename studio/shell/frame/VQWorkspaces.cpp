/*
 * Keeps the current workspace and the last activated child frame as two separate values, because a
 * switch can change the first and leave the second.
 */
#include "studio/shell/frame/VQWorkspaces.h"

#include "studio/shell/commands/VQCommandTable.h"

bool VQWorkspaces::Switch(uint32_t id, const Frames& frames) {
    if (!m_startupComplete || id < VQWorkspaceIds::kFirst || id > VQWorkspaceIds::kLast) return false;
    const int32_t index = int32_t(id - VQWorkspaceIds::kFirst);
    if (index == m_index) return false;
    // Stored before the frames are looked at: switching to Authoring without an authoring frame
    // still returns true and makes it current, while the previous frame stays active.
    m_index = index;
    switch (id) {
        case VQWorkspaceIds::kPresentations:
            if (frames.startPage) m_active = VQWorkspaceFrame::startPage;
            break;
        case VQWorkspaceIds::kAuthoring:
            if (frames.authoring) m_active = VQWorkspaceFrame::authoring;
            break;
        case VQWorkspaceIds::kResources:
            if (frames.webResources) m_active = VQWorkspaceFrame::webResources;
            break;
        case VQWorkspaceIds::kHelp:
            if (frames.webHelp) m_active = VQWorkspaceFrame::webHelp;
            break;
        default: break;  // Publish and the others activate no frame
    }
    return true;
}

std::string VQWorkspaces::Name(uint32_t id) {
    // Other ids are turned away before the command table is asked.
    if (id < VQWorkspaceIds::kFirst || id > VQWorkspaceIds::kLast) return std::string();
    return VQCommandTable::PlainLabel(id);
}

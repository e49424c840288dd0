#pragma once
// The main frame's workspaces: Presentations (the start page), Authoring (the open
// document's frame), Publish, Resources and Help (the two web frames). A switch before
// start-up completes, or to the current workspace, does nothing.

#include <cstdint>
#include <string>

#include "studio/shell/commands/VQCommandIds.h"

// The child frames a workspace can show.
enum class VQWorkspaceFrame { none, startPage, authoring, webResources, webHelp };

class VQWorkspaces {
public:
    // The frames that exist (the authoring frame only while a document is open).
    struct Frames {
        bool startPage = false, authoring = false, webResources = false, webHelp = false;
    };

    void SetStartupComplete() { m_startupComplete = true; }
    bool IsStartupComplete() const { return m_startupComplete; }
    // Switches; true when the workspace changed.
    bool Switch(uint32_t id, const Frames& frames);
    // The current workspace index (id - VQWorkspaceIds::kFirst), -1 before the first switch.
    int32_t GetIndex() const { return m_index; }
    // The child frame activated last (a workspace without a frame of its own leaves it).
    VQWorkspaceFrame GetActiveFrame() const { return m_active; }
    // The menu's state of a workspace command: checked for the current one; enabled
    // (Authoring only while the authoring frame exists).
    bool IsChecked(uint32_t id) const { return m_index >= 0 && id == VQWorkspaceIds::kFirst + uint32_t(m_index); }
    static bool IsEnabled(uint32_t id, const Frames& frames) {
        return id != VQWorkspaceIds::kAuthoring || frames.authoring;
    }
    // The name of a workspace ("Presentations", ...); empty for other ids.
    static std::string Name(uint32_t id);

private:
    bool m_startupComplete = false;
    int32_t m_index = -1;
    VQWorkspaceFrame m_active = VQWorkspaceFrame::none;
};

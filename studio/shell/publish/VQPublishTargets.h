#pragma once
// The outputs the Studio publishes a presentation to, one row each: the command that
// starts it, what its file is called and how the save dialog offers it. No toolkit here.

#include <cstdint>
#include <span>
#include <string>

enum class VQPublishTarget : uint8_t { viewer, projector, takeAway, flash };

struct VQPublishTargetInfo {
    VQPublishTarget target;
    uint32_t command;
    const char* nameSuffix;  // after the document's title, before the extension
    const char* extension;
    const char* filter;  // the save dialog's ("description|pattern")
    const char* what;    // for messages: "the viewer file"
};

namespace VQPublishTargets {

std::span<const VQPublishTargetInfo> All();
// Null for a command that publishes nothing.
const VQPublishTargetInfo* FindByCommand(uint32_t command);
const VQPublishTargetInfo& Get(VQPublishTarget target);
// What the save dialog starts at: the proposed name in folder (the name alone without a
// folder).
std::string ProposedPath(const std::string& folder, const std::string& proposedName);

}  // namespace VQPublishTargets

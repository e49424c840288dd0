/*
 * Holds one constant table of publish outputs and answers lookups in it by linear search. The
 * command lookup yields null when no row matches, while the target lookup always yields a row.
 */
#include "studio/shell/publish/VQPublishTargets.h"

#include <array>

#include "studio/shell/commands/VQCommandIds.h"

namespace {

// The filters of the projector and the take-away are alike, so a row must be picked by target or
// command, not by filter or extension.
constexpr std::array kTargets{
    VQPublishTargetInfo{VQPublishTarget::viewer, VQPublishCommands::kViewer, "", ".vqcv",
                        "Corvantide Viewer Files (*.vqcv)|*.vqcv", "the viewer file"},
    VQPublishTargetInfo{VQPublishTarget::projector, VQPublishCommands::kProjector, "", ".exe",
                        "Corvantide Projector Files (*.exe)|*.exe", "the projector"},
    VQPublishTargetInfo{VQPublishTarget::takeAway, VQPublishCommands::kWayfoldPublish, " - Take Away", ".exe",
                        "Corvantide Projector Files (*.exe)|*.exe", "the take-away"},
    VQPublishTargetInfo{VQPublishTarget::flash, VQPublishCommands::kFlash, "", ".swf",
                        "Adobe Flash Player Files (*.swf)|*.swf", "the Flash movie"},
};

}  // namespace

std::span<const VQPublishTargetInfo> VQPublishTargets::All() { return kTargets; }

const VQPublishTargetInfo* VQPublishTargets::FindByCommand(uint32_t command) {
    for (const VQPublishTargetInfo& info : kTargets)
        if (info.command == command) return &info;
    return nullptr;
}

const VQPublishTargetInfo& VQPublishTargets::Get(VQPublishTarget target) {
    for (const VQPublishTargetInfo& info : kTargets)
        if (info.target == target) return info;
    // A target without a row gets the first one, the viewer's, so the reference is always valid.
    return kTargets.front();
}

std::string VQPublishTargets::ProposedPath(const std::string& folder, const std::string& proposedName) {
    if (folder.empty()) return proposedName;
    // Both "out" and "out/" with "a.exe" give "out/a.exe".
    return folder.back() == '/' ? folder + proposedName : folder + "/" + proposedName;
}

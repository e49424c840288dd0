/*
 * Keeps one process-wide table of function pointers through which sequence actions are created and
 * changed. The table is built on first use with functions that forward to VQCAssetSequenceAction.
 * Installing another table replaces all entries at once and hands back the old one, which the
 * caller can install again to restore it.
 */
#include "assets/design/VQSequenceActionOperations.h"

#include "assets/media/VQCAssetSequenceAction.h"

namespace {
// Null for a null asset or one of another class, so the setters below leave such an asset
// unchanged.
VQCAssetSequenceAction* AsSequenceAction(VQCAsset* asset) { return dynamic_cast<VQCAssetSequenceAction*>(asset); }

// The media assets' sequence action class, unless a test puts a stand-in in its place.
VQSequenceActionOperations SequenceActionClassOperations() {
    VQSequenceActionOperations operations;
    operations.create = [] {
        auto* action = new VQCAssetSequenceAction;
        action->SetRefCounted();
        action->AddRef();
        return static_cast<VQCAsset*>(action);
    };
    operations.setDuration = [](VQCAsset* asset, int32_t milliseconds) {
        if (auto* action = AsSequenceAction(asset)) action->SetDuration(milliseconds);
    };
    operations.setMenuPrompt = [](VQCAsset* asset, const VQString& prompt) {
        if (auto* action = AsSequenceAction(asset)) action->SetMenuPrompt(prompt);
    };
    operations.setShortName = [](VQCAsset* asset, const VQString& shortName) {
        if (auto* action = AsSequenceAction(asset)) action->SetShortName(shortName);
    };
    operations.setParseContainers = [](VQCAsset* asset, bool parse) {
        if (auto* action = AsSequenceAction(asset)) action->SetParseFlag(parse ? 1 : 0);
    };
    return operations;
}

VQSequenceActionOperations& Installed() {
    static VQSequenceActionOperations operations = SequenceActionClassOperations();
    return operations;
}
}  // namespace

VQSequenceActionOperations VQSetSequenceActionOperations(const VQSequenceActionOperations& operations) {
    // Copied before the assignment: Installed() refers to the one static table, so a reference
    // kept here would show the new entries.
    const VQSequenceActionOperations previous = Installed();
    Installed() = operations;
    return previous;
}

// The reference is to the live table, so a later install changes what its holder sees.
const VQSequenceActionOperations& VQGetSequenceActionOperations() { return Installed(); }

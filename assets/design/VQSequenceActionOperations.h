#pragma once
// How a design element makes and changes the sequence actions of its actor: by default
// through the media assets' sequence action class; tests put a stand-in in its place.
// A design element without a complete table makes no actions.

#include <cstdint>

#include "foundation/text/VQString.h"

class VQCAsset;

struct VQSequenceActionOperations {
    // A new sequence action, reference-counted and held once by the caller.
    VQCAsset* (*create)() = nullptr;
    // The undoable setters (changes 7800, 7801, 7802 and 7803).
    void (*setDuration)(VQCAsset* action, int32_t milliseconds) = nullptr;
    void (*setMenuPrompt)(VQCAsset* action, const VQString& prompt) = nullptr;
    void (*setShortName)(VQCAsset* action, const VQString& shortName) = nullptr;
    void (*setParseContainers)(VQCAsset* action, bool parse) = nullptr;

    bool IsComplete() const { return create && setDuration && setMenuPrompt && setShortName && setParseContainers; }
};

// Installs the table; answers the one it replaced.
VQSequenceActionOperations VQSetSequenceActionOperations(const VQSequenceActionOperations& operations);
const VQSequenceActionOperations& VQGetSequenceActionOperations();

#pragma once
// What the asset model asks of the program around it: one-time notices and the drag
// of an asset. The model holds no toolkit; the Studio installs a host that shows its
// message box and runs the toolkit's drag, tests install one that answers.

#include <cstdint>
#include <vector>

#include "foundation/text/VQString.h"

class VQAssetHost {
public:
    virtual ~VQAssetHost() = default;
    // A notice shown while bit warningBit of the program's "Warning Flags" is set (the
    // box may clear it). dialog names the button set, icon the box's icon.
    virtual void ShowOneTimeNotice(uint32_t warningBit, const VQString& text, const VQString& caption,
                                   int32_t dialog, int32_t icon) = 0;
};

// The drop source of a drag: runs the drag of payload under the named clipboard format
// with the allowed effects and returns the effect the drop gave (0: none).
class VQAssetDropSource {
public:
    virtual ~VQAssetDropSource() = default;
    virtual uint32_t RunDrag(const char16_t* format, const std::vector<uint8_t>& payload, uint32_t allowedEffects) = 0;
};

// The host of the process; null when none is installed (notices are then dropped).
VQAssetHost* VQGetAssetHost();
// Installs host (null uninstalls); returns the previous one.
VQAssetHost* VQSetAssetHost(VQAssetHost* host);

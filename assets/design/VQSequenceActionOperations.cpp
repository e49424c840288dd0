#include "assets/design/VQSequenceActionOperations.h"

namespace {
VQSequenceActionOperations& Installed() {
    static VQSequenceActionOperations operations;
    return operations;
}
}  // namespace

VQSequenceActionOperations VQSetSequenceActionOperations(const VQSequenceActionOperations& operations) {
    const VQSequenceActionOperations previous = Installed();
    Installed() = operations;
    return previous;
}

const VQSequenceActionOperations& VQGetSequenceActionOperations() { return Installed(); }

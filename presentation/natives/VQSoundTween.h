#pragma once
// The sound tween of an extended Sound object: its volume, pan and four-way transform
// follow an easing equation from their values at the start to the end values of a
// target object. See VQPresentationNatives.h for the natives.

#include <cstdint>

#include "foundation/text/VQString.h"
#include "presentation/easing/VQEasing.h"
#include "script/value/VQRenderActionObject.h"

struct VQSoundTweenState {
    // Volume, pan, ll, lr, rr, rl.
    static constexpr int kQuantities = 6;
    // Tween names are cut to this many characters.
    static constexpr int kMaxNameLength = 255;

    bool running = false;    // set up by a script's call and not yet ended
    int32_t intervalId = 0;  // 0: no step interval
    int64_t startTime = 0;
    VQRenderActionObject target;  // the end values' object, held while the tween runs
    double start[kQuantities] = {};
    double change[kQuantities] = {};  // 0: not tweened
    double duration = 0;              // milliseconds
    double stepInterval = 9;
    double elapsed = 0;
    double parameter1 = VQRenderActionObject::kNaN;
    double parameter2 = VQRenderActionObject::kNaN;
    VQEasing::Function easing = &VQEasing::Linear;
    VQString name;
};

#pragma once
// Shared by the presentation natives: the transform record, calling handlers that
// scripts define, and the installers of each group.

#include <cstddef>
#include <cstdint>

#include "foundation/text/VQString.h"
#include "presentation/easing/VQEasing.h"
#include "script/value/VQActionSmallBlocks.h"
#include "script/value/VQRenderActionObject.h"

class VQRenderActionMovieClipEx;
class VQRenderer;

// What a transform step computes from: the motion of a running transform, plain numbers
// that a step copies (the copy leaves the record's counted parameter object untouched).
// What every step reads comes first; the colour, which few transforms change, apart.
struct VQTransformMotion {
    // The animated properties in the order the steps set them: x, y, x scale, y scale,
    // alpha and rotation (the colour goes after them).
    static constexpr int kPropertyCount = 6;
    static constexpr int kProperties[kPropertyCount] = {0, 1, 2, 3, 6, 10};

    int64_t startTime = 0;
    double duration = 0;  // milliseconds
    double parameterA = VQRenderActionObject::kNaN;
    double parameterB = VQRenderActionObject::kNaN;
    VQEasing::Function easing = nullptr;
    int32_t stepPeriod = 1;  // milliseconds
    bool colorFlag = false;
    double start[kPropertyCount] = {};
    double change[kPropertyCount] = {};
};

// The colour of a running transform, read by the steps only when colorFlag is set.
struct VQTransformColor {
    // Alpha multiplier, alpha offset, red multiplier, red offset, green ..., blue ...
    int32_t startColor[8] = {};
    int32_t changeColor[8] = {};
};

// One running transform of a clip (kept in the clip's table under the transform's name).
class VQTransformRecord : public VQTransformMotion, public VQTransformColor {
public:
    // Records come and go by the thousand when a show moves many actors at once: they
    // are kept in the engine's small-block lists rather than going back to malloc.
    static void* operator new(std::size_t size) { return VQActionSmallBlocks::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { VQActionSmallBlocks::Free(block, size); }

    int32_t intervalId = 0;
    bool hasContext = false;          // made by a script's call: its stop reports the end
    VQRenderActionObject parameters;  // the parameter object (a counted reference)
};
static_assert(sizeof(VQTransformRecord) <= VQActionSmallBlocks::kMaxPooledSize,
              "a transform record fits a small block");

namespace VQPresentationNativesCall {
// Whether the member name of object is a script function (or, with natives, any function).
bool HasFunction(VQRenderActionObject* object, const char16_t* name, bool natives);
// The same with the name as a script value (what a caller asking at every step keeps).
bool HasFunction(VQRenderActionObject* object, const VQRenderActionObject& name, bool natives);
// Calls object's member name when it is a function (script or native) with this = object
// and the arguments in order; the result is dropped. False when there was no function.
bool CallHandler(VQRenderActionObject* object, const char16_t* name, const VQRenderActionObject* arguments,
                 int count);
// Reports the end of an action: "VQSequenceCallback" (clip, argument) on the presentation
// clip of the clip's movie ("mPresentationMovieClip" of its movie root), when there is one.
void SequenceCallback(VQRenderActionObject* clip, const VQRenderActionObject& argument);
// A number fit for a property setter: finite, and neither NaN nor the missing value.
bool IsUsableNumber(double value);
}  // namespace VQPresentationNativesCall

namespace VQPresentationNativesInstall {
void TransformNatives(VQRenderActionObject* prototype);
void ClipNatives(VQRenderActionObject* prototype, VQRenderer& player);
void SoundTweenNatives(VQRenderActionObject* prototype);
}  // namespace VQPresentationNativesInstall

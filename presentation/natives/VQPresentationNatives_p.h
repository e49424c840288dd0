#pragma once
// Shared by the presentation natives: the transform record, calling handlers that
// scripts define, and the installers of each group.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "foundation/text/VQString.h"
#include "presentation/easing/VQEasing.h"
#include "script/value/VQRenderActionObject.h"

class VQRenderActionMovieClipEx;
class VQRenderer;

// What a transform step reads: the motion of a running transform, plain numbers. Only
// the properties that change are kept (a tween moves two to four of them), each start
// beside its change, so that a step of a usual tween reads two cache lines of its record.
struct VQTransformMotion {
    // The animated properties in the order the steps set them: x, y, x scale, y scale,
    // alpha and rotation (the colour goes after them).
    static constexpr int kPropertyCount = 6;
    static constexpr int kProperties[kPropertyCount] = {0, 1, 2, 3, 6, 10};

    struct Move {
        double start;
        double change;  // never 0
    };

    int64_t startTime = 0;
    double duration = 0;  // milliseconds
    VQEasing::Function easing = nullptr;
    double parameterA = VQRenderActionObject::kNaN;
    double parameterB = VQRenderActionObject::kNaN;
    uint8_t moveCount = 0;
    uint8_t moveProperty[kPropertyCount] = {};  // the index in kProperties of each move
    bool colorFlag = false;
    Move moves[kPropertyCount] = {};  // the changing properties, in the order of kProperties

    void AddMove(int property, double start, double change) {
        moveProperty[moveCount] = uint8_t(property);
        moves[moveCount++] = {start, change};
    }
};

// The colour of a running transform, read by the steps only when colorFlag is set.
struct VQTransformColor {
    // Alpha multiplier, alpha offset, red multiplier, red offset, green ..., blue ...
    int32_t startColor[8] = {};
    int32_t changeColor[8] = {};
};

// One running transform of a clip. The clip's table is a chain of records: the key and
// the link come first, then the motion, so that finding a record and stepping it read
// the lines at the start of one block (a record starts a cache line).
class alignas(64) VQTransformRecord {
public:
    VQTransformRecord() = default;
    VQTransformRecord(const VQTransformRecord&) = delete;
    VQTransformRecord& operator=(const VQTransformRecord&) = delete;
    // The records after this one go one by one: a script may keep thousands on a clip,
    // and a chain let go by recursion would take that many stack frames.
    ~VQTransformRecord() {
        std::unique_ptr<VQTransformRecord> rest = std::move(next);
        while (rest) rest = std::move(rest->next);
    }

    VQString name;                            // the key: the transform's name folded to lower case
    std::unique_ptr<VQTransformRecord> next;  // the next record of the clip's table
    VQTransformMotion motion;
    VQTransformColor color;
    // Given by the table when the record is stored, never the same twice on a clip: a
    // record that handlers replaced never passes for the one they replaced, even when
    // the new one has the old one's memory.
    uint64_t serial = 0;
    int32_t stepPeriod = 1;  // milliseconds
    int32_t intervalId = 0;
    bool hasContext = false;          // made by a script's call: its stop reports the end
    VQRenderActionObject parameters;  // the parameter object (a counted reference)
};
static_assert(sizeof(VQString) + sizeof(std::unique_ptr<VQTransformRecord>) + offsetof(VQTransformMotion, moves) == 64,
              "the key, the link and what a step reads before the moves fill the first line");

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

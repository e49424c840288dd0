#pragma once
// Shared by the extension natives: reading their arguments safely, and the installers
// of each class's natives.

#include <cmath>
#include <cstdint>

#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionTypes.h"
#include "script/value/VQRenderActionObject.h"

namespace VQScriptExtensionArgs {
// Extension natives are hidden, read-only members; allocators may replace read-only ones.
constexpr uint32_t kNativeFlags = kMemberHidden | kMemberReadOnly;
constexpr uint32_t kAllocatorFlags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;

// Not a number: the engine's missing-value number (the finite -2^1021) or a true NaN.
inline bool IsNotANumber(double value) { return VQRenderActionObject::IsNaNValue(value); }
// A number that is neither not-a-number nor infinite.
inline bool IsFiniteNumber(double value) { return !IsNotANumber(value) && std::isfinite(value); }

// A number cut toward zero into a 32-bit integer without undefined conversions: not a
// number gives the fallback, values beyond the 32-bit range stop at its ends.
inline int32_t TruncateToInt32(double value, int32_t fallback = 0) {
    if (IsNotANumber(value)) return fallback;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return int32_t(value);
}

// The next argument as a number; false when none is left.
inline bool NextNumber(VQActionArguments& arguments, double& out) {
    VQRenderActionObject value;
    if (!arguments.Next(value)) return false;
    out = value.ToNumber();
    return true;
}

// The next argument as an integer (see TruncateToInt32); a missing one counts as 0.
inline int32_t NextInteger(VQActionArguments& arguments) {
    double value = 0;
    return NextNumber(arguments, value) ? TruncateToInt32(value) : 0;
}

// The next argument as a whole number within low..high: false when it is missing, not a
// finite number or out of the range.
inline bool NextIndexInRange(VQActionArguments& arguments, int32_t low, int32_t high, int32_t& out) {
    double value = 0;
    if (!NextNumber(arguments, value) || !IsFiniteNumber(value)) return false;
    double whole = std::trunc(value);
    if (whole < low || whole > high) return false;
    out = int32_t(whole);
    return true;
}
}  // namespace VQScriptExtensionArgs

class VQRenderActionObject;
namespace VQScriptExtensionInstall {
void StringNatives(VQRenderActionObject* prototype);
void DateNatives(VQRenderActionObject* prototype);
void ColorNatives(VQRenderActionObject* prototype);
void ArrayNatives(VQRenderActionObject* prototype);
}  // namespace VQScriptExtensionInstall

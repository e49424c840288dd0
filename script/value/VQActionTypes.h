#pragma once
// Type codes, flag bits and callback types shared by every part of the script engine.

#include <cstdint>

class VQRenderActionContext;
class VQRenderActionObject;

// The type code of a script value. Stored as a signed 32-bit number in archives.
enum VQActionValueType : int16_t {
    kActionUndefined = 0,
    kActionNull = 1,
    kActionString = 2,
    kActionBoolean = 3,
    kActionInt8 = 4,
    kActionInt16 = 5,
    kActionInt32 = 6,
    kActionInt64 = 7,
    kActionDouble = 8,
    kActionArray = 9,
    kActionButton = 10,
    kActionColor = 11,
    kActionDate = 12,
    kActionDisplayObject = 13,
    kActionFunction = 14,
    kActionKey = 15,
    kActionMath = 16,
    kActionMouse = 17,
    kActionMovieClip = 18,
    kActionNativeFunction = 19,
    kActionObject = 20,
    kActionReference = 21,
    kActionSelection = 22,
    kActionSound = 23,
    kActionStage = 24,
    kActionSystem = 25,
    kActionTextField = 26,
    kActionTextFormat = 27,
    kActionVideoStream = 28,
    kActionScriptAccessor = 31,
    kActionNativeAccessor = 32,
    kActionTypeCount = 34,
};

// Flag bits of a value (and of a scope, which uses bit 0 only).
enum : uint16_t {
    kActionFlagCounted = 0x0001,     // heap object whose lifetime is counted
    kActionFlagHoldsCount = 0x0002,  // a reference that holds a count on its target
    kActionFlagTemporary = 0x1000,   // a slot of an operand stack
    // Bookkeeping of the heap (never stored).
    kActionFlagInZeroList = 0x2000,  // waiting in the heap's zero-count list
    kActionFlagDying = 0x4000,       // being torn down; releases leave it alone
    kActionFlagMarked = 0x8000,      // reached during a cycle collection
};

// Member flags.
enum : uint32_t {
    kMemberHidden = 0x1,             // left out of enumeration and of the stored form
    kMemberReadOnly = 0x2,
    kMemberOverrideReadOnly = 0x1000, // a write that replaces a read-only member
    kMemberPermanent = 0x10000,       // delete leaves it (a function's prototype); kept by writes
};

// A native function: receives the context and the number of arguments on the operand
// stack (first argument on top), pops them and pushes at most one result.
using VQActionNative = void (*)(VQRenderActionContext& context, int argumentCount);
// A native accessor: the getter writes the property's value of object into result;
// the setter answers whether it ran.
using VQActionNativeGetter = void (*)(VQRenderActionContext& context, VQRenderActionObject* object,
                                      VQRenderActionObject& result);
using VQActionNativeSetter = bool (*)(VQRenderActionContext& context, VQRenderActionObject* object,
                                      const VQRenderActionObject& value);

// Numbers: types 4 to 8.
constexpr bool VQIsNumericType(int type) { return type >= kActionInt8 && type <= kActionDouble; }

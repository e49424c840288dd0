#pragma once
// The Object class: the six methods every built-in prototype carries ("addProperty",
// "registerClass", "toString", "unwatch", "valueOf", "watch"), its allocator and its
// call function.

#include <cstdint>
#include <span>

#include "script/value/VQActionTypes.h"

class VQRenderActionContext;
class VQRenderActionObject;

namespace VQRenderActionObjectClass {
// Installs the six methods on a prototype (hidden, read-only), in this order.
void InitPrototype(VQRenderActionObject* prototype);

void NativeAddProperty(VQRenderActionContext& context, int argumentCount);
void NativeRegisterClass(VQRenderActionContext& context, int argumentCount);
void NativeToString(VQRenderActionContext& context, int argumentCount);
void NativeUnwatch(VQRenderActionContext& context, int argumentCount);
void NativeValueOf(VQRenderActionContext& context, int argumentCount);
void NativeWatch(VQRenderActionContext& context, int argumentCount);

// A member of a built-in prototype that is a native getter and setter (no setter: read
// only by its flags).
struct NativeProperty {
    const char16_t* name;
    uint32_t flags;
    VQActionNativeGetter getter;
    VQActionNativeSetter setter;
};
// Installs each as an accessor member with its flags; they may be replaced on the
// prototype even when read-only.
void InstallNativeProperties(VQRenderActionObject* prototype, std::span<const NativeProperty> properties);

// Gives a new object of a built-in class that class's prototype as its "__proto__"
// (nothing when the global object or the class is not there).
void SetClassPrototype(VQRenderActionContext& context, VQRenderActionObject* object, const VQRenderActionObject& className);

// The allocator of "Object": a new plain object whose "__proto__" is Object's prototype.
void NativeObject(VQRenderActionContext& context, int argumentCount);
// "Object" called as a function: drops its arguments and gives undefined.
void NativeObjectFunction(VQRenderActionContext& context, int argumentCount);
}  // namespace VQRenderActionObjectClass
